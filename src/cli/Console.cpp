/*
 * Writes messages, status lines and progress to one stream so that text and a redrawn bar can
 * share a terminal. Bar marks itself as shown, Line then wipes and redraws it around each line of
 * text, and ProgressEnd leaves it behind with a line break.
 */
#include "cli/Console.h"

#include <algorithm>

namespace {

constexpr std::size_t kBarWidth = 30;

} // namespace

std::string Utf8Text(const AnsiString& text)
{
    std::string utf8 = AnsiToUtf8Lenient(text);
    std::string lf;
    lf.reserve(utf8.size());
    // Only a CR right before an LF is dropped: "a\r\nb\r" becomes "a\nb\r".
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if (!(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n'))
            lf += utf8[i];
    return lf;
}

TConsole::TConsole(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

void TConsole::Tell(const AnsiString& text)
{
    // Kept unconverted, since ReportJson does its own conversion.
    messages_.push_back(text);
    Line("pelmor-migrate-cli: " + Utf8Text(text));
}

void TConsole::Status(const AnsiString& text)
{
    Line(Utf8Text(text));
}

void TConsole::ProgressBegin(std::size_t total)
{
    total_ = total;
    done_ = 0;
    if (terminal_)
        Emit(Bar());
}

void TConsole::ProgressStep(const AnsiString& file)
{
    ++done_;
    if (terminal_)
        Emit(Bar());
    else
        Emit(Utf8Text(activity_) + " " + std::to_string(done_) + "/" + std::to_string(total_) + " "
             + Utf8Text(file) + "\n");
}

void TConsole::ProgressEnd()
{
    if (barShown_) {
        barShown_ = false;
        Emit("\n");
    }
}

void TConsole::Line(const std::string& utf8)
{
    // Returns to the first column and clears the bar, or its tail would show behind a shorter
    // text.
    std::string text = barShown_ ? "\r\x1b[K" : "";
    text += utf8 + "\n";
    if (barShown_)
        text += Bar();
    Emit(text);
}

// Standard error writes each insertion at once; one write per line keeps
// thousands of progress lines cheap and keeps lines whole when another
// process writes to the same terminal or log.
void TConsole::Emit(const std::string& text)
{
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.flush();
}

std::string TConsole::Bar()
{
    // With 7 of 20 done, 30 * 7 / 20 gives 10 marks. An empty total shows a full bar, and the min
    // keeps the unsigned subtraction below from wrapping.
    const std::size_t filled = total_ == 0 ? kBarWidth : kBarWidth * std::min(done_, total_) / total_;
    barShown_ = true;
    return "\r\x1b[K" + Utf8Text(activity_) + " [" + std::string(filled, '#') + std::string(kBarWidth - filled, '-')
           + "] " + std::to_string(done_) + "/" + std::to_string(total_);
}
