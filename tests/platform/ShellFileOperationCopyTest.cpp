/*
 * Runs FO_COPY through the fixture on Windows paths and compares the outcome with the files on the
 * host and with the dialogs recorded on the way. A test puts its files in place, queues the
 * answers the copy may ask for in the shared dialogs object, runs Copy or Run, then checks the
 * abort flag, the contents and any temporary files left behind. The answers have to be queued
 * before the call, because the questions are asked during it. Parameterised tables cover the flag
 * and answer combinations, and a hook called for each copied piece lets some tests disturb a copy
 * halfway.
 */
#include "ShellFileOperationFixture.h"

#include "host/HostCopy.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Pairs the n-th source with the n-th target, shows no progress and skips folder sources. It holds
// neither FOF_NOCONFIRMATION nor FOF_NOCONFIRMMKDIR, so a test that meets an existing target or a
// missing folder has to add the flag or queue an answer.
constexpr FILEOP_FLAGS kMigrationFlags = FOF_MULTIDESTFILES | FOF_SILENT | FOF_ALLOWUNDO | FOF_FILESONLY;

// The failed EXPECT does not end the test: the caller then goes on with an all-zero struct, and
// its own comparisons fail as well.
struct stat StatOf(const std::string& host)
{
    struct stat st {};
    EXPECT_EQ(::stat(host.c_str(), &st), 0) << host;
    return st;
}

using ShellCopyTest = ShellFileOperationFixture;
using hostfile_testing::TScopedPieceHook;

// A content larger than one piece of the copy, and not a repeating one.
std::string Varied(std::size_t size, unsigned seed)
{
    // The state depends on the seed and not on the size, so equal arguments give equal bytes, and
    // a longer content starts with the shorter one of the same seed.
    std::string s(size, '\0');
    // The arithmetic is unsigned, so it wraps on overflow instead of being undefined.
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat quickly: the
        // lowest byte alone would come round again after 256 characters.
        c = static_cast<char>(x >> 24);
    }
    return s;
}

} // namespace

TEST_F(ShellCopyTest, CopiesEachFileWithItsTimeAndPermissionBits)
{
    // 307207 bytes make two full pieces of 128 KiB and a last one of 45063, so both the piece loop
    // and an uneven end are exercised.
    const std::string big = Varied(300 * 1024 + 7, 1);
    Put("C:\\Pelmor\\a.prj", "[Project]\r\n");
    Put("C:\\Pelmor\\a.tbl", big);
    Put("C:\\Pelmor\\empty.log", "");
    // The first entry is the access time, left alone by UTIME_OMIT, and the second the
    // modification time. The nanoseconds would expose a copy that keeps whole seconds only.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {981173106, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Host("C:\\Pelmor\\a.tbl").c_str(), times, 0), 0);
    // 0640 is not what a new file gets by default under the common umask of 022 (0644), nor the
    // 0600 of mkstemp, so the check below needs the bits to be really carried over. The chmod
    // leaves the modification time set above as it is.
    ASSERT_EQ(::chmod(Host("C:\\Pelmor\\a.tbl").c_str(), 0640), 0);
    MakeHostDirs(Host("C:\\Target"));

    const auto outcome = Copy({"C:\\Pelmor\\a.prj", "C:\\Pelmor\\a.tbl", "C:\\Pelmor\\empty.log"},
                              {"C:\\Target\\a.prj", "C:\\Target\\a.tbl", "C:\\Target\\empty.log"}, kMigrationFlags);

    EXPECT_EQ(outcome.returned, 0);
    EXPECT_EQ(outcome.aborted, 0);
    EXPECT_EQ(Content("C:\\Target\\a.prj"), "[Project]\r\n");
    EXPECT_EQ(Content("C:\\Target\\a.tbl"), big);
    EXPECT_TRUE(Exists("C:\\Target\\empty.log"));
    EXPECT_EQ(Content("C:\\Target\\empty.log"), "");
    const struct stat copied = StatOf(Host("C:\\Target\\a.tbl"));
    EXPECT_EQ(copied.st_mtim.tv_sec, 981173106);
    EXPECT_EQ(copied.st_mtim.tv_nsec, 123456789);
    // The mask drops the file type, which st_mode holds above the permission bits.
    EXPECT_EQ(copied.st_mode & 07777, 0640u);
    EXPECT_EQ(Content("C:\\Pelmor\\a.tbl"), big);
    EXPECT_TRUE(TempFilesIn(Host("C:\\Target")).empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

// Windows paths in Shift-JIS, with a second byte of 0x5C ("表") that must
// not be taken for a delimiter, and names matched without regard to case.
TEST_F(ShellCopyTest, FollowsWindowsPathsToTheirFiles)
{
    Put("C:\\データ\\表.prj", "sjis");
    Put("C:\\Data\\Mixed.PRJ", "case");
    Put("C:\\移行先\\Old.PRJ", "old");

    // The second and third sources are one file in two spellings. The third target exists as
    // Old.PRJ, hence FOF_NOCONFIRMATION to replace it without a question.
    const auto outcome = Copy({"C:\\データ\\表.prj", "c:\\DATA\\mixed.prj", "C:\\Data\\Mixed.PRJ"},
                              {"C:\\移行先\\表.prj", "C:\\移行先\\mixed.prj", "c:\\移行先\\old.prj"},
                              kMigrationFlags | FOF_NOCONFIRMATION);

    EXPECT_EQ(outcome.aborted, 0);
    EXPECT_EQ(Content("C:\\移行先\\表.prj"), "sjis");
    EXPECT_EQ(Content("C:\\移行先\\mixed.prj"), "case");
    // An existing file is the target whatever the case of its name.
    EXPECT_EQ(Content("C:\\移行先\\Old.PRJ"), "case");
    // The three are 表.prj, mixed.prj and Old.PRJ. A fourth entry would mean that old.prj had been
    // made beside Old.PRJ, which a case-sensitive host allows.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host("C:\\移行先")),
                            std::filesystem::directory_iterator()),
              3);
}

// A folder made for one target is the folder of the next, however its name
// is spelled there.
TEST_F(ShellCopyTest, NewFolderTakesTargetsSpelledInAnotherCase)
{
    Put("C:\\P\\a.prj", "a");
    Put("C:\\P\\b.prj", "b");

    const auto outcome = Copy({"C:\\P\\a.prj", "C:\\P\\b.prj"}, {"C:\\New\\a.prj", "C:\\NEW\\b.prj"},
                              kMigrationFlags | FOF_NOCONFIRMMKDIR);

    EXPECT_EQ(outcome.aborted, 0);
    EXPECT_EQ(Content("C:\\New\\a.prj"), "a");
    EXPECT_EQ(Content("C:\\New\\b.prj"), "b");
    // On a case-sensitive host a second folder could appear beside New, with b.prj in it, so its
    // absence is checked as well as the contents.
    EXPECT_FALSE(Exists("C:\\NEW"));
}

// Without FOF_MULTIDESTFILES the To list names one destination: a folder
// that takes every source under its own name, or the new name of a single
// source.
TEST_F(ShellCopyTest, WithoutMultiDestFilesToIsOneDestination)
{
    Put("C:\\P\\a.prj", "a");
    Put("C:\\P\\b.prj", "b");
    MakeHostDirs(Host("C:\\Existing"));

    // kMigrationFlags cannot be used in this test, since it contains FOF_MULTIDESTFILES. Here the
    // destination does not exist and there is one source, so it is taken as the new file name.
    EXPECT_EQ(Copy({"C:\\P\\a.prj"}, {"C:\\P\\renamed.prj"}, FOF_SILENT).aborted, 0);
    EXPECT_EQ(Content("C:\\P\\renamed.prj"), "a");

    // The same kind of call, but the destination is now a folder, so the file goes into it under
    // its own name.
    EXPECT_EQ(Copy({"C:\\P\\a.prj"}, {"C:\\Existing"}, FOF_SILENT).aborted, 0);
    EXPECT_EQ(Content("C:\\Existing\\a.prj"), "a");

    // With two sources a missing destination can only be a folder. It is created, and
    // FOF_NOCONFIRMMKDIR keeps the question about it away.
    EXPECT_EQ(Copy({"C:\\P\\a.prj", "C:\\P\\b.prj"}, {"C:\\New"}, FOF_SILENT | FOF_NOCONFIRMMKDIR).aborted, 0);
    EXPECT_EQ(Content("C:\\New\\a.prj"), "a");
    EXPECT_EQ(Content("C:\\New\\b.prj"), "b");
}

// ---------------------------------------------------------------------------
// A missing target folder

struct TMakeDirCase {
    // Becomes the last part of the test's name, so it must be unique in its table and made of
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the case by name in its
    // messages, where it would otherwise dump the raw bytes of the struct.
    friend void PrintTo(const TMakeDirCase& c, std::ostream* os) { *os << c.name; }
    // Added to kMigrationFlags by the test, so 0 means the plain set.
    FILEOP_FLAGS flags;
    // Queued before the copy, one for each question expected.
    std::deque<bool> answers;
    std::size_t questions;
    bool created;
};

// The fixture is already a GoogleTest fixture, so just the parameter interface is added; deriving
// from TestWithParam would bring in a second Test base.
class ShellCopyMakeDirTest : public ShellCopyTest, public ::testing::WithParamInterface<TMakeDirCase> {};

// Both New and Deep are missing, and two files go into Deep. The copy has to settle both levels
// with a single answer.
TEST_P(ShellCopyMakeDirTest, CreatesTheFolderAskingFirstUnlessTold)
{
    const auto& c = GetParam();
    Put("C:\\P\\a.prj", "a");
    Put("C:\\P\\a.upd", "u");
    dialogs.makeDirAnswers = c.answers;

    const auto outcome = Copy({"C:\\P\\a.prj", "C:\\P\\a.upd"}, {"C:\\New\\Deep\\a.prj", "C:\\New\\Deep\\a.upd"},
                              kMigrationFlags | c.flags);

    // One question for the folder, however many files go into it.
    ASSERT_EQ(dialogs.makeDirQuestions.size(), c.questions);
    // The cases without a question have nothing recorded, and index 0 of an empty container would
    // be undefined. The ASSERT before it guarantees an entry when one is expected.
    if (c.questions) {
        // The question names the full target folder, not the first missing level C:\New.
        EXPECT_EQ(dialogs.makeDirQuestions[0], "C:\\New\\Deep");
    }
    EXPECT_EQ(Exists("C:\\New\\Deep\\a.prj"), c.created);
    EXPECT_EQ(Exists("C:\\New\\Deep\\a.upd"), c.created);
    // The abort flag is an integer that may hold any non-zero value, so it is reduced to a bool
    // before it is compared.
    EXPECT_EQ(outcome.aborted != 0, !c.created);
    if (!c.created) {
        EXPECT_FALSE(Exists("C:\\New")) << "nothing is made after a No";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellCopyMakeDirTest,
                         ::testing::Values(TMakeDirCase{"NoConfirmMkdir", FOF_NOCONFIRMMKDIR, {}, 0, true},
                                           TMakeDirCase{"AskedYes", 0, {true}, 1, true},
                                           TMakeDirCase{"AskedNo", 0, {false}, 1, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// An existing target

struct TReplaceCase {
    const char* name;
    friend void PrintTo(const TReplaceCase& c, std::ostream* os) { *os << c.name; }
    FILEOP_FLAGS flags;
    // One for each question, in the order of the source list. YesToAll and Cancel settle the files
    // after them too, so their cases hold a single answer for two files.
    std::deque<TReplaceAnswer> answers;
    std::size_t questions;
    // The expected content of C:\T\a.prj after the copy; finalB is the same for b.prj. "old" means
    // untouched and "new" replaced.
    const char* finalA;
    const char* finalB;
    // Also true when one file was declined and the other copied, so it does not say that nothing
    // was written.
    bool aborted;
};

class ShellCopyReplaceTest : public ShellCopyTest, public ::testing::WithParamInterface<TReplaceCase> {};

TEST_P(ShellCopyReplaceTest, ReplacesOnlyWhatTheUserAgreedTo)
{
    const auto& c = GetParam();
    Put("C:\\P\\a.prj", "new a");
    Put("C:\\P\\b.prj", "new b");
    Put("C:\\T\\a.prj", "old a");
    Put("C:\\T\\b.prj", "old b");
    dialogs.replaceAnswers = c.answers;

    const auto outcome =
        Copy({"C:\\P\\a.prj", "C:\\P\\b.prj"}, {"C:\\T\\a.prj", "C:\\T\\b.prj"}, kMigrationFlags | c.flags);

    ASSERT_EQ(dialogs.replaceQuestions.size(), c.questions);
    if (c.questions) {
        // The pairs are worked through in list order, so the first question is about a.prj. It
        // carries the full paths of both files.
        EXPECT_EQ(dialogs.replaceQuestions[0].target, "C:\\T\\a.prj");
        EXPECT_EQ(dialogs.replaceQuestions[0].source, "C:\\P\\a.prj");
    }
    EXPECT_EQ(Content("C:\\T\\a.prj"), c.finalA);
    EXPECT_EQ(Content("C:\\T\\b.prj"), c.finalB);
    EXPECT_EQ(outcome.aborted != 0, c.aborted);
    // Holds for every answer in the table, so a declined or cancelled file must not leave its
    // temporary copy behind either.
    EXPECT_TRUE(TempFilesIn(Host("C:\\T")).empty());
}

// In NoSkipsThatFileOnly the No keeps "old a", the question for b.prj still comes and its Yes
// gives "new b", yet the operation reports an abort. In CancelStops the first answer ends
// everything, so b.prj is neither asked about nor replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellCopyReplaceTest,
    ::testing::Values(
        TReplaceCase{"YesYes", 0, {TReplaceAnswer::Yes, TReplaceAnswer::Yes}, 2, "new a", "new b", false},
        TReplaceCase{"YesToAll", 0, {TReplaceAnswer::YesToAll}, 1, "new a", "new b", false},
        TReplaceCase{"NoSkipsThatFileOnly", 0, {TReplaceAnswer::No, TReplaceAnswer::Yes}, 2, "old a", "new b", true},
        TReplaceCase{"CancelStops", 0, {TReplaceAnswer::Cancel}, 1, "old a", "old b", true},
        TReplaceCase{"NoConfirmation", FOF_NOCONFIRMATION, {}, 0, "new a", "new b", false}),
    [](const auto& test) { return std::string(test.param.name); });

// The number goes before the extension, or at the end of a name without one. For a.prj the name is
// taken, "a (2).prj" is taken by "A (2).PRJ", and so the copy becomes "a (3).prj". No question is
// asked although FOF_NOCONFIRMATION is not given.
TEST_F(ShellCopyTest, RenameOnCollisionTakesTheFirstFreeName)
{
    Put("C:\\P\\a.prj", "new a");
    Put("C:\\P\\readme", "new readme");
    Put("C:\\T\\a.prj", "old a");
    Put("C:\\T\\A (2).PRJ", "old a2");   // taken, whatever its case
    Put("C:\\T\\readme", "old readme");

    const auto outcome = Copy({"C:\\P\\a.prj", "C:\\P\\readme"}, {"C:\\T\\a.prj", "C:\\T\\readme"},
                              kMigrationFlags | FOF_RENAMEONCOLLISION);

    EXPECT_EQ(outcome.aborted, 0);
    EXPECT_TRUE(dialogs.replaceQuestions.empty());
    EXPECT_EQ(Content("C:\\T\\a.prj"), "old a");
    EXPECT_EQ(Content("C:\\T\\A (2).PRJ"), "old a2");
    EXPECT_EQ(Content("C:\\T\\a (3).prj"), "new a");
    EXPECT_EQ(Content("C:\\T\\readme"), "old readme");
    EXPECT_EQ(Content("C:\\T\\readme (2)"), "new readme");
}

// A file is never copied onto itself, however its names are spelled:
// truncating the target first would lose the source.
TEST_F(ShellCopyTest, NeverCopiesAFileOntoItself)
{
    Put("C:\\P\\a.prj", "precious");
    // A hard link is the same file under an unrelated name, so comparing paths, even without
    // regard to case, would not reveal it.
    ASSERT_EQ(::link(Host("C:\\P\\a.prj").c_str(), Host("C:\\P\\hard.prj").c_str()), 0);
    // One answer for the error box of each of the two refused copies below.
    dialogs.messageAnswers = {IDOK, IDOK};

    // FOF_NOCONFIRMATION takes the replace question out of the way, so the refusal cannot come
    // from an unanswered question.
    auto outcome = Copy({"C:\\P\\a.prj"}, {"c:\\p\\A.PRJ"}, kMigrationFlags | FOF_NOCONFIRMATION);
    EXPECT_NE(outcome.aborted, 0);
    outcome = Copy({"C:\\P\\a.prj"}, {"C:\\P\\hard.prj"}, kMigrationFlags | FOF_NOCONFIRMATION);
    EXPECT_NE(outcome.aborted, 0);

    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(Content("C:\\P\\a.prj"), "precious");
    EXPECT_TRUE(TempFilesIn(Host("C:\\P")).empty());

    // Under FOF_RENAMEONCOLLISION the copy gets a name of its own.
    outcome = Copy({"C:\\P\\a.prj"}, {"C:\\P\\a.prj"}, kMigrationFlags | FOF_RENAMEONCOLLISION);
    EXPECT_EQ(outcome.aborted, 0);
    EXPECT_EQ(Content("C:\\P\\a (2).prj"), "precious");
}

// ---------------------------------------------------------------------------
// Nothing is done when any entry cannot be done from the start

struct TNothingDoneCase {
    const char* name;
    friend void PrintTo(const TNothingDoneCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> from;
    std::vector<std::string> to;
    // The complete set handed to Copy, not an addition to kMigrationFlags as in the tables above.
    FILEOP_FLAGS flags;
};

class ShellCopyNothingDoneTest : public ShellCopyTest, public ::testing::WithParamInterface<TNothingDoneCase> {};

TEST_P(ShellCopyNothingDoneTest, ReportsAnAbortAndWritesNothing)
{
    const auto& c = GetParam();
    Put("C:\\P\\a.prj", "a");
    Put("C:\\P\\b.prj", "b");
    MakeHostDirs(Host("C:\\P\\folder"));
    MakeHostDirs(Host("C:\\T"));
    // Under FOF_NOERRORUI the failure is reported by the return value and the abort flag alone, so
    // no answer is queued and no box may appear.
    const bool errorBox = (c.flags & FOF_NOERRORUI) == 0;
    if (errorBox)
        dialogs.messageAnswers = {IDOK};

    const auto outcome = Copy(c.from, c.to, c.flags);

    EXPECT_NE(outcome.returned, 0);
    EXPECT_NE(outcome.aborted, 0);
    // Shows that all entries are checked before the first one is copied: a copy that went pair by
    // pair would already have left a.prj here.
    EXPECT_TRUE(std::filesystem::is_empty(Host("C:\\T")));
    if (errorBox) {
        ExpectOneErrorBox();
    } else {
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// Where a single entry is bad it is the second, behind a pair that could be copied by itself.
// LaterSourceMissing and NoErrorUI use the same lists and differ in FOF_NOERRORUI, which decides
// whether the box is shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellCopyNothingDoneTest,
    ::testing::Values(
        TNothingDoneCase{"MoreSourcesThanTargets",
                         {"C:\\P\\a.prj", "C:\\P\\b.prj"},
                         {"C:\\T\\a.prj"},
                         kMigrationFlags},
        TNothingDoneCase{"MoreTargetsThanSources", {"C:\\P\\a.prj"}, {"C:\\T\\a.prj", "C:\\T\\b.prj"}, kMigrationFlags},
        TNothingDoneCase{"NoDestination", {"C:\\P\\a.prj"}, {}, FOF_SILENT},
        TNothingDoneCase{"SourceOnNoDrive",
                         {"C:\\P\\a.prj", "Q:\\P\\b.prj"},
                         {"C:\\T\\a.prj", "C:\\T\\b.prj"},
                         kMigrationFlags},
        TNothingDoneCase{"UncSource", {"C:\\P\\a.prj", "\\\\server\\share\\b.prj"}, {"C:\\T\\a.prj", "C:\\T\\b.prj"},
                         kMigrationFlags},
        TNothingDoneCase{"TargetOnNoDrive",
                         {"C:\\P\\a.prj", "C:\\P\\b.prj"},
                         {"C:\\T\\a.prj", "Q:\\T\\b.prj"},
                         kMigrationFlags},
        TNothingDoneCase{"LaterSourceMissing",
                         {"C:\\P\\a.prj", "C:\\P\\missing.prj"},
                         {"C:\\T\\a.prj", "C:\\T\\missing.prj"},
                         kMigrationFlags},
        TNothingDoneCase{"FolderWithoutFilesOnly",
                         {"C:\\P\\a.prj", "C:\\P\\folder"},
                         {"C:\\T\\a.prj", "C:\\T\\folder"},
                         FOF_MULTIDESTFILES | FOF_SILENT},
        TNothingDoneCase{"NoErrorUI",
                         {"C:\\P\\a.prj", "C:\\P\\missing.prj"},
                         {"C:\\T\\a.prj", "C:\\T\\missing.prj"},
                         kMigrationFlags | FOF_NOERRORUI}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ShellCopyTest, EmptyFromListSucceedsWithNothingToDo)
{
    EXPECT_EQ(Copy({}, {}, kMigrationFlags).aborted, 0);
    // Flags of 0 allow a progress window, so the check of progressTitles below means that none is
    // opened for an empty list. An empty To list is no error here, unlike in NoDestination, where
    // there is a source.
    EXPECT_EQ(Copy({}, {}, 0).aborted, 0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.progressTitles.empty());
}

TEST_F(ShellCopyTest, FilesOnlySkipsFolderSources)
{
    Put("C:\\P\\a.prj", "a");
    MakeHostDirs(Host("C:\\P\\folder"));
    MakeHostDirs(Host("C:\\T"));

    // The folder comes first, so skipping it must drop its target as well. If just the source were
    // dropped, a.prj would be paired with C:\T\folder.
    const auto outcome = Copy({"C:\\P\\folder", "C:\\P\\a.prj"}, {"C:\\T\\folder", "C:\\T\\a.prj"}, kMigrationFlags);

    EXPECT_EQ(outcome.aborted, 0);
    EXPECT_FALSE(Exists("C:\\T\\folder"));
    EXPECT_EQ(Content("C:\\T\\a.prj"), "a");
}

// ---------------------------------------------------------------------------
// Failures on the way: the old target stays whole and no temporary file is left

TEST_F(ShellCopyTest, ReadOnlyTargetFolderIsNotWritten)
{
    Put("C:\\P\\a.prj", "new a");
    Put("C:\\P\\b.prj", "new b");
    Put("C:\\T\\a.prj", "old a");
    // Without write permission on the folder no entry can be made or renamed in it, though its
    // files can still be read for the checks below. The kernel holds these bits against an
    // ordinary user, not normally against root.
    ASSERT_EQ(::chmod(Host("C:\\T").c_str(), 0555), 0);
    dialogs.messageAnswers = {IDOK};

    const auto outcome =
        Copy({"C:\\P\\a.prj", "C:\\P\\b.prj"}, {"C:\\T\\a.prj", "C:\\T\\b.prj"}, kMigrationFlags | FOF_NOCONFIRMATION);

    EXPECT_NE(outcome.aborted, 0);
    ExpectOneErrorBox();
    EXPECT_EQ(Content("C:\\T\\a.prj"), "old a");
    EXPECT_FALSE(Exists("C:\\T\\b.prj"));
    EXPECT_TRUE(TempFilesIn(Host("C:\\T")).empty());
}

// A file size limit stops the copy in the middle of a file, as a full disk would.
TEST_F(ShellCopyTest, FailureInTheMiddleOfAFileLeavesTheOldTargetWhole)
{
    const std::string big = Varied(1024 * 1024, 2);
    Put("C:\\P\\a.tbl", big);
    Put("C:\\P\\b.prj", "b");
    Put("C:\\T\\a.tbl", "old table");
    dialogs.messageAnswers = {IDOK};

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    // 300 KiB lets two pieces of 128 KiB through and ends inside the third. Just the soft limit is
    // lowered: an unprivileged process may raise that again up to the hard one, but could not
    // restore a lowered hard limit.
    limited.rlim_cur = 300 * 1024;
    // By default SIGXFSZ ends the process. Ignored, it leaves the write to fail with EFBIG, which
    // the copy can report. It must be ignored before the limit takes effect.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto outcome =
        Copy({"C:\\P\\a.tbl", "C:\\P\\b.prj"}, {"C:\\T\\a.tbl", "C:\\T\\b.prj"}, kMigrationFlags | FOF_NOCONFIRMATION);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit is lifted first, so the signal stays ignored for as long as it could be raised.
    // Both are restored before the checks, which may write output of their own.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(outcome.aborted, 0);
    ExpectOneErrorBox();
    EXPECT_EQ(Content("C:\\T\\a.tbl"), "old table");
    // The one byte of b.prj would fit under the limit, so its absence comes from the stop and not
    // from the limit.
    EXPECT_FALSE(Exists("C:\\T\\b.prj")) << "the operation stops at the failure";
    EXPECT_TRUE(TempFilesIn(Host("C:\\T")).empty());
}

// What a copy that goes wrong looks like without any call failing: the
// source written to while it is read, or a copy that comes out shorter.
struct TSpoiledCase {
    const char* name;
    friend void PrintTo(const TSpoiledCase& c, std::ostream* os) { *os << c.name; }
    // Counted from 1, as the hook raises its counter before comparing.
    int atPiece;   // of four: 128 KiB, 128 KiB, 128 KiB, 16 KiB
    // Called from inside the copy once a piece has been written. The offset is where that piece
    // starts in the file, so offset plus length is the size of the copy so far.
    std::function<void(int copyFd, const std::string& sourceHost, off_t offset, std::size_t length)> spoil;
};

class ShellCopySpoiledTest : public ShellCopyTest, public ::testing::WithParamInterface<TSpoiledCase> {};

// The spoiling happens while the copy runs and makes no call of it fail, so the damage has to be
// found by checking before the old target is replaced.
TEST_P(ShellCopySpoiledTest, ACopyThatCannotBeTrustedIsNotPutInPlace)
{
    Put("C:\\P\\a.tbl", Varied(400 * 1024, 3));
    Put("C:\\T\\a.tbl", "old table");
    dialogs.messageAnswers = {IDOK};
    int pieces = 0;
    // Resolved beforehand, because the spoiling functions write to the host file directly and not
    // through a Windows path.
    const std::string source = Host("C:\\P\\a.tbl");
    TScopedPieceHook hook([&](int fd, const std::string&, off_t offset, std::size_t length) {
        if (++pieces == GetParam().atPiece)
            GetParam().spoil(fd, source, offset, length);
    });

    const auto outcome = Copy({"C:\\P\\a.tbl"}, {"C:\\T\\a.tbl"}, kMigrationFlags | FOF_NOCONFIRMATION);

    EXPECT_NE(outcome.aborted, 0);
    ExpectOneErrorBox();
    EXPECT_EQ(Content("C:\\T\\a.tbl"), "old table");
    EXPECT_TRUE(TempFilesIn(Host("C:\\T")).empty());
}

// The two source cases strike at the second piece, with half of the file still to be read.
// CopyCutShort waits for the fourth and last, since a later piece could fill the gap again: 393216
// + 16384 - 1 leaves 409599 of 409600 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellCopySpoiledTest,
    ::testing::Values(TSpoiledCase{"SourceWrittenMeanwhile", 2,
                                   [](int, const std::string& source, off_t, std::size_t) {
                                       // Size and content end up as they were, so comparing those
                                       // alone would not show that the file had been written to.
                                       WriteHostFile(source, Varied(400 * 1024, 3));   // same bytes, rewritten
                                   }},
                      TSpoiledCase{"SourceGrewMeanwhile", 2,
                                   [](int, const std::string& source, off_t, std::size_t) {
                                       // The first 400 KiB are the same as before, so the copied
                                       // part matches the source and what gives the change away is
                                       // the file around it, not those bytes.
                                       WriteHostFile(source, Varied(500 * 1024, 3));
                                   }},
                      TSpoiledCase{"CopyCutShort", 4,
                                   [](int fd, const std::string&, off_t offset, std::size_t length) {
                                       // A copy that lost its end.
                                       ASSERT_EQ(::ftruncate(fd, offset + static_cast<off_t>(length) - 1), 0);
                                   }}),
    [](const auto& test) { return std::string(test.param.name); });

// Between two file systems the kernel cannot copy, and the bytes go
// through our own buffer: checked and timed just the same.
TEST_F(ShellCopyTest, CopiesBetweenFileSystems)
{
    struct stat shm {};
    struct stat tmp {};
    // A different st_dev means a different file system. If both directories were on one, the test
    // would not reach the path it is meant for, so it is skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(prefix.Root().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    // mkdtemp replaces the six X in place, so the string must be writable and holds the real path
    // afterwards.
    std::string other = "/dev/shm/pelmor-drive-XXXXXX";
    ASSERT_NE(::mkdtemp(other.data()), nullptr);
    // The folder lies outside the prefix. A destructor removes it on every way out of the test,
    // including the early return of a failed ASSERT.
    struct TRemove {
        std::string path;
        ~TRemove() { std::filesystem::remove_all(path); }
    } removeOther{other};
    prefix.AddDrive('d', other);
    const std::string content = Varied(300 * 1024, 4);
    WriteHostFile(other + "/a.tbl", content);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (other + "/a.tbl").c_str(), times, 0), 0);
    Put("C:\\T\\a.tbl", "old table");
    // A single answer, for the spoiled copy. The second copy is expected to succeed and gets none.
    dialogs.messageAnswers = {IDOK};
    {
        int pieces = 0;
        // The hook lives until the end of this block, so the copy after it runs undisturbed.
        TScopedPieceHook hook([&](int fd, const std::string&, off_t offset, std::size_t) {
            // 300 KiB are pieces of 128, 128 and 44 KiB. Cutting at the start of the third leaves
            // 262144 bytes.
            if (++pieces == 3) {
                // ASSERT returns from the lambda, not from the test, which works because the
                // lambda returns void.
                ASSERT_EQ(::ftruncate(fd, offset), 0);   // the last piece lost
            }
        });
        EXPECT_NE(Copy({"D:\\a.tbl"}, {"C:\\T\\a.tbl"}, kMigrationFlags | FOF_NOCONFIRMATION).aborted, 0);
        EXPECT_EQ(Content("C:\\T\\a.tbl"), "old table");
    }

    // The same copy again without the hook: the earlier failure must not keep a later attempt from
    // replacing the target.
    EXPECT_EQ(Copy({"D:\\a.tbl"}, {"C:\\T\\a.tbl"}, kMigrationFlags | FOF_NOCONFIRMATION).aborted, 0);
    EXPECT_EQ(Content("C:\\T\\a.tbl"), content);
    EXPECT_EQ(StatOf(Host("C:\\T\\a.tbl")).st_mtim.tv_sec, 1000000000);
    EXPECT_TRUE(TempFilesIn(Host("C:\\T")).empty());
}

// The temporary copy lives in its target's folder, and no target of the
// operation can ever be mistaken for it: it has no name at all, or a hidden
// one that no target has. A replaced target is renamed over, never written.
TEST_F(ShellCopyTest, TemporaryCopySitsInTheTargetFolderUnderNoTargetsName)
{
    Put("C:\\P\\a.prj", "new a");
    Put("C:\\P\\b.prj", "b");
    Put("C:\\T\\a.prj", "old a");
    struct stat oldTarget {};
    // The inode number is noted before the copy, to tell a replaced file from one that was written
    // over.
    ASSERT_EQ(::stat(Host("C:\\T\\a.prj").c_str(), &oldTarget), 0);
    struct TSeen {
        // Empty when the temporary file has no name.
        std::string path;
        std::string folder;   // where the descriptor's file lives
        nlink_t links;
    };
    std::vector<TSeen> seen;
    TScopedPieceHook hook([&](int fd, const std::string& path, off_t, std::size_t) {
        struct stat st {};
        ::fstat(fd, &st);
        // The link of an open descriptor still shows the folder of a file without a name, so this
        // works for both kinds of temporary file. It has to be read here, while the copy holds the
        // descriptor open.
        const std::string self = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
        seen.push_back({path, std::filesystem::path(self).parent_path().string(), st.st_nlink});
    });

    const auto outcome = Copy({"C:\\P\\a.prj", "C:\\P\\b.prj"}, {"C:\\T\\a.prj", "C:\\T\\b.prj"},
                              kMigrationFlags | FOF_NOCONFIRMATION);

    EXPECT_EQ(outcome.aborted, 0);
    // Both files are smaller than one piece, so the hook runs once for each.
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& temp : seen) {
        // The /proc link gives the path with symbolic links resolved, so the expected folder is
        // made canonical too.
        EXPECT_EQ(temp.folder, std::filesystem::canonical(Host("C:\\T")).string());
        if (temp.path.empty()) {
            // No directory entry points to a file without a name, so its link count is 0.
            EXPECT_EQ(temp.links, 0u);
        } else {
            const std::string name = std::filesystem::path(temp.path).filename().string();
            EXPECT_EQ(name[0], '.');
            EXPECT_NE(name, "a.prj");
            EXPECT_NE(name, "b.prj");
        }
    }
    // The replacing copy is a file of its own: the old one was not reused.
    struct stat newTarget {};
    ASSERT_EQ(::stat(Host("C:\\T\\a.prj").c_str(), &newTarget), 0);
    // The old file still holds its number while the new one is written, so the two cannot coincide
    // unless the old file itself was reused.
    EXPECT_NE(newTarget.st_ino, oldTarget.st_ino);
    EXPECT_EQ(Content("C:\\T\\a.prj"), "new a");
    EXPECT_EQ(Content("C:\\T\\b.prj"), "b");
    EXPECT_TRUE(TempFilesIn(Host("C:\\T")).empty());
}

// ---------------------------------------------------------------------------
// Progress

struct TProgressCase {
    const char* name;
    friend void PrintTo(const TProgressCase& c, std::ostream* os) { *os << c.name; }
    FILEOP_FLAGS flags;
    // Null means that no title is passed at all, which the table keeps apart from an empty text.
    const char* title;
    // One entry for each window expected, converted with Ansi before the comparison. The steps are
    // plain ASCII and compared as they stand.
    std::vector<AnsiString> titles;
    std::vector<AnsiString> steps;
};

class ShellCopyProgressTest : public ShellCopyTest, public ::testing::WithParamInterface<TProgressCase> {};

TEST_P(ShellCopyProgressTest, ShowsTheProgressTheFlagsAskFor)
{
    const auto& c = GetParam();
    Put("C:\\P\\a.prj", "a");
    Put("C:\\P\\b.prj", "b");
    MakeHostDirs(Host("C:\\T"));
    // Kept in a variable because Run receives a pointer into it, which must stay valid for the
    // whole call.
    const AnsiString title = c.title ? Ansi(c.title) : AnsiString();

    // Calls Run to be able to pass a title, and leaves out kMigrationFlags because its FOF_SILENT
    // would hide the progress in each case.
    const auto outcome = Run(FO_COPY, {"C:\\P\\a.prj", "C:\\P\\b.prj"}, {"C:\\T\\a.prj", "C:\\T\\b.prj"},
                             FOF_MULTIDESTFILES | c.flags, c.title ? title.c_str() : nullptr);

    EXPECT_EQ(outcome.aborted, 0);
    std::vector<AnsiString> titles;
    for (const auto& t : c.titles)
        titles.push_back(Ansi(t));
    EXPECT_EQ(dialogs.progressTitles, titles);
    EXPECT_EQ(dialogs.progressSteps, c.steps);
    // Every window opened must have been closed by the time the operation returns.
    EXPECT_EQ(dialogs.progressOpen, 0);
}

// With FOF_SIMPLEPROGRESS the title is shown and each of the two files gives an empty step.
// Without it the title is dropped and each step names the source. FOF_SILENT suppresses both, even
// with a title given.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellCopyProgressTest,
    ::testing::Values(
        TProgressCase{"Silent", FOF_SILENT, nullptr, {}, {}},
        TProgressCase{"SilentWinsOverSimple", FOF_SILENT | FOF_SIMPLEPROGRESS, "移行", {}, {}},
        TProgressCase{"SimpleWithTitle", FOF_SIMPLEPROGRESS, "移行", {"移行"}, {"", ""}},
        TProgressCase{"SimpleWithoutTitle", FOF_SIMPLEPROGRESS, nullptr, {""}, {"", ""}},
        TProgressCase{"NamesEachFile", 0, "ignored", {""}, {"C:\\P\\a.prj", "C:\\P\\b.prj"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ShellCopyTest, CancelInTheProgressStopsBeforeTheNextFile)
{
    Put("C:\\P\\a.prj", "a");
    MakeHostDirs(Host("C:\\T"));
    dialogs.cancelProgress = true;

    // FOF_SILENT is left out, since without a progress window there would be nothing to cancel.
    // With a single file, the cancel must be noticed before the first copy.
    const auto outcome = Copy({"C:\\P\\a.prj"}, {"C:\\T\\a.prj"}, FOF_MULTIDESTFILES);

    EXPECT_NE(outcome.aborted, 0);
    EXPECT_FALSE(Exists("C:\\T\\a.prj"));
    // The window has to be closed on the cancelled way out too.
    EXPECT_EQ(dialogs.progressOpen, 0);
}
