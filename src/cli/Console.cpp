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
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if (!(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n'))
            lf += utf8[i];
    return lf;
}

TConsole::TConsole(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

void TConsole::Tell(const AnsiString& text)
{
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
        DrawBar();
}

void TConsole::ProgressStep(const AnsiString& file)
{
    ++done_;
    if (terminal_)
        DrawBar();
    else
        out_ << Utf8Text(activity_) << " " << done_ << "/" << total_ << " " << Utf8Text(file) << "\n";
}

void TConsole::ProgressEnd()
{
    if (barShown_) {
        out_ << "\n";
        barShown_ = false;
    }
    out_.flush();
}

void TConsole::Line(const std::string& utf8)
{
    const bool redraw = barShown_;
    ClearBar();
    out_ << utf8 << "\n";
    if (redraw)
        DrawBar();
    out_.flush();
}

void TConsole::DrawBar()
{
    const std::size_t filled = total_ == 0 ? kBarWidth : kBarWidth * std::min(done_, total_) / total_;
    out_ << "\r\x1b[K" << Utf8Text(activity_) << " [" << std::string(filled, '#')
         << std::string(kBarWidth - filled, '-') << "] " << done_ << "/" << total_;
    out_.flush();
    barShown_ = true;
}

void TConsole::ClearBar()
{
    if (barShown_)
        out_ << "\r\x1b[K";
    barShown_ = false;
}
