// Start-up: a display to show the window on, the application, its title and
// icon, the Qt dialogs behind the dialog seam, the main window on its first
// page, and the message loop.

#include "platform/Dialogs.h"
#include "platform/Display.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "ui/QtDialogs.h"

#include <QIcon>

#include <cstdio>

int main(int argc, char** argv)
{
    // Before Qt starts: without a display it aborts with advice to reinstall.
    if (!DisplayAvailable()) {
        std::fputs("pelmor-migrate: no display to show the wizard on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "start it in a desktop session (xvfb-run gives it only an invisible display, of use to scripts)\n",
                   stderr);
        return 2;
    }
    TApplication application(argc, argv);
    InitResources();
    SetApplicationTitle(Ansi("Pelmor v1.70 移行ツール"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pelmor/pelmor.xpm")));
    // The installed menu entry's name: Wayland desktops know the window by
    // it, and show the entry's name and icon for it in their task bars.
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.pelmor.migrate"));
    // Message boxes and dialogs speak Japanese too: the window's font for
    // all, and Qt's own texts (the file dialog's) in Japanese where Qt's
    // translations are installed, whatever the desktop's language.
    QApplication::setFont(UiFont());
    InstallJapaneseQtTexts();

    TQtDialogs dialogs;
    const TScopedDialogs installed(dialogs);
    TfrmMain frmMain;
    frmMain.show();
    return application.exec();
}
