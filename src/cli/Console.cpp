#include "cli/Console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::size_t kBarWidth = 30;
constexpr const char* kProgram = "pelmor-migrate-cli: ";

std::string Prefixed(const std::optional<std::string>& user, const std::string& text)
{
    return user ? *user + ": " + text : text;
}

} // namespace

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Counted(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

TCliMessage Said(const char* code, TSeverity severity, const std::optional<std::string>& user, std::string text)
{
    return {code, severity, user, std::move(text), std::nullopt};
}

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

std::string ByteCount(std::uint64_t bytes)
{
    if (bytes < 1000)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    for (value /= 1000; value >= 999.95 && unit + 1 < std::size(units); ++unit)
        value /= 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string Duration(double seconds)
{
    const long long total = std::max(0LL, std::llround(seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

TConsole::TConsole(std::ostream& out, bool terminal, TVerbosity verbosity, TClock clock)
    : out_(out), terminal_(terminal), verbosity_(verbosity), clock_(clock ? std::move(clock) : TClock(SteadySeconds))
{
}

void TConsole::Tell(const AnsiString& text)
{
    Record(Said("message", TSeverity::Error, std::nullopt, Utf8Text(text)), text);
}

void TConsole::Tell(const TCliMessage& message)
{
    Record(message, Utf8ToAnsi(message.text).value_or(message.text));
}

void TConsole::Record(const TCliMessage& message, const AnsiString& ansi)
{
    told_.push_back(message);
    messages_.push_back(ansi);
    std::string text = kProgram + Prefixed(message.user, message.text);
    if (message.english)
        text += "\n" + std::string(kProgram) + Prefixed(message.user, "(" + *message.english + ")");
    Log(text);
    if (verbosity_ != TVerbosity::Quiet || message.severity == TSeverity::Error)
        Line(text);
}

void TConsole::Status(const std::string& text, bool verbose)
{
    Log(text);
    if (verbosity_ == TVerbosity::Verbose || (!verbose && verbosity_ == TVerbosity::Normal))
        Line(text);
}

void TConsole::Show(const std::string& text)
{
    Log(text);
    if (verbosity_ != TVerbosity::Quiet)
        Emit(text);
}

void TConsole::ProgressBegin(const TProgressPlan& plan)
{
    plan_ = plan;
    started_ = 0;
    doneBytes_ = 0;
    currentBytes_ = 0;
    began_ = clock_();
    inProgress_ = true;
    Log(plan.activity + ": " + std::to_string(plan.total) + " " + plan.unit +
        (plan.bytes > 0 ? ", " + ByteCount(plan.bytes) : std::string()));
    if (terminal_ && verbosity_ != TVerbosity::Quiet)
        Emit(Bar());
}

void TConsole::ProgressStep(const std::string& item, std::uint64_t bytes)
{
    if (started_ > 0)
        doneBytes_ += currentBytes_;
    ++started_;
    currentBytes_ = bytes;
    const std::string line = plan_.activity + " " + std::to_string(started_) + "/" + std::to_string(plan_.total) +
                             (item.empty() ? std::string() : " " + item);
    Log(line);
    if (verbosity_ == TVerbosity::Quiet)
        return;
    if (terminal_)
        Emit(Bar());
    else
        Emit(line + "\n");
}

void TConsole::ProgressEnd()
{
    if (!inProgress_)
        return;
    inProgress_ = false;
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

void TConsole::Log(const std::string& utf8)
{
    if (log_)
        log_(utf8);
}

// Standard error writes each insertion at once; one write per line keeps
// thousands of progress lines cheap and keeps lines whole when another
// process writes to the same terminal or log.
void TConsole::Emit(const std::string& text)
{
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.flush();
    barShown_ = terminal_ && inProgress_ && !text.empty() && text.back() != '\n';
}

// "alice: copy [#####-----] 12/50 files, 1.2 MB of 4.8 MB, 0:03 left": the
// item worked on now, of how many.
std::string TConsole::Bar() const
{
    const std::size_t total = plan_.total;
    const std::size_t filled = total == 0 ? kBarWidth : kBarWidth * std::min(started_, total) / total;
    std::string bar = "\r\x1b[K" + plan_.activity + " [" + std::string(filled, '#') +
                      std::string(kBarWidth - filled, '-') + "] " + std::to_string(started_) + "/" +
                      std::to_string(total) + (plan_.unit.empty() ? "" : " " + plan_.unit);
    if (plan_.bytes > 0)
        bar += ", " + ByteCount(doneBytes_) + " of " + ByteCount(plan_.bytes);
    // By bytes where the items have sizes, by items elsewhere; and only
    // once a second has gone, before which an estimate says nothing.
    const double elapsed = clock_() - began_;
    const std::size_t done = started_ == 0 ? 0 : started_ - 1;
    const double fraction = plan_.bytes > 0 ? static_cast<double>(doneBytes_) / static_cast<double>(plan_.bytes)
                            : total > 0     ? static_cast<double>(done) / static_cast<double>(total)
                                            : 0.0;
    if (fraction > 0 && fraction < 1 && elapsed >= 1)
        bar += ", " + Duration(elapsed * (1 - fraction) / fraction) + " left";
    return bar;
}
