/*
 * Holds the installed dialog implementation and the application's window handle, and supplies a
 * silent implementation for when none is installed. Dialogs picks between the two on each call, so
 * a change through SetDialogs or TScopedDialogs takes effect at once. The installed pointer is not
 * owned and must stay valid while it is set.
 */
#include "platform/Dialogs.h"

#include "platform/SysUtils.h"

namespace {

// Answers without showing anything, always the way that changes nothing.
class TSilentDialogs final : public IDialogs {
public:
    int MessageBox(HWND, const AnsiString&, const AnsiString&, unsigned style) override
    {
        // The low four bits hold the button set; icon and default-button bits would spoil the
        // comparisons. MB_YESNO | MB_ICONQUESTION is 0x24 and gives 4.
        const unsigned buttons = style & 0x0F;
        if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
            return buttons == MB_YESNO ? IDNO : IDCANCEL;
        return buttons == MB_OKCANCEL ? IDCANCEL : IDOK;
    }
    // Cancel would keep a name clash, and the same box would come back for
    // ever: with nobody to ask, the question ends the operation.
    bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString&, std::size_t) override
    {
        throw EDialogUnavailable(caption + ": " + prompt);
    }
    std::optional<AnsiString> OpenFile(const TOpenFileRequest&) override { return std::nullopt; }
    TReplaceAnswer ConfirmReplace(HWND, const AnsiString&, const AnsiString&) override
    {
        return TReplaceAnswer::Cancel;
    }
    bool ConfirmMakeDir(HWND, const AnsiString&) override { return false; }
    bool ConfirmDeleteForGood(HWND, const AnsiString&) override { return false; }
    void ProgressBegin(HWND, const AnsiString&, std::size_t) override {}
    // True means go on: false would count as the user cancelling the operation.
    bool ProgressStep(const AnsiString&) override { return true; }
    void ProgressEnd() override {}
};

TSilentDialogs silentDialogs;
IDialogs* installedDialogs = nullptr;
HWND applicationHandle = nullptr;

} // namespace

IDialogs& Dialogs()
{
    return installedDialogs ? *installedDialogs : silentDialogs;
}

void SetDialogs(IDialogs* dialogs)
{
    installedDialogs = dialogs;
}

TScopedDialogs::TScopedDialogs(IDialogs& dialogs) : override_(installedDialogs, &dialogs) {}

HWND ApplicationHandle()
{
    return applicationHandle;
}

void SetApplicationHandle(HWND handle)
{
    applicationHandle = handle;
}

AnsiString OpenDialogStartFolder(const AnsiString& fileName)
{
    // The folders are tried in order and the first that exists wins; an empty one is skipped
    // before it reaches DirectoryExists.
    for (const AnsiString& folder : {ExtractFilePath(fileName), AnsiString("C:\\Program Files\\Pelmor\\"), AnsiString("C:\\")})
        if (!folder.empty() && DirectoryExists(folder))
            return folder;
    return AnsiString();
}
