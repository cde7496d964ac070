/*
 * Records in the run's aborted flag that something was not done, and sends errors and progress to
 * the dialogs. A TProgress opens its displays on construction and closes them on destruction, so a
 * break or an exception in the loop still ends them.
 */
#include "platform/ShellFileRun.h"

namespace shellop {

void TRun::Fail(const AnsiString& text)
{
    // Set even when FOF_NOERRORUI hides the box, and before the box opens.
    aborted = true;
    if (!Has(FOF_NOERRORUI))
        Dialogs().MessageBox(owner, text, caption_, MB_OK | MB_ICONERROR);
}

TProgress::TProgress(const TRun& run, const char* title, std::size_t total, std::uint64_t bytes)
    : shown_(!run.Has(FOF_SILENT)), simple_(run.Has(FOF_SIMPLEPROGRESS)), caller_(OperationProgress())
{
    if (shown_)
        Dialogs().ProgressBegin(run.owner, simple_ && title ? AnsiString(title) : AnsiString(), total);
    if (caller_)
        caller_->Begin(total, bytes);
}

TProgress::~TProgress()
{
    if (caller_)
        caller_->End();
    if (shown_)
        Dialogs().ProgressEnd();
}

bool TProgress::Step(const AnsiString& file, std::uint64_t bytes)
{
    if (caller_ && !caller_->File(file, bytes))
        return false;
    return !shown_ || Dialogs().ProgressStep(simple_ ? AnsiString() : file);
}

hostfile::TCopyProgress TProgress::Pieces() const
{
    if (!caller_)
        return {};
    // Captures the pointer, not this object, so the callback needs only the caller's display to
    // stay alive.
    return [caller = caller_](std::uint64_t done) { caller->Bytes(done); };
}

AnsiString Quoted(const AnsiString& path)
{
    return "\"" + path + "\"";
}

AnsiString NamesNothing(const AnsiString& path)
{
    return Quoted(path) + Ansi(" は、どのドライブのファイルも指していません。");
}

} // namespace shellop
