#pragma once
// The dialog seam: every modal question, message, input box, file dialog
// and progress display goes through the installed IDialogs. The GUI
// installs one built on Qt; tests install a scripted one.

#include "host/Scoped.h"
#include "platform/AnsiString.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

// The Windows spellings that the program's code is written with live in a
// namespace of their own, so that a file of the Windows build can include
// <windows.h> after this header, whose macros and types of the same names
// then take over. Everyone else uses them unqualified.
#ifdef _WIN32
struct HWND__;
#endif

namespace winapi {

// An owner window; nullptr for none. On Windows it is the system's own
// window handle, the same type as <windows.h> gives it.
#ifdef _WIN32
using HWND = ::HWND__*;
#else
using HWND = void*;
#endif

// Message box style words and results, with their Windows values.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

} // namespace winapi

using namespace winapi;

struct TOpenFileRequest {
    HWND owner = nullptr;
    AnsiString title;
    AnsiString filter;        // "description|pattern|description|pattern"
    AnsiString initialFile;   // Windows path or empty
    unsigned options = 0;
};

enum class TReplaceAnswer { Yes, YesToAll, No, Cancel };

class IDialogs {
public:
    virtual ~IDialogs() = default;

    // MessageBoxA: returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption,
                           unsigned style) = 0;

    // InputQuery: true on OK with value set to the edited text (at most
    // maxLength bytes); false on Cancel or close, value unchanged.
    virtual bool InputQuery(const AnsiString& caption, const AnsiString& prompt,
                            AnsiString& value, std::size_t maxLength) = 0;

    // The open-file dialog: a Windows path, or nothing when cancelled.
    virtual std::optional<AnsiString> OpenFile(const TOpenFileRequest& request) = 0;

    // The shell file operation's questions (Windows paths).
    virtual TReplaceAnswer ConfirmReplace(HWND owner, const AnsiString& target,
                                          const AnsiString& source) = 0;
    virtual bool ConfirmMakeDir(HWND owner, const AnsiString& folder) = 0;
    // Asked when a file cannot go to the trash: Yes deletes it for good.
    virtual bool ConfirmDeleteForGood(HWND owner, const AnsiString& file) = 0;

    // Progress of a file operation. title is empty unless a simple progress
    // with a title was asked for; Step names the current file (empty under
    // simple progress). Step returns false when the user cancelled.
    virtual void ProgressBegin(HWND owner, const AnsiString& title, std::size_t total) = 0;
    virtual bool ProgressStep(const AnsiString& file) = 0;
    virtual void ProgressEnd() = 0;
};

// Raised by a dialog seam asked a question that only a person can answer
// and that has no safe answer of its own (an input box whose Cancel would
// only bring the same question back); what() says what was asked, in ANSI.
class EDialogUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The Windows folder an open-file dialog starts in: the folder of the file
// name it opens with, when that folder exists. Else the folder this program
// is installed in on Windows, beside Pelmor ("C:\Program Files\Pelmor\"):
// a dialog there that names no folder shows the program's current folder,
// which is that one. Else the root of drive C:. Empty when none exists.
AnsiString OpenDialogStartFolder(const AnsiString& fileName);

// The installed implementation. Without one, every question is answered
// in the safe way (No, Cancel) and nothing is shown; an input box raises
// EDialogUnavailable.
IDialogs& Dialogs();
// Installs an implementation (not owned); nullptr restores the default.
void SetDialogs(IDialogs* dialogs);

// Installs an implementation for its lifetime and puts back the one before.
class TScopedDialogs {
public:
    explicit TScopedDialogs(IDialogs& dialogs);

private:
    TScopedOverride<IDialogs*> override_;
};

// The application's window handle, the owner of the shell operation's windows.
HWND ApplicationHandle();
void SetApplicationHandle(HWND handle);
