/*
 * Validates one copy or delete request, runs the matching half with a shared TRun, and turns that
 * run's aborted flag into both the return value and fAnyOperationsAborted.
 */
#include "platform/ShellFileOperation.h"

#include "platform/ShellFileRun.h"

#include <cerrno>
#include <exception>

int winapi::SHFileOperationA(SHFILEOPSTRUCTA* operation)
{
    if (!operation)
        return EINVAL;
    SHFILEOPSTRUCTA& op = *operation;
    op.fAnyOperationsAborted = 0;
    op.hNameMappings = nullptr;
    const bool copy = op.wFunc == FO_COPY;
    if (!copy && op.wFunc != FO_DELETE) {
        op.fAnyOperationsAborted = 1;
        return 1;
    }
    shellop::TRun run(op, Ansi(copy ? "ファイルのコピー" : "ファイルの削除"));
    try {
        if (copy)
            shellop::RunCopy(op, run);
        else
            shellop::RunDelete(op, run);
    } catch (const std::exception& e) {
        // Whatever had been done stays done; the rest was not, and the user
        // learns why.
        try {
            run.Fail(Ansi("操作を続けられません。") + e.what());
        } catch (const std::exception&) {
            // Fail sets the flag before it shows the box, but building its text can throw first,
            // so the flag is set here too.
            run.aborted = true;
        }
    }
    const bool aborted = run.aborted;
    op.fAnyOperationsAborted = aborted ? 1 : 0;
    return aborted ? 1 : 0;
}
