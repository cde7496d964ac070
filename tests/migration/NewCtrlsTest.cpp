/*
 * Checks the file operation component in layers: how an option set becomes the shell's flag word,
 * how a list of names becomes one NUL-separated string, and how the component passes both to the
 * shell and turns the answer into a result. For the last part a fixture puts a recording function
 * in the shell's place, which captures a request during the call and answers with values the test
 * has set. Record and answers live at namespace scope, so the fixture resets them before each of
 * its tests. The final test does without the recorder and copies files under a temporary prefix.
 */
#include "migration/NewCtrls.h"

#include "platform/Dialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What the shell was handed, read while the call is running.
struct TShellCall {
    // A shallow copy. Its pFrom and pTo are compared as addresses after the call but not read
    // through, since the joined strings may be gone by then; their content is in the two members
    // below.
    SHFILEOPSTRUCTA op;
    std::string fromBytes;             // up to and including the closing NUL pair
    std::string toBytes;
    std::optional<std::string> title;  // nothing for a null pointer
};

// The shell hook is a plain function pointer and can carry no state of its own, so the record and
// the answers are kept here.
std::vector<TShellCall> shellCalls;
// What RecordingShell leaves in the abort flag and what it returns. They are separate so that a
// test can make the two disagree.
std::int32_t shellSetsAborted = 0;
int shellReturns = 0;

// The joined list at p, with its final NUL pair.
std::string ListBytes(const char* p)
{
    std::string bytes;
    // An empty string ends the list. For "a\0b\0\0" the loop takes "a\0" and "b\0", stops at the
    // fifth byte, and the line after the loop adds that NUL back. An empty list gives a single
    // NUL.
    while (*p) {
        const std::size_t n = std::strlen(p);
        bytes.append(p, n + 1);
        p += n + 1;
    }
    bytes += '\0';
    return bytes;
}

int RecordingShell(SHFILEOPSTRUCTA* op)
{
    // Reads both lists while the caller's strings are alive. Neither pointer may be null, not even
    // for a delete, where the target list is unused.
    TShellCall call{*op, ListBytes(op->pFrom), ListBytes(op->pTo), std::nullopt};
    // Building a std::string from a null pointer is undefined, and the title tests must tell a
    // null title from an empty one.
    if (op->lpszProgressTitle)
        call.title = op->lpszProgressTitle;
    shellCalls.push_back(call);
    // Set after the request was stored, so the record shows the flag as the component sent it and
    // not the answer.
    op->fAnyOperationsAborted = shellSetsAborted;
    return shellReturns;
}

// Remembers where the joined strings live, to check that the shell is
// handed pointers to their first bytes.
class TWatchedFileOperation : public TFileOperation {
public:
    // Sits between CopyFiles or DeleteFiles and the shell: it notes the joined strings, then lets
    // the base class make the real call, so that RecordingShell still runs.
    int PerformOperation(std::uint32_t func, const AnsiString& from, const AnsiString& to) override
    {
        ++calls;
        lastFunc = func;
        fromData = from.data();
        toData = to.data();
        // Copies the bytes, because the strings belong to the caller and the test looks at them
        // after the operation has returned.
        toBytes.assign(to.data(), to.size() + 1);   // with the string's terminator
        return TFileOperation::PerformOperation(func, from, to);
    }
    int calls = 0;
    std::uint32_t lastFunc = 0;
    // Kept for comparing addresses; the bytes behind them may no longer exist when the test looks.
    const char* fromData = nullptr;
    const char* toData = nullptr;
    std::string toBytes;
};

class FileOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shellCalls.clear();
        shellSetsAborted = 0;
        shellReturns = 0;
        // The component passes the application handle on as the owner window, which the copy test
        // recognises by this value.
        SetApplicationHandle(reinterpret_cast<HWND>(0x5150));
    }
    // The handle is global, so it is cleared for the tests that follow.
    void TearDown() override { SetApplicationHandle(nullptr); }

    // As a member it is in force before SetUp runs and until the fixture is destroyed, so no test
    // body here reaches the normal shell function.
    newctrls::TScopedShellFileOperation shell {&RecordingShell};
};

// Takes views with explicit lengths so that NUL bytes survive; a string built from a bare literal
// would stop at the first one.
std::string Bytes(std::initializer_list<std::string_view> parts)
{
    std::string s;
    for (auto p : parts)
        s.append(p.data(), p.size());
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// The flag word

struct TFlagWordCase {
    const char* name;
    friend void PrintTo(const TFlagWordCase& c, std::ostream* os) { *os << c.name; }
    TFileOpFlags options;
    FILEOP_FLAGS word;
};

class FileOpFlagWordTest : public ::testing::TestWithParam<TFlagWordCase> {};

// fofWantMappingHandle is an option of the component with no bit in the shell's word. With all
// members set, 0x07FF loses bit 5 (0x0020) and leaves 0x07DF.
TEST_P(FileOpFlagWordTest, PassesEachMemberButWantMappingHandle)
{
    EXPECT_EQ(FileOpFlagWord(GetParam().options), GetParam().word);
}

// The other members keep their own bit, so a combination is a plain sum: 0x0001 + 0x0004 + 0x0040
// + 0x0080 gives the 0x00C5 of the main window's instance.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileOpFlagWordTest,
    ::testing::Values(
        TFlagWordCase{"Empty", {}, 0x0000},
        TFlagWordCase{"NewComponent", kDefaultFileOpOptions, 0x00C0},
        TFlagWordCase{"MainWindowInstance", {fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly}, 0x00C5},
        TFlagWordCase{"MappingHandleAddsNothing", {fofWantMappingHandle, fofAllowUndo, fofFilesOnly}, 0x00C0},
        TFlagWordCase{"MappingHandleAlone", {fofWantMappingHandle}, 0x0000},
        TFlagWordCase{"MultiDestFiles", {fofMultiDestFiles}, 0x0001},
        TFlagWordCase{"ConfirmMouse", {fofConfirmMouse}, 0x0002},
        TFlagWordCase{"Silent", {fofSilent}, 0x0004},
        TFlagWordCase{"RenameOnCollision", {fofRenameOnCollision}, 0x0008},
        TFlagWordCase{"NoConfirmation", {fofNoConfirmation}, 0x0010},
        TFlagWordCase{"AllowUndo", {fofAllowUndo}, 0x0040},
        TFlagWordCase{"FilesOnly", {fofFilesOnly}, 0x0080},
        TFlagWordCase{"SimpleProgress", {fofSimpleProgress}, 0x0100},
        TFlagWordCase{"NoConfirmMkdir", {fofNoConfirmMkdir}, 0x0200},
        TFlagWordCase{"NoErrorUI", {fofNoErrorUI}, 0x0400},
        TFlagWordCase{"AllMembers", TFileOpFlags::FromBits(0x07FF), 0x07DF}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FileOpFlagsTest, StoresMembersByOrdinalInSixteenBits)
{
    TFileOpFlags set{fofWantMappingHandle, fofNoErrorUI};
    EXPECT_EQ(set.Bits(), (1u << 5) | (1u << 10));
    EXPECT_TRUE(set.Contains(fofWantMappingHandle));
    EXPECT_FALSE(set.Contains(fofSilent));
    // Include and Exclude can be chained and change the set in place.
    set.Include(fofSilent).Exclude(fofNoErrorUI);
    EXPECT_EQ(set, (TFileOpFlags{fofWantMappingHandle, fofSilent}));
    // Bits beyond the eleven members are masked off, so 0xFFFF comes back as 0x07FF.
    EXPECT_EQ(TFileOpFlags::FromBits(0xFFFF).Bits(), 0x07FF);
}

// ---------------------------------------------------------------------------
// The joined list form

struct TJoinCase {
    const char* name;
    friend void PrintTo(const TJoinCase& c, std::ostream* os) { *os << c.name; }
    std::vector<AnsiString> strings;
    // The expected content without the string's own terminator, which the test checks separately.
    std::string joined;
};

class JoinFileListTest : public ::testing::TestWithParam<TJoinCase> {};

TEST_P(JoinFileListTest, EachStringThenNulThenOneMoreNul)
{
    TStringList list;
    for (const auto& s : GetParam().strings)
        list.Add(s);
    // Starts with old content to show that joining replaces the string and does not append to it.
    AnsiString joined = "left over from before";
    JoinFileList(list, joined);
    EXPECT_EQ(joined, GetParam().joined);
    // The string's own terminator follows, so the list always ends in two NULs.
    EXPECT_EQ(joined.c_str()[joined.size()], '\0');
}

// Explicit lengths keep the embedded NULs. In the last case the fourth string is empty and adds
// nothing but its NUL, so three stand at the end: the path's, the empty string's and the closing
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinFileListTest,
    ::testing::Values(
        TJoinCase{"Empty", {}, std::string(1, '\0')},
        TJoinCase{"OnePath", {"C:\\Pelmor\\a.prj"}, Bytes({"C:\\Pelmor\\a.prj", std::string_view("\0\0", 2)})},
        TJoinCase{"TwoStrings", {"a", "b"}, std::string("a\0b\0\0", 5)},
        // Nothing is trimmed, quoted or checked; a Shift-JIS name whose
        // second byte is 0x5C goes in unchanged.
        TJoinCase{"AsTheyAre",
                  {" spaced ", "\"q\"", "C:\\\x95\x5C.prj", ""},
                  Bytes({" spaced ", std::string_view("\0", 1), "\"q\"", std::string_view("\0", 1),
                         "C:\\\x95\x5C.prj", std::string_view("\0\0\0", 3)})}),
    [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// The component

TEST_F(FileOperationTest, NewComponentHasDefaultsAndEmptyLists)
{
    TFileOperation op;
    EXPECT_EQ(op.Options(), kDefaultFileOpOptions);
    // 192 is 0x40 + 0x80, undo and files only.
    EXPECT_EQ(op.Options().Bits(), 192);
    EXPECT_TRUE(op.Title().empty());
    EXPECT_EQ(op.FromFiles().Count(), 0);
    EXPECT_EQ(op.ToFiles().Count(), 0);
    // Two separate objects, so filling one list cannot change the other.
    EXPECT_NE(&op.FromFiles(), &op.ToFiles());
}

TEST_F(FileOperationTest, SettingAListCopiesItAndLaterChangesStayOutside)
{
    TFileOperation op;
    // Must be gone after SetFromFiles: setting a list replaces what was there.
    op.FromFiles().Add("stale");
    TStringList given{"C:\\a.prj", "C:\\b.prj"};
    op.SetFromFiles(given);
    op.SetToFiles(given);
    // The component must hold a copy by now, otherwise this would empty both of its lists.
    given.Clear();
    given.Add("C:\\other.prj");

    ASSERT_EQ(op.FromFiles().Count(), 2);
    EXPECT_EQ(op.FromFiles()[0], "C:\\a.prj");
    EXPECT_EQ(op.FromFiles()[1], "C:\\b.prj");
    ASSERT_EQ(op.ToFiles().Count(), 2);
    EXPECT_EQ(op.ToFiles()[1], "C:\\b.prj");
}

TEST_F(FileOperationTest, CopyFilesHandsBothListsToTheShellAndKeepsThem)
{
    TWatchedFileOperation op;
    op.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});
    op.FromFiles().Add("C:\\P\\a.prj");
    op.FromFiles().Add("C:\\P\\a.upd");
    op.ToFiles().Add("D:\\T\\a.prj");
    op.ToFiles().Add("D:\\T\\a.upd");

    EXPECT_EQ(op.CopyFiles(), 0);

    ASSERT_EQ(op.calls, 1);
    ASSERT_EQ(shellCalls.size(), 1u);
    const TShellCall& call = shellCalls[0];
    EXPECT_EQ(op.lastFunc, FO_COPY);
    EXPECT_EQ(call.op.wFunc, 2u);
    EXPECT_EQ(call.op.hwnd, reinterpret_cast<HWND>(0x5150));
    // The shell gets the joined strings themselves, not a further copy of them.
    EXPECT_EQ(call.op.pFrom, op.fromData);
    EXPECT_EQ(call.op.pTo, op.toData);
    // Each path has 10 characters and a NUL, so two take 22 bytes and the closing NUL makes 23.
    EXPECT_EQ(call.fromBytes, std::string("C:\\P\\a.prj\0C:\\P\\a.upd\0\0", 23));
    EXPECT_EQ(call.toBytes, std::string("D:\\T\\a.prj\0D:\\T\\a.upd\0\0", 23));
    EXPECT_EQ(call.op.fFlags, 0x00C5);
    EXPECT_EQ(call.op.fAnyOperationsAborted, 0);
    EXPECT_EQ(call.op.hNameMappings, nullptr);
    // No title goes along because fofSimpleProgress is not among the options.
    EXPECT_EQ(call.op.lpszProgressTitle, nullptr);

    // The operation leaves the lists for the caller to read back.
    EXPECT_EQ(op.FromFiles().Count(), 2);
    EXPECT_EQ(op.ToFiles().Count(), 2);
}

// A delete has no targets. The to list may still hold names from an earlier copy, and they must
// not reach the shell, so an empty list is joined in its place.
TEST_F(FileOperationTest, DeleteFilesIgnoresTheToList)
{
    TWatchedFileOperation op;
    op.FromFiles().Add("C:\\P\\a.prj");
    op.ToFiles().Add("D:\\T\\a.prj");

    EXPECT_EQ(op.DeleteFiles(), 0);

    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].op.wFunc, 3u);
    EXPECT_EQ(shellCalls[0].fromBytes, std::string("C:\\P\\a.prj\0\0", 12));
    // One NUL, the joined form of an empty list, then the terminator.
    EXPECT_EQ(op.toBytes, std::string(2, '\0'));
    EXPECT_EQ(shellCalls[0].op.pTo, op.toData);
    // The default options, so undo stays on for a delete unless the caller changes them.
    EXPECT_EQ(shellCalls[0].op.fFlags, 0x00C0);
}

TEST_F(FileOperationTest, EmptyListsStillGoToTheShell)
{
    TFileOperation op;
    // Empty lists are not a reason to return early: both calls arrive at the shell, with a lone
    // NUL for either list.
    op.CopyFiles();
    op.DeleteFiles();
    ASSERT_EQ(shellCalls.size(), 2u);
    for (const auto& call : shellCalls) {
        EXPECT_EQ(call.fromBytes, std::string(1, '\0'));
        EXPECT_EQ(call.toBytes, std::string(1, '\0'));
    }
}

struct TTitleCase {
    const char* name;
    friend void PrintTo(const TTitleCase& c, std::ostream* os) { *os << c.name; }
    TFileOpFlags options;
    const char* title;                 // UTF-8
    std::optional<std::string> passed; // UTF-8; nothing for a null pointer
};

class FileOperationTitleTest : public FileOperationTest,
                               public ::testing::WithParamInterface<TTitleCase> {};

// The title is passed on only when fofSimpleProgress is set. With the option and an empty title
// the shell gets a pointer to an empty string, not null.
TEST_P(FileOperationTitleTest, TitleOnlyWithSimpleProgress)
{
    TFileOperation op;
    op.SetOptions(GetParam().options);
    op.SetTitle(Ansi(GetParam().title));
    op.CopyFiles();
    ASSERT_EQ(shellCalls.size(), 1u);
    const auto& passed = GetParam().passed;
    if (!passed) {
        EXPECT_EQ(shellCalls[0].op.lpszProgressTitle, nullptr);
    } else {
        // Stops the test here if the pointer was null, since the next line reads the value.
        ASSERT_TRUE(shellCalls[0].title.has_value());
        EXPECT_EQ(*shellCalls[0].title, Ansi(*passed));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileOperationTitleTest,
    ::testing::Values(
        TTitleCase{"TitleWithoutSimpleProgress", kDefaultFileOpOptions, "移行中", std::nullopt},
        TTitleCase{"SimpleProgressEmptyTitle", {fofSimpleProgress}, "", std::string()},
        TTitleCase{"SimpleProgressWithTitle", {fofSimpleProgress, fofSilent}, "移行中", std::string("移行中")}),
    [](const auto& test) { return std::string(test.param.name); });

struct TResultCase {
    const char* name;
    friend void PrintTo(const TResultCase& c, std::ostream* os) { *os << c.name; }
    std::int32_t aborted;   // what the shell leaves in fAnyOperationsAborted
    int returned;           // what the shell returns itself
    int result;
};

class FileOperationResultTest : public FileOperationTest,
                                public ::testing::WithParamInterface<TResultCase> {};

// The result comes from fAnyOperationsAborted, and the shell's own return value is ignored: a
// return of 1026 with no abort still gives 0. A caller that tests the result for 0 learns whether
// something was aborted, nothing more.
TEST_P(FileOperationResultTest, ResultIsTheAbortFlagAlone)
{
    shellSetsAborted = GetParam().aborted;
    shellReturns = GetParam().returned;
    TFileOperation op;
    op.FromFiles().Add("C:\\a.prj");
    EXPECT_EQ(op.CopyFiles(), GetParam().result);
    // The recorder gives the same answer again, so both operations must treat it alike.
    EXPECT_EQ(op.DeleteFiles(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileOperationResultTest,
    ::testing::Values(TResultCase{"Success", 0, 0, 0},
                      TResultCase{"Aborted", 1, 0, 1},
                      TResultCase{"FailedWithoutAbortCountsAsSuccess", 0, 1026, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// With the real shell stand-in underneath: the main window's instance
// copies into the target folder, and a source that is missing is reported.
TEST(FileOperationOnFilesTest, CopiesThroughTheShellAndReportsAnAbort)
{
    TTempPrefix prefix;
    TScriptedDialogs dialogs;
    WriteHostFile(prefix.HostOfC("C:\\Pelmor\\a.prj"), "[Project]\r\n");
    WriteHostFile(prefix.HostOfC("C:\\Pelmor\\a.upd"), "upd");

    // Built without the fixture, so no recorder is in place and the copy reaches the files under
    // the prefix.
    TFileOperation floOpe;
    floOpe.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});
    floOpe.FromFiles().Add("C:\\Pelmor\\a.prj");
    floOpe.FromFiles().Add("C:\\Pelmor\\a.upd");
    floOpe.ToFiles().Add("C:\\Target\\a.prj");
    floOpe.ToFiles().Add("C:\\Target\\a.upd");
    // C:\Target does not exist yet, and this answers the question about creating it.
    dialogs.makeDirAnswers = {true};

    EXPECT_EQ(floOpe.CopyFiles(), 0);
    EXPECT_EQ(ReadHostFile(prefix.HostOfC("C:\\Target\\a.prj")), "[Project]\r\n");
    EXPECT_EQ(ReadHostFile(prefix.HostOfC("C:\\Target\\a.upd")), "upd");

    // Both lists are still filled from the first copy, so this adds a third pair. Sources and
    // targets are matched by position, so a name must be added to both.
    floOpe.FromFiles().Add("C:\\Pelmor\\missing.prj");
    floOpe.ToFiles().Add("C:\\Target\\missing.prj");
    dialogs.messageAnswers = {IDOK};
    EXPECT_NE(floOpe.CopyFiles(), 0);
    // Counts over both copies: the first showed no box, and the missing source brought exactly
    // one.
    EXPECT_EQ(dialogs.messages.size(), 1u);
}
