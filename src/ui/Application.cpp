/*
 * Holds the application's title and turns exceptions into error boxes. TApplication::notify
 * catches what escapes an event's delivery and hands it to HandleException, which reads the
 * message and shows it. The other functions end the event loop and load resources and Qt's
 * translations.
 */
#include "ui/Application.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

AnsiString& Title()
{
    static AnsiString title;
    return title;
}

} // namespace

const AnsiString& ApplicationTitle()
{
    return Title();
}

void SetApplicationTitle(const AnsiString& title)
{
    Title() = title;
}

void HandleException()
{
    AnsiString message;
    try {
        // Rethrows the exception in flight to sort it by type; with none in flight this would end
        // the program.
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = Ansi("予期しないエラーが発生しました");
    }
    try {
        Dialogs().MessageBox(ApplicationHandle(), message, ApplicationTitle(), MB_OK | MB_ICONERROR);
    } catch (...) {
        // Showing the error failed too (out of memory, most likely); there is
        // nothing left to tell the user with, and the program goes on.
    }
}

void Terminate()
{
    QCoreApplication::exit(0);
}

void InitResources()
{
    Q_INIT_RESOURCE(pelmor);
}

bool InstallJapaneseQtTexts()
{
    static QTranslator* installed = nullptr;
    // Repeated calls add no second translator; after a failed load the next call tries again.
    if (installed)
        return true;
    auto* texts = new QTranslator(QCoreApplication::instance());
    if (!texts->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    QCoreApplication::installTranslator(texts);
    installed = texts;
    return true;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}
