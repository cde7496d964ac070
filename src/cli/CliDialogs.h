#pragma once
// The dialog seam of the command-line tool: nobody is there to ask, so
// every question is answered from the options, every message goes to the
// run's events (and so to the console and the report), and nothing ever
// waits for a person. The progress of a file operation goes there too, in
// files and bytes, and a stop request ends the operation after the file
// being copied.

#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/RunEvents.h"
#include "cli/StopRequest.h"
#include "platform/Dialogs.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

class TCliDialogs final : public IDialogs {
public:
    TCliDialogs(TReplacePolicy replace, TClashPolicy onNameClash, IRunEvents& events,
                const IStopRequest& stop = StopSignals());

    // What the boxes and the progress from now on are about: the user (if
    // one), the code of the error boxes of the migration, and the English
    // line that goes beside their Japanese text.
    struct TContext {
        std::optional<std::string> user;
        std::string activity;           // "alice: copy"
        const char* errorCode = "migration-error";
        const char* english = "the migration reports an error";
    };
    void SetContext(TContext context);
    // The size of each file the next operations name, for the progress.
    void SetSizes(std::unordered_map<AnsiString, std::uint64_t> sizes) { sizes_ = std::move(sizes); }
    // The text of each error box shown while a file was being worked on, by
    // that file (a Windows path, as the operation named it).
    const std::map<AnsiString, std::string>& Reasons() const { return reasons_; }
    void ClearReasons() { reasons_.clear(); }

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
    // False once a stop is requested: the operation ends before this file.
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

    void Tell(const char* code, TSeverity severity, std::string text);

    TReplacePolicy replace_;
    TClashPolicy onNameClash_;
    IRunEvents& events_;
    const IStopRequest& stop_;
    TContext context_;
    std::unordered_map<AnsiString, std::uint64_t> sizes_;
    std::map<AnsiString, std::string> reasons_;
    std::optional<AnsiString> current_;   // the file being worked on
    std::optional<TRename> rename_;
};

// "<name> (n)" ("(n)" for an empty name), the name shortened (never inside a double-byte character)
// when the whole would be longer than maxLength bytes.
AnsiString NumberedName(const AnsiString& name, int number, std::size_t maxLength);
