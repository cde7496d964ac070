// Progress on standard error: a bar that redraws itself on a terminal, and
// plain lines, one per file, anywhere else (a log, a pipe).

#include "cli/Console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Plays one fixed script of console calls and returns all that the stream received, so the two
// tests after it differ just in the terminal flag. A message falls between the two progress steps
// on purpose: on a terminal it has to interrupt a bar that is already drawn. When kept is given,
// it receives the messages the console stored, to compare with what was printed.
std::string Show(bool terminal, std::vector<AnsiString>* kept = nullptr)
{
    std::ostringstream out;
    TConsole console(out, terminal);
    console.Status("alice: 2 files");
    console.SetActivity("alice: copy");
    console.ProgressBegin(2);
    console.ProgressStep("C:\\a.prj");
    console.Tell(Ansi("コピーエラー: 失敗しました\r\n確認して下さい"));
    console.ProgressStep("C:\\b.prj");
    console.ProgressEnd();
    if (kept)
        *kept = console.Messages();
    return out.str();
}

TEST(ConsoleTest, ElsewhereOneLinePerFileAndNoControlCharacters)
{
    std::vector<AnsiString> kept;
    EXPECT_EQ(Show(false, &kept), "alice: 2 files\n"
                                  "alice: copy 1/2 C:\\a.prj\n"
                                  "pelmor-migrate-cli: コピーエラー: 失敗しました\n確認して下さい\n"
                                  "alice: copy 2/2 C:\\b.prj\n");
    // The stored message keeps its CRLF and has no program name in front; the stream gets the
    // prefix and bare line feeds.
    EXPECT_EQ(kept, std::vector<AnsiString> {Ansi("コピーエラー: 失敗しました\r\n確認して下さい")});
}

TEST(ConsoleTest, OnATerminalABarThatMessagesInterruptAndThatEndsItsLine)
{
    const std::string shown = Show(true);
    EXPECT_EQ(shown.find("C:\\a.prj"), std::string::npos) << "no file lines";
    // One of two files fills 15 of the bar's 30 cells. The carriage return and erase sequence
    // before it let each redraw replace the line.
    EXPECT_NE(shown.find("\r\x1b[Kalice: copy [###############---------------] 1/2"), std::string::npos);
    // The message clears the bar, takes its own line, and the bar comes back.
    EXPECT_NE(shown.find("1/2\r\x1b[Kpelmor-migrate-cli: コピーエラー"), std::string::npos);
    EXPECT_NE(shown.find("確認して下さい\n\r\x1b[Kalice: copy [###############"), std::string::npos);
    // ProgressEnd closes the bar's line, so that later output starts on a line of its own.
    EXPECT_EQ(shown.substr(shown.size() - 4), "2/2\n");
}

} // namespace

namespace {

// The bar of a copy of three files of 100, 300 and 600 bytes, at the second
// file, with the clock at the given seconds since the copy began.
std::string BarAt(double seconds, TVerbosity verbosity = TVerbosity::Normal)
{
    std::ostringstream out;
    // The console reads this variable through the clock lambda, so assigning to it moves time on
    // without any waiting.
    double now = 0;
    TConsole console(out, true, verbosity, [&] { return now; });
    console.ProgressBegin(TProgressPlan {"alice: copy", "files", 3, 1000});
    console.ProgressStep("C:\\a.prj", 100);
    now = seconds;
    console.ProgressStep("C:\\b.prj", 300);
    const std::string shown = out.str();
    // Each redraw begins with the same four characters; what follows the last of them is the bar
    // as it finally stands. With no redraw the whole output is returned, which is how the quiet
    // case can compare with an empty string.
    const std::size_t last = shown.rfind("\r\x1b[K");
    return last == std::string::npos ? shown : shown.substr(last + 4);
}

TEST(ConsoleBarTest, GivesFilesBytesAndTheTimeLeftOnceASecondHasGone)
{
    // The cells follow files, not bytes: 2 of 3 files fill 20 of 30. The byte count is still 100,
    // because the second file has only begun.
    EXPECT_EQ(BarAt(0.5), "alice: copy [####################----------] 2/3 files, 100 bytes of 1.0 kB");
    // 100 of 1,000 bytes in 10 s: 90 s to go.
    EXPECT_EQ(BarAt(10), "alice: copy [####################----------] 2/3 files, 100 bytes of 1.0 kB, 1:30 left");
    EXPECT_EQ(BarAt(10, TVerbosity::Quiet), "") << "quiet shows no progress";
}

struct TShownCase {
    const char* name;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case's name in
    // place of its raw bytes.
    friend void PrintTo(const TShownCase& c, std::ostream* os) { *os << c.name; }
    TVerbosity verbosity;
    std::string expected;
};

class ConsoleLevelTest : public testing::TestWithParam<TShownCase> {};

// The same calls run at each level; only the stream's text may vary, while the expected log is one
// fixed string.
TEST_P(ConsoleLevelTest, ShowsWhatItsLevelAsksAndLogsEverything)
{
    const TShownCase& c = GetParam();
    std::ostringstream out;
    std::string logged;
    TConsole console(out, false, c.verbosity);
    console.SetLog([&](const std::string& line) { logged += line + "\n"; });
    console.Status("alice: 3 projects");
    // The true marks a detail: of the three levels only Verbose shows it, yet the log has it at
    // each.
    console.Status("alice: copied C:\\a.prj", true);
    TCliMessage japanese = Said("copy-error", TSeverity::Error, std::string("alice"), "コピーエラー");
    japanese.english = "a file could not be copied";
    console.Tell(japanese);
    console.Tell(Said("will-replace", TSeverity::Warning, std::string("bob"), "1 file will be replaced"));
    // The text brings its own line feed and the log callback adds another, hence the two at the
    // end of the expected log.
    console.Show("summary\n");

    EXPECT_EQ(out.str(), c.expected);
    EXPECT_EQ(logged, "alice: 3 projects\nalice: copied C:\\a.prj\n"
                      "pelmor-migrate-cli: alice: コピーエラー\npelmor-migrate-cli: alice: (a file could not be copied)\n"
                      "pelmor-migrate-cli: bob: 1 file will be replaced\nsummary\n\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleLevelTest,
    testing::Values(TShownCase {"Quiet", TVerbosity::Quiet,
                                "pelmor-migrate-cli: alice: コピーエラー\n"
                                "pelmor-migrate-cli: alice: (a file could not be copied)\n"},
                    TShownCase {"Normal", TVerbosity::Normal,
                                "alice: 3 projects\n"
                                "pelmor-migrate-cli: alice: コピーエラー\n"
                                "pelmor-migrate-cli: alice: (a file could not be copied)\n"
                                "pelmor-migrate-cli: bob: 1 file will be replaced\nsummary\n"},
                    TShownCase {"Verbose", TVerbosity::Verbose,
                                "alice: 3 projects\nalice: copied C:\\a.prj\n"
                                "pelmor-migrate-cli: alice: コピーエラー\n"
                                "pelmor-migrate-cli: alice: (a file could not be copied)\n"
                                "pelmor-migrate-cli: bob: 1 file will be replaced\nsummary\n"}),
    [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
