#include "platform/ShellFileRun.h"

namespace shellop {

void TRun::Fail(const AnsiString& text)
{
    aborted = true;
    if (!Has(FOF_NOERRORUI))
        Dialogs().MessageBox(owner, text, caption_, MB_OK | MB_ICONERROR);
}

TProgress::TProgress(const TRun& run, const char* title, std::size_t total)
    : shown_(!run.Has(FOF_SILENT)), simple_(run.Has(FOF_SIMPLEPROGRESS))
{
    if (shown_)
        Dialogs().ProgressBegin(run.owner, simple_ && title ? AnsiString(title) : AnsiString(), total);
}

TProgress::~TProgress()
{
    if (shown_)
        Dialogs().ProgressEnd();
}

bool TProgress::Step(const AnsiString& file)
{
    return !shown_ || Dialogs().ProgressStep(simple_ ? AnsiString() : file);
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
