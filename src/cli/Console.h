#pragma once
// What the tool tells the person watching it, on standard error, and what
// it writes to its log: messages (kept for the report as well), lines
// about where the run is, and the progress of each file operation and
// registration. On a terminal the progress is a bar that redraws itself,
// with files, bytes and an estimate of the time left; elsewhere (a pipe, a
// file) only --verbose gives a line per file, so a log of a fleet run
// stays readable. The log (--log) gets every step, each with its time.

#include "cli/CliOptions.h"
#include "cli/RunEvents.h"
#include "platform/AnsiString.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Texts of the program (Shift-JIS, CR LF line ends) as UTF-8 with LF.
std::string Utf8Text(const AnsiString& text);

// "1.5 MB", "820 bytes".
std::string ByteCount(std::uint64_t bytes);
// "0:07", "1:02:03".
std::string Duration(double seconds);
// "1 project", "3 projects".
std::string Counted(std::size_t n, const char* one, const char* many);
// Seconds on a clock that only goes forward, for how long steps take.
double SteadySeconds();

class TConsole final : public IRunEvents {
public:
    using TClock = std::function<double()>;   // seconds, steadily increasing

    TConsole(std::ostream& out, bool terminal, TVerbosity verbosity = TVerbosity::Normal, TClock clock = {});
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    // Every line from now on also goes to the log, with its time.
    void SetLog(std::function<void(const std::string& line)> log) { log_ = std::move(log); }

    void Tell(const TCliMessage& message) override;
    void Status(const std::string& text, bool verbose = false) override;
    void ProgressBegin(const TProgressPlan& plan) override;
    void ProgressStep(const std::string& item, std::uint64_t bytes) override;
    void ProgressEnd() override;

    // A message without a code of its own, from a text of the program (ANSI).
    void Tell(const AnsiString& text);
    // What the progress of the next file operation is about ("alice: copy"),
    // and that operation's progress by files alone (ANSI names).
    void SetActivity(const AnsiString& activity) { activity_ = Utf8Text(activity); }
    void ProgressBegin(std::size_t total) { ProgressBegin(TProgressPlan {activity_, "", total, 0}); }
    void ProgressStep(const AnsiString& file) { ProgressStep(Utf8Text(file), 0); }

    // Text shown after the run (the summary), unless --quiet; logged too.
    void Show(const std::string& text);

    // Every message told, and their texts alone in ANSI.
    const std::vector<TCliMessage>& Told() const { return told_; }
    const std::vector<AnsiString>& Messages() const { return messages_; }
    TVerbosity Verbosity() const { return verbosity_; }

private:
    void Record(const TCliMessage& message, const AnsiString& ansi);
    void Line(const std::string& utf8);
    void Log(const std::string& utf8);
    void Emit(const std::string& text);
    std::string Bar() const;

    std::ostream& out_;
    bool terminal_;
    TVerbosity verbosity_;
    TClock clock_;
    std::function<void(const std::string&)> log_;
    std::vector<TCliMessage> told_;
    std::vector<AnsiString> messages_;
    std::string activity_;

    TProgressPlan plan_;
    std::size_t started_ = 0;        // items stepped into
    std::uint64_t doneBytes_ = 0;    // of the items before the current one
    std::uint64_t currentBytes_ = 0;
    double began_ = 0;
    bool inProgress_ = false;
    bool barShown_ = false;
};
