#pragma once
// What the shell operation's copy and delete share: the running operation
// with its flags and its owner, the progress display, and the words of
// their messages. Not for use outside the operation.

#include "host/HostCopy.h"
#include "platform/AnsiString.h"
#include "platform/Dialogs.h"
#include "platform/OperationProgress.h"
#include "platform/ShellFileTypes.h"

#include <cstddef>
#include <cstdint>

namespace shellop {

// The running operation: its owner, its flags and whether anything was left
// undone.
class TRun {
public:
    TRun(const SHFILEOPSTRUCTA& op, const AnsiString& caption) : owner(op.hwnd), flags(op.fFlags), caption_(caption) {}

    bool Has(FILEOP_FLAGS flag) const { return (flags & flag) != 0; }

    // A part that was not done: shown unless error boxes are off.
    void Fail(const AnsiString& text);

    HWND owner;
    FILEOP_FLAGS flags;
    bool aborted = false;

private:
    AnsiString caption_;
};

// The progress display: none under FOF_SILENT, the title alone under
// FOF_SIMPLEPROGRESS, otherwise one that names each file. The caller's own
// display, when one is installed, hears of every file whatever the flags.
class TProgress {
public:
    TProgress(const TRun& run, const char* title, std::size_t total, std::uint64_t bytes = 0);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // False when the user cancelled.
    bool Step(const AnsiString& file, std::uint64_t bytes = 0);

    // What the current file's copy tells of its pieces.
    hostfile::TCopyProgress Pieces() const;

private:
    bool shown_;
    bool simple_;
    IOperationProgress* caller_;
};

AnsiString Quoted(const AnsiString& path);
// The error box's text for a path that names no file on any drive.
AnsiString NamesNothing(const AnsiString& path);

// The two halves of the operation; the lists come from op.
void RunCopy(const SHFILEOPSTRUCTA& op, TRun& run);
void RunDelete(const SHFILEOPSTRUCTA& op, TRun& run);

} // namespace shellop
