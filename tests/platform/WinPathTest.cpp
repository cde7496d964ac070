/*
 * Checks how Windows paths and host paths map to each other, on real files in a temporary prefix.
 * Most tests create files from the host side below prefix.DriveC() and then look them up by a
 * Windows path in another spelling. Expected host paths start from the canonical form of the
 * drive's folder, because the answers come with symbolic links resolved. The last test runs
 * without the fixture and points WINEPREFIX at a folder that is not meant to exist.
 */
#include "platform/SysUtils.h"
#include "platform/WinPath.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class WinPathTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so files and drives made in one test are not
    // seen by the next.
    TTempPrefix prefix;
};

TEST_F(WinPathTest, DriveLetterPathsResolveUnderTheDriveRoot)
{
    const std::string driveC = fs::canonical(prefix.DriveC()).string();
    EXPECT_EQ(winpath::ToHostPath("C:\\a\\b.prj"), driveC + "/a/b.prj");
    EXPECT_EQ(winpath::ToHostPath("c:/a/b.prj"), driveC + "/a/b.prj");
    EXPECT_EQ(winpath::ToHostPath("C:\\"), driveC);
    // Without a delimiter after the colon the path still starts at the drive's root, not at a
    // current folder of that drive.
    EXPECT_EQ(winpath::ToHostPath("C:a.prj"), driveC + "/a.prj");
    EXPECT_EQ(winpath::ToHostPath("Z:\\etc\\hostname"), "/etc/hostname");
}

// Inside a run's scope a path resolves once; the rule itself is the same
// outside, where each look follows the folder as it now stands.
TEST_F(WinPathTest, ARunsScopeResolvesEachPathOnce)
{
    const std::string driveC = fs::canonical(prefix.DriveC()).string();
    WriteHostFile(prefix.DriveC() + "/Old/A.prj", "a");
    // Makes both earlier answers out of date: A.prj changes its case on disk, and the missing
    // B.PRJ comes into being as b.prj.
    const auto drift = [&] {
        fs::rename(prefix.DriveC() + "/Old/A.prj", prefix.DriveC() + "/Old/a.prj");
        WriteHostFile(prefix.DriveC() + "/Old/b.prj", "b");
    };
    {
        const winpath::TScopedResolutions run;
        EXPECT_EQ(winpath::ToHostPath("C:\\old\\a.prj"), driveC + "/Old/A.prj");
        EXPECT_EQ(winpath::ToHostPath("C:\\OLD\\B.PRJ"), driveC + "/Old/B.PRJ");   // not there yet
        drift();
        {
            // A nested scope shares what the outer one has resolved, and its end must not discard
            // it: the check after this block still expects the old answer.
            const winpath::TScopedResolutions inner;
            EXPECT_EQ(winpath::ToHostPath("C:\\old\\a.prj"), driveC + "/Old/A.prj");
        }
        // A miss is remembered like a hit, so the path keeps the spelling that was asked for
        // although b.prj now exists.
        EXPECT_EQ(winpath::ToHostPath("C:\\OLD\\B.PRJ"), driveC + "/Old/B.PRJ");
    }
    EXPECT_EQ(winpath::ToHostPath("C:\\old\\a.prj"), driveC + "/Old/a.prj");
    EXPECT_EQ(winpath::ToHostPath("C:\\OLD\\B.PRJ"), driveC + "/Old/b.prj");
}

TEST_F(WinPathTest, DotsAreLexicalAndNeverClimbAboveTheRoot)
{
    const std::string driveC = fs::canonical(prefix.DriveC()).string();
    EXPECT_EQ(winpath::ToHostPath("C:\\a\\.\\b\\..\\c.prj"), driveC + "/a/c.prj");
    EXPECT_EQ(winpath::ToHostPath("C:\\..\\..\\..\\etc\\passwd"), driveC + "/etc/passwd");
    EXPECT_EQ(winpath::ToHostPath("C:\\a/../../../x"), driveC + "/x");
    EXPECT_EQ(winpath::ToHostPath("C:\\\\a\\\\\\b"), driveC + "/a/b");
}

TEST_F(WinPathTest, NamesMatchWithoutRegardToAsciiCase)
{
    const std::string driveC = fs::canonical(prefix.DriveC()).string();
    WriteHostFile(prefix.DriveC() + "/Program Files/Pelmor/_pelmor.prj", "x");
    EXPECT_EQ(winpath::ToHostPath("c:\\PROGRAM FILES\\pelmor\\_PELMOR.PRJ"),
              driveC + "/Program Files/Pelmor/_pelmor.prj");
    // A missing last part keeps its spelling, in the folder that was found.
    EXPECT_EQ(winpath::ToHostPath("C:\\program files\\PELMOR\\New.prj"), driveC + "/Program Files/Pelmor/New.prj");
    EXPECT_TRUE(FileExists("C:\\PROGRAM FILES\\PELMOR\\_Pelmor.Prj"));
}

TEST_F(WinPathTest, AFileCreatedAfterALookupIsFoundByAnotherSpelling)
{
    const std::string driveC = fs::canonical(prefix.DriveC()).string();
    MakeHostDirs(prefix.DriveC() + "/dir");
    WriteHostFile(prefix.DriveC() + "/dir/other.prj", "x");
    // A folder unchanged for a while, as an old installation's is.
    const timespec past[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    // Has to come after the file is written, since a new entry sets the folder's modification time
    // again.
    ASSERT_EQ(utimensat(AT_FDCWD, (prefix.DriveC() + "/dir").c_str(), past, 0), 0);
    // A miss in a folder that looks long settled. If its listing were kept from here on, New.PRJ,
    // created below, would not be found.
    EXPECT_EQ(winpath::ToHostPath("C:\\dir\\new.prj"), driveC + "/dir/new.prj");
    EXPECT_EQ(winpath::ToHostPath("C:\\dir\\OTHER.prj"), driveC + "/dir/other.prj");

    WriteHostFile(prefix.DriveC() + "/dir/New.PRJ", "y");
    EXPECT_EQ(winpath::ToHostPath("C:\\dir\\new.prj"), driveC + "/dir/New.PRJ");
}

TEST_F(WinPathTest, JapaneseNamesAndSecondBytesThatLookLikeDelimiters)
{
    const std::string driveC = fs::canonical(prefix.DriveC()).string();
    const AnsiString hyo = Ansi("表");   // 95 5C
    WriteHostFile(prefix.DriveC() + "/データ/表.prj", "x");
    // The Windows path is Shift-JIS and the host name UTF-8. Cut at each byte 5C, the last name
    // would fall apart into a lone 95 and ".prj", so the path has to be split by characters.
    EXPECT_EQ(winpath::ToHostPath("C:\\" + Ansi("データ") + "\\" + hyo + ".prj"), driveC + "/データ/表.prj");
    EXPECT_TRUE(FileExists("C:\\" + Ansi("データ") + "\\" + hyo + ".prj"));
}

TEST_F(WinPathTest, PathsThatNameNothing)
{
    EXPECT_FALSE(winpath::ToHostPath("Q:\\a.prj"));           // no such drive
    EXPECT_FALSE(winpath::ToHostPath("\\\\server\\share\\a.prj"));
    EXPECT_FALSE(winpath::ToHostPath("//server/share/a.prj"));
    // 81 opens a two-byte character, and here nothing follows it.
    EXPECT_FALSE(winpath::ToHostPath("C:\\a\x81"));           // not Shift-JIS
    // The length is given because a plain literal would end at the zero byte; the six bytes
    // include it and the b behind it.
    EXPECT_FALSE(winpath::ToHostPath(std::string("C:\\a\0b", 6)));
    EXPECT_FALSE(winpath::ToHostPath(""));
    EXPECT_FALSE(FileExists("Q:\\a.prj"));
    EXPECT_FALSE(DirectoryExists(""));
}

TEST_F(WinPathTest, PathsWithoutADriveUseTheCurrentFolder)
{
    const std::string driveC = fs::canonical(prefix.DriveC()).string();
    MakeHostDirs(prefix.DriveC() + "/work/sub");
    const fs::path old = fs::current_path();
    fs::current_path(prefix.DriveC() + "/work/sub");
    // Both lookups run before the working folder, which belongs to the whole process, is put back.
    // The rooted path takes only the drive from it, the relative one the full folder.
    const auto rooted = winpath::ToHostPath("\\Pelmor\\");
    const auto relative = winpath::ToHostPath("a.prj");
    fs::current_path(old);
    EXPECT_EQ(rooted, driveC + "/Pelmor");
    EXPECT_EQ(relative, driveC + "/work/sub/a.prj");
}

// Drive Z: is the host's root, so a file on C: lies below both drives, and the longer root has to
// win. The file need not exist, as new.prj shows. Only the drive's root itself ends in a
// delimiter.
TEST_F(WinPathTest, HostPathsMapBackThroughTheLongestDriveRoot)
{
    WriteHostFile(prefix.DriveC() + "/users/x/a.prj", "x");
    EXPECT_EQ(winpath::ToWindowsPath(prefix.DriveC() + "/users/x/a.prj"), "C:\\users\\x\\a.prj");
    EXPECT_EQ(winpath::ToWindowsPath(prefix.DriveC() + "/users/x/new.prj"), "C:\\users\\x\\new.prj");
    EXPECT_EQ(winpath::ToWindowsPath(prefix.DriveC()), "C:\\");
    EXPECT_EQ(winpath::ToWindowsPath("/etc"), "Z:\\etc");
    EXPECT_EQ(winpath::ToWindowsPath(prefix.DriveC() + "/表"), "C:\\" + Ansi("表"));
    // A name with no Shift-JIS form has no Windows path.
    EXPECT_FALSE(winpath::ToWindowsPath(prefix.DriveC() + "/\xF0\x9F\x98\x80.prj"));
}

TEST_F(WinPathTest, ANewDriveIsSeenAtOnce)
{
    MakeHostDirs(prefix.Root() + "/data");
    // This lookup fails first on purpose: a list of drives remembered from it would hide the D:
    // added next.
    EXPECT_FALSE(winpath::ToHostPath("D:\\x"));
    prefix.AddDrive('d', "../data");
    EXPECT_EQ(winpath::ToHostPath("D:\\x"), fs::canonical(prefix.Root() + "/data").string() + "/x");
}

TEST_F(WinPathTest, FilesAndFolders)
{
    WriteHostFile(prefix.DriveC() + "/dir/file.prj", "x");
    EXPECT_TRUE(FileExists("C:\\dir\\file.prj"));
    EXPECT_FALSE(FileExists("C:\\dir"));
    EXPECT_FALSE(FileExists("C:\\dir\\missing.prj"));
    EXPECT_TRUE(DirectoryExists("C:\\dir"));
    EXPECT_TRUE(DirectoryExists("C:\\dir\\"));
    EXPECT_FALSE(DirectoryExists("C:\\dir\\file.prj"));
}

TEST_F(WinPathTest, AppDataFolderInThePrefix)
{
    // The name comes from the password database for the effective user, not from an environment
    // variable.
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(winpath::AppDataFolder(), "C:\\users\\" + std::string(pw->pw_name) + "\\AppData\\Roaming");
}

// The users of drive C: are its user folders with their own application
// data: Public and folders without AppData are nobody's to migrate into.
TEST_F(WinPathTest, UserFoldersAreThoseWithAppDataExceptPublic)
{
    const std::string users = prefix.DriveC() + "/Users";   // Wine's spelling differs from ours in case
    MakeHostDirs(users + "/carol/AppData/Roaming");
    // Has no Roaming folder and spells AppData in lower case, yet the expected path ends in
    // AppData\Roaming: the tail is fixed text and is not read from the disk.
    MakeHostDirs(users + "/alice/appdata");
    MakeHostDirs(users + "/\xe5\xa4\xaa\xe9\x83\x8e/AppData");   // a Japanese name
    MakeHostDirs(users + "/Public/AppData/Roaming");
    MakeHostDirs(users + "/nobody/Desktop");
    // Here AppData exists but is a plain file, which does not make its parent a user's folder.
    WriteHostFile(users + "/file/AppData", "not a folder");
    WriteHostFile(users + "/notes.txt", "not a user");
    MakeHostDirs(users + "/\xff\xfe/AppData");   // no Shift-JIS form

    const winpath::TUserFolders found = winpath::UserFolders();

    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& user : found.users)
        named.emplace_back(AnsiToUtf8Lenient(user.user), AnsiToUtf8Lenient(user.appDataFolder));
    // The order is part of the check: carol was created before alice but is listed after her.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"alice", "C:\\users\\alice\\AppData\\Roaming"},
        {"carol", "C:\\users\\carol\\AppData\\Roaming"},
        {"\xe5\xa4\xaa\xe9\x83\x8e", "C:\\users\\\xe5\xa4\xaa\xe9\x83\x8e\\AppData\\Roaming"},
    };
    EXPECT_EQ(named, expected);
    // A folder that qualifies but cannot be named in Shift-JIS is reported here by its raw host
    // bytes. Those that do not qualify, such as Public, show up in neither list.
    EXPECT_EQ(found.unnamed, std::vector<std::string> {"\xff\xfe"});
}

TEST_F(WinPathTest, NoUserFoldersWithoutCUsers)
{
    EXPECT_TRUE(winpath::UserFolders().users.empty());
}

TEST(WinPathWithoutPrefix, OnlyDriveZAndTheXdgConfigFolder)
{
    const std::string missing = (fs::temp_directory_path() / "pelmor-no-prefix-here").string();
    setenv("WINEPREFIX", missing.c_str(), 1);
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied before the setenv below, which may invalidate the text that oldXdg points to.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/tmp/pelmor-config", 1);

    EXPECT_FALSE(winpath::ToHostPath("C:\\a"));
    EXPECT_EQ(winpath::ToHostPath("Z:\\tmp\\a"), "/tmp/a");
    // With no drive C: to hold user folders, the XDG folder is used and written as a path on Z:,
    // so /tmp/pelmor-config becomes Z:\tmp\pelmor-config.
    EXPECT_EQ(winpath::AppDataFolder(), "Z:\\tmp\\pelmor-config");

    if (oldXdg)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    unsetenv("WINEPREFIX");
}

} // namespace
