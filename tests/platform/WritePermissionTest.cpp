// A file that the process may not write is not replaced, even from a
// folder it may write: on Windows another user's file stays theirs.

#include "platform/IniFile.h"
#include "platform/ShellFileOperation.h"
#include "platform/TextFile.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

constexpr uid_t kNobody = 65534;

struct TWriterCase {
    const char* name;
    friend void PrintTo(const TWriterCase& c, std::ostream* os) { *os << c.name; }
    // Writes C:\Shared\theirs.prj; true when the writer reported a failure.
    std::function<bool()> write;
};

bool Refused(const std::function<void()>& write)
{
    try {
        write();
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

class WritePermissionTest : public testing::TestWithParam<TWriterCase> {};

TEST_P(WritePermissionTest, AnotherUsersFileIsNotReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    TTempPrefix prefix;
    const std::string shared = prefix.HostOfC("C:\\Shared");
    const std::string theirs = shared + "/theirs.prj";
    WriteHostFile(theirs, "[Lists]\r\nC:\\theirs\\a.prj=1\r\n");
    WriteHostFile(shared + "/mine.prj", "mine");
    ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
    ASSERT_EQ(::chown((shared + "/mine.prj").c_str(), kNobody, kNobody), 0);
    // Everyone may make files in the folder, and so replace any by rename.
    for (std::string folder = shared; folder.size() >= prefix.Root().size(); folder = folder.substr(0, folder.rfind('/')))
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);

    // The writer runs as another user, in a process of its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool dropped = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        ::_exit(!dropped ? 3 : GetParam().write() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer did not report a failure (1) or could not drop rights (3)";

    struct stat st {};
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "the file changed hands";
    EXPECT_EQ(ReadHostFile(theirs), "[Lists]\r\nC:\\theirs\\a.prj=1\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WritePermissionTest,
    testing::Values(
        TWriterCase{"SettingsWrite",
                    [] {
                        return Refused([] { TIniFile("C:\\Shared\\theirs.prj").WriteString("Lists", "b", "1"); });
                    }},
        TWriterCase{"TextSave",
                    [] { return Refused([] { SaveLinesToFile({"mine now"}, "C:\\Shared\\theirs.prj"); }); }},
        TWriterCase{"CopyOverIt",
                    [] {
                        const AnsiString from = AnsiString("C:\\Shared\\mine.prj") + '\0' + '\0';
                        const AnsiString to = AnsiString("C:\\Shared\\theirs.prj") + '\0' + '\0';
                        SHFILEOPSTRUCTA op;
                        op.wFunc = FO_COPY;
                        op.pFrom = from.c_str();
                        op.pTo = to.c_str();
                        op.fFlags = FOF_MULTIDESTFILES | FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
                        SHFileOperationA(&op);
                        return op.fAnyOperationsAborted != 0;
                    }}),
    [](const auto& test) { return std::string(test.param.name); });

// Root may write anything; a file without any write bit is read-only to it
// all the same, as the read-only attribute would make it.
TEST(WritePermission, RootLeavesAFileWithoutWriteBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the rule for root";
    TTempPrefix prefix;
    const std::string file = prefix.HostOfC("C:\\P\\a.prj");
    WriteHostFile(file, "[s]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_THROW(TIniFile("C:\\P\\a.prj").WriteString("s", "k", "2"), EIniFileException);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    TIniFile("C:\\P\\a.prj").WriteString("s", "k", "2");
    EXPECT_EQ(ReadHostFile(file), "[s]\r\nk=2\r\n");
}

} // namespace
