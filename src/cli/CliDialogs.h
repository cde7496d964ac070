#pragma once
// The dialog seam of the command-line tool: nobody is there to ask, so
// every question is answered from the options, every message goes to the
// console (and the report), and nothing ever waits for a person.

#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "platform/Dialogs.h"

#include <optional>

class TCliDialogs final : public IDialogs {
public:
    TCliDialogs(TReplacePolicy replace, TClashPolicy onNameClash, TConsole& console);

    int MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, unsigned style) override;

    // The only input box of a migration is the project manager's question
    // for a name that no other listed project bears. It comes back with the
    // last answer until that answer is free, so a repeated answer means the
    // next number: "Daily (2)", then "Daily (3)", ...
    bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value,
                    std::size_t maxLength) override;

    std::optional<AnsiString> OpenFile(const TOpenFileRequest& request) override;
    TReplaceAnswer ConfirmReplace(HWND owner, const AnsiString& target, const AnsiString& source) override;
    bool ConfirmMakeDir(HWND owner, const AnsiString& folder) override;
    // Never: a file that cannot go to the trash stays where it is.
    bool ConfirmDeleteForGood(HWND owner, const AnsiString& file) override;

    void ProgressBegin(HWND owner, const AnsiString& title, std::size_t total) override;
    bool ProgressStep(const AnsiString& file) override;
    void ProgressEnd() override;

    // Tells the rename that the last answer settled, if any; the manager
    // asks no more once it takes an answer, so only the end of the
    // registration (or the next clash) shows that it was taken.
    void SettleRename();

private:
    struct TRename {
        AnsiString from;
        AnsiString to;
        int number = 1;
    };

    TReplacePolicy replace_;
    TClashPolicy onNameClash_;
    TConsole& console_;
    std::optional<TRename> rename_;
};

// "<name> (n)" ("(n)" for an empty name), the name shortened (never inside a double-byte character)
// when the whole would be longer than maxLength bytes.
AnsiString NumberedName(const AnsiString& name, int number, std::size_t maxLength);
