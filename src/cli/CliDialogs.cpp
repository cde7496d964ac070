/*
 * Answers the dialog seam from the options and turns boxes and progress into run events.
 * SetContext and SetSizes have to come before the operation they describe, because the boxes and
 * steps after them use what they left. ProgressStep marks the current file, and a box shown before
 * the next step or ProgressEnd is filed under that file in reasons_. A rename stays open across
 * InputQuery calls until SettleRename tells it.
 */
#include "cli/CliDialogs.h"

#include "cli/Console.h"

#include <string>

namespace {

// Past this many names taken, something other than a list of projects
// is answering "taken".
constexpr int kMaxNameNumber = 100000;

std::string Quoted(const AnsiString& text)
{
    return "\"" + Utf8Text(text) + "\"";
}

} // namespace

AnsiString NumberedName(const AnsiString& name, int number, std::size_t maxLength)
{
    // A settings file drops a value's leading blanks: a name of its own
    // gets no blank before its number.
    const AnsiString suffix = (name.empty() ? "(" : " (") + std::to_string(number) + ")";
    // Also keeps the subtraction below from wrapping: with maxLength 2, " (12)" comes back as "
    // (".
    if (suffix.size() > maxLength)
        return suffix.substr(0, maxLength);
    // "Daily" with number 2 and maxLength 8: the suffix takes 4 bytes, so 4 of the name are kept,
    // giving "Dail (2)".
    std::size_t keep = std::min(name.size(), maxLength - suffix.size());
    if (keep < name.size() && keep > 0 && IsTrailByte(name, keep))
        --keep;   // the cut would split a double-byte character
    return name.substr(0, keep) + suffix;
}

TCliDialogs::TCliDialogs(TReplacePolicy replace, TClashPolicy onNameClash, IRunEvents& events,
                         const IStopRequest& stop)
    : replace_(replace), onNameClash_(onNameClash), events_(events), stop_(stop)
{
}

void TCliDialogs::SetContext(TContext context)
{
    context_ = std::move(context);
}

void TCliDialogs::Tell(const char* code, TSeverity severity, std::string text)
{
    events_.Tell(Said(code, severity, context_.user, std::move(text)));
}

int TCliDialogs::MessageBox(HWND, const AnsiString& text, const AnsiString& caption, unsigned style)
{
    const std::string shown = Utf8Text(caption.empty() ? text : caption + ": " + text);
    // Filed without the caption, and a later box for the same file replaces the text. Between
    // operations there is no current file, so nothing is filed.
    if (current_)
        reasons_[*current_] = Utf8Text(text);
    TCliMessage message = Said(context_.errorCode, (style & 0xF0) == MB_ICONERROR ? TSeverity::Error
                                                                                  : TSeverity::Warning,
                               context_.user, shown);
    message.english = context_.english;
    events_.Tell(message);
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

bool TCliDialogs::InputQuery(const AnsiString&, const AnsiString&, AnsiString& value, std::size_t maxLength)
{
    if (onNameClash_ == TClashPolicy::Fail)
        throw EDialogUnavailable("name clash: another project of the target list is already named \"" + value +
                                 "\"; --on-name-clash rename numbers it instead");
    // For a taken "Daily" the first answer is "Daily (2)". If that comes back, the number goes to
    // 3 and the name is built from the first one again, giving "Daily (3)" and not "Daily (2)
    // (3)".
    if (rename_ && value == rename_->to) {
        ++rename_->number;   // the last answer is taken too
    } else {
        // Another name means that the last answer was taken, so it is told before rename_ is
        // overwritten.
        SettleRename();
        rename_ = TRename {value, value, 1};
        ++rename_->number;
    }
    if (rename_->number > kMaxNameNumber)
        throw EDialogUnavailable("name clash: no free name found for the project named \"" + rename_->from + "\"");
    rename_->to = NumberedName(rename_->from, rename_->number, maxLength);
    value = rename_->to;
    return true;
}

void TCliDialogs::SettleRename()
{
    if (rename_)
        Tell("project-renamed", TSeverity::Note,
             "name clash: the project named " + Quoted(rename_->from) + " is renamed " + Quoted(rename_->to) +
                 " in the target list");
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
    Tell("not-replaced", TSeverity::Error, "not replaced (--replace never): " + Utf8Text(target));
    if (current_)
        reasons_[*current_] = "a file appeared at the target meanwhile (--replace never)";
    return TReplaceAnswer::Cancel;
}

bool TCliDialogs::ConfirmMakeDir(HWND, const AnsiString&)
{
    return true;
}

bool TCliDialogs::ConfirmDeleteForGood(HWND, const AnsiString& file)
{
    Tell("kept-no-trash", TSeverity::Error,
         "kept, because it cannot go to the trash (it is never deleted for good): " + Utf8Text(file));
    // Filed under the file asked about, not current_, so the reason is kept even if no step named
    // the file.
    reasons_[file] = "it cannot go to the trash (it is never deleted for good)";
    return false;
}

void TCliDialogs::ProgressBegin(HWND, const AnsiString&, std::size_t total)
{
    // The byte total covers whatever SetSizes left, independently of the file count in total.
    std::uint64_t bytes = 0;
    for (const auto& [file, size] : sizes_)
        bytes += size;
    current_.reset();
    events_.ProgressBegin({context_.activity, "files", total, bytes});
}

bool TCliDialogs::ProgressStep(const AnsiString& file)
{
    // Tested before current_ moves on, so a refused file is never marked as being worked on.
    if (stop_.Signal() != 0)
        return false;
    current_ = file;
    // A file without a known size still counts as a step, with 0 bytes.
    const auto size = sizes_.find(file);
    events_.ProgressStep(Utf8Text(file), size == sizes_.end() ? 0 : size->second);
    return true;
}

void TCliDialogs::ProgressEnd()
{
    current_.reset();
    events_.ProgressEnd();
}
