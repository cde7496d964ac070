#pragma once
// The application as the program sees it: its title, the one place where an
// exception that leaves an event handler is shown, and the end of the run.
//
// Handlers are run through Guarded (or catch and call HandleException), so an
// exception never unwinds through Qt's own frames: the user sees an error box
// with the exception's message and the program goes on. TApplication's
// notify is the last line for anything that still escapes.

#include "platform/AnsiString.h"

#include <QApplication>

#include <exception>
#include <utility>

// The title the task bar shows; also the caption of the error box.
const AnsiString& ApplicationTitle();
void SetApplicationTitle(const AnsiString& title);

// Shows the exception being handled: call only inside a catch block. The
// message (what(), ANSI text) goes into an error box owned by the
// application's window.
void HandleException();

// Runs an event handler; an exception that leaves it is shown and swallowed.
// True when the handler returned normally.
template <class F>
bool Guarded(F&& handler)
{
    try {
        std::forward<F>(handler)();
        return true;
    } catch (...) {
        HandleException();
        return false;
    }
}

// Ends the event loop once the current handler has returned. Not quit():
// that first asks every window to close, which would ask the close question.
void Terminate();

// Registers the icon and other resources built into the widget library.
void InitResources();

// Qt's own texts (the file dialog's words, its buttons and menus) in
// Japanese, whatever the desktop's language, where Qt's translations are
// installed. False when they are not.
bool InstallJapaneseQtTexts();

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
