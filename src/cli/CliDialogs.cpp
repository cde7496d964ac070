#include "cli/CliDialogs.h"

#include <string>

namespace {

// Past this many names taken, something other than a list of projects
// is answering "taken".
constexpr int kMaxNameNumber = 100000;

AnsiString Quoted(const AnsiString& text)
{
    return "\"" + text + "\"";
}

} // namespace

AnsiString NumberedName(const AnsiString& name, int number, std::size_t maxLength)
{
    // A settings file drops a value's leading blanks: a name of its own
    // gets no blank before its number.
    const AnsiString suffix = (name.empty() ? "(" : " (") + std::to_string(number) + ")";
    if (suffix.size() > maxLength)
        return suffix.substr(0, maxLength);
    std::size_t keep = std::min(name.size(), maxLength - suffix.size());
    if (keep < name.size() && keep > 0 && IsTrailByte(name, keep))
        --keep;   // the cut would split a double-byte character
    return name.substr(0, keep) + suffix;
}

TCliDialogs::TCliDialogs(TReplacePolicy replace, TClashPolicy onNameClash, TConsole& console)
    : replace_(replace), onNameClash_(onNameClash), console_(console)
{
}

int TCliDialogs::MessageBox(HWND, const AnsiString& text, const AnsiString& caption, unsigned style)
{
    console_.Tell(caption.empty() ? text : caption + ": " + text);
    // A question gets the answer that changes nothing.
    switch (style & 0x0F) {
    case MB_YESNO:
        return IDNO;
    case MB_YESNOCANCEL:
    case MB_OKCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

bool TCliDialogs::InputQuery(const AnsiString&, const AnsiString&, AnsiString& value,
                             std::size_t maxLength)
{
    if (onNameClash_ == TClashPolicy::Fail)
        throw EDialogUnavailable("name clash: another project of the target list is already named " + Quoted(value) +
                                 "; --on-name-clash rename numbers it instead");
    if (rename_ && value == rename_->to) {
        ++rename_->number;   // the last answer is taken too
    } else {
        SettleRename();
        rename_ = TRename {value, value, 1};
        ++rename_->number;
    }
    if (rename_->number > kMaxNameNumber)
        throw EDialogUnavailable("name clash: no free name found for the project named " + Quoted(rename_->from));
    rename_->to = NumberedName(rename_->from, rename_->number, maxLength);
    value = rename_->to;
    return true;
}

void TCliDialogs::SettleRename()
{
    if (rename_)
        console_.Tell("name clash: the project named " + Quoted(rename_->from) + " is renamed " +
                      Quoted(rename_->to) + " in the target list");
    rename_.reset();
}

std::optional<AnsiString> TCliDialogs::OpenFile(const TOpenFileRequest&)
{
    return std::nullopt;
}

TReplaceAnswer TCliDialogs::ConfirmReplace(HWND, const AnsiString& target, const AnsiString&)
{
    if (replace_ == TReplacePolicy::Always)
        return TReplaceAnswer::YesToAll;
    // The run checks for existing targets first; this one came later.
    console_.Tell("not replaced (--replace never): " + target);
    return TReplaceAnswer::Cancel;
}

bool TCliDialogs::ConfirmMakeDir(HWND, const AnsiString&)
{
    return true;
}

bool TCliDialogs::ConfirmDeleteForGood(HWND, const AnsiString& file)
{
    console_.Tell("kept, because it cannot go to the trash (it is never deleted for good): " + file);
    return false;
}

void TCliDialogs::ProgressBegin(HWND, const AnsiString&, std::size_t total)
{
    console_.ProgressBegin(total);
}

bool TCliDialogs::ProgressStep(const AnsiString& file)
{
    console_.ProgressStep(file);
    return true;
}

void TCliDialogs::ProgressEnd()
{
    console_.ProgressEnd();
}
