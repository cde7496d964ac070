// The Win32 host layer on real files, under Wine or Windows.
#include "host/HostCalls.h"
#include "host/HostCopy.h"
#include "host/HostFile.h"
#include "host/HostStatus.h"
#include "host/HostText.h"
#include "host/Trash.h"
#include "host/win32/Shell.h"
#include "support/TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using hostfile::THostPath;

namespace {

// One row of the path table. The name becomes the end of the test's name, so it must be unique and
// hold only letters, digits and underscores. The other fields are the answers expected for path.
struct TPathCase {
    const char* name;
    const char* path;
    const char* folder;
    const char* last;
    bool root;
};

class HostPathWin32Test : public ::testing::TestWithParam<TPathCase> {};

TEST_P(HostPathWin32Test, FolderNameAndRoot)
{
    const TPathCase& c = GetParam();
    const THostPath path(c.path);
    EXPECT_EQ(path.Folder().Text(), c.folder);
    EXPECT_EQ(path.Name(), c.last);
    EXPECT_EQ(path.IsRoot(), c.root);
}

// The edges are in the root rows: a root is its own folder and has an empty last name, so climbing
// by Folder() comes to rest there. A share's root keeps its closing separator just as "C:\" does.
// Forward slashes split a path too and are handed back as they came, "C:/a/b" giving "C:/a". A
// bare name lies in ".".
INSTANTIATE_TEST_SUITE_P(
    Cases, HostPathWin32Test,
    ::testing::Values(TPathCase {.name = "File", .path = "C:\\a\\b.prj", .folder = "C:\\a", .last = "b.prj", .root = false},
                      TPathCase {.name = "InRoot", .path = "C:\\a", .folder = "C:\\", .last = "a", .root = false},
                      TPathCase {.name = "DriveRoot", .path = "C:\\", .folder = "C:\\", .last = "", .root = true},
                      TPathCase {.name = "Slashes", .path = "C:/a/b", .folder = "C:/a", .last = "b", .root = false},
                      TPathCase {.name = "Share", .path = "\\\\srv\\share\\x", .folder = "\\\\srv\\share\\", .last = "x",
                                 .root = false},
                      TPathCase {.name = "ShareRoot", .path = "\\\\srv\\share\\", .folder = "\\\\srv\\share\\", .last = "",
                                 .root = true},
                      TPathCase {.name = "BareName", .path = "a.prj", .folder = ".", .last = "a.prj", .root = false}),
    [](const auto& row) { return std::string(row.param.name); });

// "C:\" already ends in a separator, so joining "a" must not give "C:\\a" with two of them.
TEST(HostPathWin32, JoinAddsOneSeparator)
{
    EXPECT_EQ(THostPath("C:\\").Join("a").Text(), "C:\\a");
    EXPECT_EQ(THostPath("C:\\a").Join("b").Text(), "C:\\a\\b");
}

// Both directions give nullopt for text they cannot carry over whole; no replacement character is
// put in.
TEST(HostTextWin32, ShiftJisByCodePage932)
{
    // ソ: its second byte is the code of "\".
    EXPECT_EQ(hostfile::Cp932ToUtf8("\x83\x5C.prj"), std::optional<std::string>("\xE3\x82\xBD.prj"));
    EXPECT_EQ(hostfile::Utf8ToCp932("\xE3\x82\xBD.prj"), std::optional<std::string>("\x83\x5C.prj"));
    EXPECT_EQ(hostfile::Cp932ToUtf8("\x81"), std::nullopt);                 // a lead byte alone
    EXPECT_EQ(hostfile::Utf8ToCp932("\xC3\xA9"), std::nullopt);            // é has no Shift-JIS form
    EXPECT_EQ(hostfile::Utf8ToCp932("\xFF"), std::nullopt);                // not UTF-8
}

// A replace takes two steps: PrepareReplace looks at the target and may refuse it, then
// ReplaceWith puts the new content in its place.
TEST(HostFileWin32, WriteReadAndReplaceKeepAttributes)
{
    TTempFolder temp;
    const THostPath file = temp / "a.prj";
    auto target = hostfile::PrepareReplace(file);
    ASSERT_TRUE(target) << target.Error().code;
    EXPECT_FALSE(target->exists);
    // The pieces are written one after another with nothing added between them.
    ASSERT_TRUE(hostfile::ReplaceWith(*target, {"[Lists]\r\n", "a=1\r\n"}));
    EXPECT_EQ(ReadWinFile(file), "[Lists]\r\na=1\r\n");

    ::SetFileAttributesW(std::filesystem::u8path(file.Text()).c_str(), FILE_ATTRIBUTE_HIDDEN);
    // Prepared anew, because the first target was taken when there was no file; this one sees the
    // file that the first replace made.
    target = hostfile::PrepareReplace(file);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->exists);
    ASSERT_TRUE(hostfile::ReplaceWith(*target, {"new"}));
    EXPECT_EQ(ReadWinFile(file), "new");
    // The hidden attribute was set on the old file, so it must have been carried over to the new
    // one.
    EXPECT_NE(::GetFileAttributesW(std::filesystem::u8path(file.Text()).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

    auto whole = hostfile::ReadWholeFile(file, 100);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->bytes, "new");
    EXPECT_EQ(whole->status.kind, hostfile::TFileKind::File);
    // The limit refuses and does not cut: three bytes against a limit of 2 give EFBIG, not "ne".
    const auto small = hostfile::ReadWholeFile(file, 2);
    ASSERT_FALSE(small);
    EXPECT_EQ(small.Error().code, EFBIG);
    // Nothing left beside it.
    EXPECT_EQ(hostfile::ListFolder(temp.Path())->size(), 1u);
}

// Each refusal comes from PrepareReplace or the read itself, before a byte is written, with an
// errno value that tells the cases apart.
TEST(HostFileWin32, RefusalsLeaveTheFile)
{
    TTempFolder temp;
    const THostPath file = temp / "ro.prj";
    WriteWinFile(file, "old");
    ::SetFileAttributesW(std::filesystem::u8path(file.Text()).c_str(), FILE_ATTRIBUTE_READONLY);
    const auto readOnly = hostfile::PrepareReplace(file);
    ASSERT_FALSE(readOnly);
    EXPECT_EQ(readOnly.Error().code, EACCES);

    const auto folder = hostfile::PrepareReplace(temp.Path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.Error().code, EISDIR);
    // A missing parent folder is an error here and is not made on the way; MakeFolders is the call
    // for that.
    const auto missingFolder = hostfile::PrepareReplace(temp / "no\\a.prj");
    ASSERT_FALSE(missingFolder);
    EXPECT_EQ(missingFolder.Error().code, ENOENT);
    EXPECT_EQ(hostfile::ReadWholeFile(temp.Path(), 10).Error().code, EISDIR);
    EXPECT_EQ(ReadWinFile(file), "old");
}

TEST(HostFileWin32, AFailedWriteLeavesTheOldFileAndNothingBeside)
{
    TTempFolder temp;
    const THostPath file = temp / "a.prj";
    WriteWinFile(file, "old");
    // The function is asked about each host call and answers with the error to fail it with, or 0
    // to let it through. Here only the rename fails, so the replace breaks off at the step that
    // would put the new file in place. The fault holds until the end of the test.
    const hostfile_testing::TScopedFaults faults([](hostfile::sys::TCall call, const char*) {
        return call == hostfile::sys::TCall::Rename ? ENOSPC : 0;
    });
    auto target = hostfile::PrepareReplace(file);
    ASSERT_TRUE(target);
    const auto written = hostfile::ReplaceWith(*target, {"new"});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.Error().code, ENOSPC);
    EXPECT_EQ(ReadWinFile(file), "old");
    // The one entry is a.prj itself: the failed replace has taken away what it wrote beside it.
    EXPECT_EQ(hostfile::ListFolder(temp.Path())->size(), 1u);
}

TEST(HostFileWin32, LongPathsBeyondTheClassicLimit)
{
    TTempFolder temp;
    THostPath deep = temp.Path();
    // Six names of 60 letters, each with its separator, add 366 characters to the temporary
    // folder's path, well over the 260 of MAX_PATH.
    for (int i = 0; i < 6; ++i)
        deep = deep.Join(std::string(60, static_cast<char>('a' + i)));
    ASSERT_GT(deep.Text().size(), 300u);
    ASSERT_TRUE(hostfile::MakeFolders(deep));
    const THostPath file = deep.Join("\xE6\x97\xA5\xE6\xAC\xA1.prj");   // 日次.prj
    auto target = hostfile::PrepareReplace(file);
    ASSERT_TRUE(target) << target.Error().code;
    ASSERT_TRUE(hostfile::ReplaceWith(*target, {"x"}));
    EXPECT_EQ(hostfile::ReadWholeFile(file, 10)->bytes, "x");
    ASSERT_TRUE(hostfile::CopyHostFile(file, deep.Join("b.prj"), false));
    EXPECT_EQ(hostfile::ListFolder(deep)->size(), 2u);
    // Taken away by the host layer, from the topmost of the six folders down. TTempFolder's
    // destructor goes through the C++ library and passes over errors, so it would not tell if the
    // deep tree stayed.
    EXPECT_TRUE(hostfile::RemoveTree(temp.Path().Join(std::string(60, 'a'))));
}

TEST(HostCopyWin32, CopiesBytesTimeAndReadOnly)
{
    TTempFolder temp;
    const THostPath source = temp / "a.tbl";
    // 3 MiB and 17 bytes: the odd length leaves a short remainder after any piece size that is a
    // power of two above 16.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    // As 7 is odd, the bytes run through all 256 values before they repeat, so a lost or doubled
    // byte shifts the pattern and shows in the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    WriteWinFile(source, bytes);
    ::SetFileAttributesW(std::filesystem::u8path(source.Text()).c_str(), FILE_ATTRIBUTE_READONLY);
    const THostPath target = temp / "b.tbl";
    ASSERT_TRUE(hostfile::CopyHostFile(source, target, false));
    EXPECT_EQ(ReadWinFile(target), bytes);
    const auto from = hostfile::StatusOf(source);
    const auto to = hostfile::StatusOf(target);
    // Windows keeps file times in steps of 100 ns, so they are compared in that unit.
    EXPECT_EQ(to->identity.modifiedNs / 100, from->identity.modifiedNs / 100);
    // The read-only attribute is reported as a mode without write bits.
    EXPECT_EQ(to->mode, 0444u);
    // The copy must be a file of its own, not a second name for the source.
    EXPECT_FALSE(to->identity.SameFile(from->identity));

    // An existing target is not replaced unless asked.
    WriteWinFile(temp / "c.tbl", "keep");
    const auto kept = hostfile::CopyHostFile(source, temp / "c.tbl", false);
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.Error().code, EEXIST);
    EXPECT_EQ(ReadWinFile(temp / "c.tbl"), "keep");
    ASSERT_TRUE(hostfile::CopyHostFile(source, temp / "c.tbl", true));
    EXPECT_EQ(ReadWinFile(temp / "c.tbl"), bytes);
    EXPECT_EQ(hostfile::ListFolder(temp.Path())->size(), 3u);
}

TEST(HostCopyWin32, ASourceChangedWhileCopiedFailsTheCopy)
{
    TTempFolder temp;
    const THostPath source = temp / "a.log";
    WriteWinFile(source, std::string(512 * 1024, 'x'));
    // Called for the pieces of the copy with their offset. At the first one, offset 0, four bytes
    // are appended to the source; the stream closes at the end of the block, so they are in the
    // file before the copy goes on.
    const hostfile_testing::TScopedPieceHook hook([&](hostfile::TNativeHandle, const std::string&, std::int64_t offset,
                                                      std::size_t) {
        if (offset == 0) {
            std::ofstream out(std::filesystem::u8path(source.Text()), std::ios::binary | std::ios::app);
            out << "more";
        }
    });
    const auto copied = hostfile::CopyHostFile(source, temp / "b.log", false);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.Error().code, hostfile::kCopyMismatch);
    EXPECT_FALSE(WinExists(temp / "b.log"));
    // Only the source is left: neither the target nor a partial file stays behind.
    EXPECT_EQ(hostfile::ListFolder(temp.Path())->size(), 1u);
}

TEST(HostLockWin32, LocksExcludeEachOtherButNotTheWork)
{
    TTempFolder temp;
    using TMode = hostfile::TFolderLock::TMode;
    {
        // Held until the end of this block; the shared locks further down can be had only because
        // it is released there.
        auto held = hostfile::TFolderLock::Try(temp.Path(), TMode::Exclusive);
        ASSERT_TRUE(held) << held.Error().code;
        // The second try comes from the same process, so the lock excludes by holder, not by
        // process. It also returns at once with EWOULDBLOCK instead of waiting.
        EXPECT_EQ(hostfile::TFolderLock::Try(temp.Path(), TMode::Exclusive).Error().code, EWOULDBLOCK);
        EXPECT_EQ(hostfile::TFolderLock::Try(temp.Path(), TMode::Shared).Error().code, EWOULDBLOCK);
        // The run inside the folder goes on as ever.
        auto target = hostfile::PrepareReplace(temp / "a.prj");
        ASSERT_TRUE(target);
        EXPECT_TRUE(hostfile::ReplaceWith(*target, {"x"}));
        EXPECT_TRUE(hostfile::ListFolder(temp.Path()));
        EXPECT_TRUE(hostfile::MayCreateIn(temp.Path()));
        EXPECT_TRUE(hostfile::StatusOf(temp.Path()));
    }
    auto first = hostfile::TFolderLock::Try(temp.Path(), TMode::Shared);
    auto second = hostfile::TFolderLock::Try(temp.Path(), TMode::Shared);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    // Two shared holders get along, but an exclusive lock must wait until both are gone.
    EXPECT_EQ(hostfile::TFolderLock::Try(temp.Path(), TMode::Exclusive).Error().code, EWOULDBLOCK);
}

TEST(HostStatusWin32, LooksAtWhatIsThere)
{
    TTempFolder temp;
    WriteWinFile(temp / "a.prj", "12345");
    EXPECT_EQ(*hostfile::KindAt(temp / "a.prj"), hostfile::TEntryKind::File);
    EXPECT_EQ(*hostfile::KindAt(temp.Path()), hostfile::TEntryKind::Folder);
    EXPECT_EQ(*hostfile::KindAt(temp / "none"), hostfile::TEntryKind::Missing);
    // A missing parent counts as Missing too and is not reported as an error.
    EXPECT_EQ(*hostfile::KindAt(temp / "none\\deeper"), hostfile::TEntryKind::Missing);
    EXPECT_EQ(*hostfile::ReadableFileSize(temp / "a.prj"), 5u);
    // Climbs from z over y and x, none of which exist, to the first folder that does.
    EXPECT_EQ(hostfile::NearestFolder(temp / "x\\y\\z")->Text(), temp.Path().Text());
    // The climb stops at a.prj, which exists but is a file, so nothing could be made below it.
    EXPECT_EQ(hostfile::NearestFolder(temp / "a.prj\\y").Error().code, ENOTDIR);
    EXPECT_TRUE(hostfile::MayCreateIn(temp.Path()));
    const auto space = hostfile::SpaceAt(temp.Path());
    ASSERT_TRUE(space);
    EXPECT_GT(space->available, 0u);
    // Both calls must name the volume by the same number, or a file could not be matched with the
    // space it draws on.
    EXPECT_EQ(space->fileSystem, hostfile::StatusOf(temp / "a.prj")->identity.volume);
    const auto real = hostfile::RealPath(temp / "a.prj");
    ASSERT_TRUE(real);
    EXPECT_EQ(real->Name(), "a.prj");
    const auto now = hostfile::FileClockNowNs();
    // The file clock and the files' times must share one epoch and unit. The file was written
    // moments ago, so a minute is ample, while a wrong epoch would be off by far more.
    EXPECT_LE(std::llabs(now - hostfile::StatusOf(temp / "a.prj")->identity.modifiedNs), 60'000'000'000LL);
}

// A link that the profile's user made must not lead an administrator out of
// the profile: it is refused for reading, writing, copying and the trash.
TEST(HostLinksWin32, AReparsePointInsideAProfileIsRefused)
{
    TTempFolder temp;   // the temporary folder lies in the user's profile
    // The refusals below apply inside a user's profile, so without a known profile they would have
    // nothing to go by.
    ASSERT_FALSE(hostfile::win32::UserProfiles()->empty());
    TTempFolder elsewhere;
    WriteWinFile(elsewhere / "victim.prj", "precious");
    const auto link = std::filesystem::u8path((temp / "Pelmor").Text());
    if (!::CreateSymbolicLinkW(link.c_str(), std::filesystem::u8path(elsewhere.Path().Text()).c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "this system makes no symbolic links here";
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    // A call that succeeded is not enough: without a reparse point at the link there is nothing
    // for the host layer to refuse, and the test is skipped.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        ::RemoveDirectoryW(link.c_str());
        GTEST_SKIP() << "this system's symbolic links are no reparse points (Wine 8)";
    }
    const THostPath through = temp / "Pelmor\\victim.prj";
    EXPECT_EQ(hostfile::ReadWholeFile(through, 100).Error().code, ELOOP);
    EXPECT_EQ(hostfile::PrepareReplace(through).Error().code, ELOOP);
    // The link is refused on the way to the file, so it makes no difference that new.prj does not
    // exist.
    EXPECT_EQ(hostfile::PrepareReplace(temp / "Pelmor\\new.prj").Error().code, ELOOP);
    EXPECT_EQ(hostfile::MakeFolders(temp / "Pelmor\\sub").Error().code, ELOOP);
    EXPECT_EQ(hostfile::CopyHostFile(through, temp / "copy.prj", false).Error().code, ELOOP);
    // The status is that of the link itself, not of the folder it leads to.
    EXPECT_EQ(hostfile::StatusOf(temp / "Pelmor")->kind, hostfile::TFileKind::Link);
    trash::TTrashBatch batch;
    EXPECT_EQ(batch.Prepare(through).Error().code, ELOOP);
    EXPECT_EQ(ReadWinFile(elsewhere / "victim.prj"), "precious");
    ::RemoveDirectoryW(link.c_str());
}

TEST(HostTrashWin32, TheRecycleBinTakesTheFile)
{
    TTempFolder temp;
    WriteWinFile(temp / "a.prj", "x");
    WriteWinFile(temp / "b.prj", "y");
    trash::TTrashBatch batch;
    const auto a = batch.Prepare(temp / "a.prj");
    ASSERT_TRUE(a) << a.Error().code;
    const auto b = batch.Prepare(temp / "b.prj");
    ASSERT_TRUE(b);
    // The records of the whole batch are flushed before the first file moves.
    ASSERT_TRUE(batch.FlushRecords());
    // One put in the prepared one's place stays.
    ASSERT_TRUE(::MoveFileW(std::filesystem::u8path((temp / "b.prj").Text()).c_str(),
                            std::filesystem::u8path((temp / "b.old").Text()).c_str()));
    WriteWinFile(temp / "b.prj", "other");
    EXPECT_TRUE(batch.Move(*a));
    // Move compares the file with what Prepare saw. b.prj has the same name but is another file by
    // now, so it is refused and left alone, while a.prj goes through.
    EXPECT_EQ(batch.Move(*b).Error().code, hostfile::kCopyMismatch);
    EXPECT_TRUE(batch.FlushMoves());
    EXPECT_FALSE(WinExists(temp / "a.prj"));
    EXPECT_EQ(ReadWinFile(temp / "b.prj"), "other");
}

TEST(HostShellWin32, TheUsersFolders)
{
    const auto appData = hostfile::win32::RoamingAppDataFolder();
    ASSERT_TRUE(appData);
    EXPECT_EQ(appData->Name(), "Roaming");
    const auto profiles = hostfile::win32::UserProfiles();
    ASSERT_TRUE(profiles);
    bool mine = false;
    for (const auto& profile : *profiles) {
        EXPECT_NE(profile.name, "Public");
        // The closing separator keeps a profile "C:\Users\ann" from matching a path under
        // "C:\Users\anna". The comparison below ignores letter case.
        const std::string folder = profile.folder.Text() + "\\";
        mine = mine || (appData->Text().size() > folder.size()
                        && ::CompareStringOrdinal(std::filesystem::u8path(appData->Text()).c_str(),
                                                  static_cast<int>(folder.size()),
                                                  std::filesystem::u8path(folder).c_str(),
                                                  static_cast<int>(folder.size()), TRUE)
                               == CSTR_EQUAL);
    }
    EXPECT_TRUE(mine);
}

} // namespace
