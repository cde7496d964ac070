// Progress on standard error: a bar that redraws itself on a terminal, and
// plain lines, one per file, anywhere else (a log, a pipe).

#include "cli/Console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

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
    EXPECT_EQ(kept, std::vector<AnsiString> {Ansi("コピーエラー: 失敗しました\r\n確認して下さい")});
}

TEST(ConsoleTest, OnATerminalABarThatMessagesInterruptAndThatEndsItsLine)
{
    const std::string shown = Show(true);
    EXPECT_EQ(shown.find("C:\\a.prj"), std::string::npos) << "no file lines";
    EXPECT_NE(shown.find("\r\x1b[Kalice: copy [###############---------------] 1/2"), std::string::npos);
    // The message clears the bar, takes its own line, and the bar comes back.
    EXPECT_NE(shown.find("1/2\r\x1b[Kpelmor-migrate-cli: コピーエラー"), std::string::npos);
    EXPECT_NE(shown.find("確認して下さい\n\r\x1b[Kalice: copy [###############"), std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 4), "2/2\n");
}

} // namespace
