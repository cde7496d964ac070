/*
 * Drives the project manager against real files in a temporary C: folder and checks the list file,
 * the project files, the two record arrays and the hooks after each operation. The list's [Lists]
 * section maps project paths to flags; loading it fills ProjectSections and ExecuteSections, which
 * share their indexes. Adding and saving change the list, reload the arrays and may ask for
 * another project name when two projects share one. Scripted dialogs answer those questions in
 * order and record what was shown, and a fixed clock makes written times predictable.
 */
#include "support/ManualClock.h"
#include "platform/IniFile.h"
#include "store/ZPelmorProject.h"
#include "support/ScriptedDialogs.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const char* kList = "C:\\Pelmor\\_pelmor.prj";

class ProjectManagerTest : public testing::Test {
protected:
    // Only the folder is made, not the list, so a test that writes no list starts with a missing
    // one.
    ProjectManagerTest()
    {
        clock.now = 46000.5;
        MakeHostDirs(Host("C:\\Pelmor"));
    }

    std::string Host(const std::string& windowsPath) const { return prefix.HostOfC(windowsPath); }
    void Write(const std::string& windowsPath, const std::string& bytes) const { WriteHostFile(Host(windowsPath), bytes); }
    std::string Read(const std::string& windowsPath) const { return ReadHostFile(Host(windowsPath)); }

    void WriteProject(const std::string& windowsPath, const std::string& name) const
    {
        // The fixed creation date differs from the clock's 46000.5, so a date replaced by the
        // current time would show. Version and PreviousExecuted are left out, which reveals
        // whether an operation has written the section.
        Write(windowsPath, "[Project]\r\nName=" + name + "\r\nFirstCreatedDate=38000\r\n");
    }

    // Counts every call of both hooks and checks the sender.
    void WatchHooks(TZPelmorProjectManager& m)
    {
        m.OnListUnavailable = [this, &m](TObject* sender) {
            EXPECT_EQ(sender, &m);
            ++unavailable;
        };
        m.OnProjectsLoaded = [this, &m](TObject* sender) {
            EXPECT_EQ(sender, &m);
            ++loaded;
        };
    }

    TTempPrefix prefix;
    TManualClock clock;
    // Has to follow clock, from which it is made, so that it is also destroyed first.
    TScopedClock scopedClock {clock};
    TScriptedDialogs dialogs;
    int unavailable = 0;
    int loaded = 0;
};

// The constructor just stores the name; the list is neither created nor loaded until a method asks
// for it.
TEST_F(ProjectManagerTest, ConstructionTouchesNothing)
{
    TZPelmorProjectManager m(kList);
    EXPECT_EQ(m.ListFileName, kList);
    EXPECT_TRUE(m.ProjectSections.empty());
    EXPECT_TRUE(m.ExecuteSections.empty());
    EXPECT_FALSE(m.OnListUnavailable);
    EXPECT_FALSE(m.OnProjectsLoaded);
    EXPECT_FALSE(HostExists(Host(kList)));
}

// A missing list is created with the comment header. It then holds no entries, so the manager
// reports it as unavailable instead of loaded.
TEST_F(ProjectManagerTest, PrepareWithoutEntryCreatesTheListWithItsHeaderAlone)
{
    TZPelmorProjectManager m(kList);
    WatchHooks(m);
    m.PrepareList("");
    EXPECT_EQ(Read(kList), ListFileHeader + "\r\n");
    EXPECT_EQ(unavailable, 1);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(m.ProjectSections.empty());
}

// Writing the entry already creates the list, so no header is added afterwards. The entry's own
// file is missing, and its record is a marker rather than the result of reading: Version and
// Interval are 0, not the reading defaults 1 and 90.
TEST_F(ProjectManagerTest, PrepareWithEntryCreatesTheListWithoutHeader)
{
    TZPelmorProjectManager m(kList);
    WatchHooks(m);
    m.PrepareList("C:\\Pelmor\\gone.prj");
    EXPECT_EQ(Read(kList), "[Lists]\r\nC:\\Pelmor\\gone.prj=1\r\n");
    ASSERT_EQ(m.ProjectSections.size(), 1u);
    EXPECT_EQ(m.ProjectSections[0].FilePath, "Not Found");
    EXPECT_EQ(m.ProjectSections[0].Name, "Not Found");
    EXPECT_EQ(m.ProjectSections[0].Version, 0);
    // The marker fills a place in both arrays, which keeps their indexes in step.
    EXPECT_EQ(m.ExecuteSections[0].Interval, 0);
    EXPECT_EQ(unavailable, 0);
    EXPECT_EQ(loaded, 1);
    // The missing project is not re-saved under its marker.
    EXPECT_FALSE(HostExists(Host("C:\\Pelmor\\Not Found")));
    EXPECT_FALSE(HostExists(Host("C:\\Pelmor\\gone.prj")));
}

// The header belongs to a newly created list only. This one exists, so it stays as it is, but
// having no entries still raises the unavailable hook.
TEST_F(ProjectManagerTest, AnExistingListWithoutEntriesKeepsItsContent)
{
    const std::string mine = "[Settings]\r\nWindow=1\r\n";
    Write(kList, mine);
    TZPelmorProjectManager m(kList);
    WatchHooks(m);
    m.PrepareList("");
    EXPECT_EQ(Read(kList), mine);
    EXPECT_EQ(unavailable, 1);
}

// Resaving brings the flags to 0 or 1: 2 becomes 1, and yes, which is no number, becomes 0. The
// entry of the missing file keeps its flag.
TEST_F(ProjectManagerTest, PrepareResavesEveryListedProject)
{
    WriteProject("C:\\Pelmor\\a.prj", "A");
    Write("C:\\Pelmor\\b.prj", "[Project]\r\nName=B\r\nVersion=3\r\nPreviousExecuted=41000\r\n"
                               "[ExecuteOption]\r\nAppointment=5\r\n");
    Write(kList, "[Lists]\r\nC:\\Pelmor\\a.prj=2\r\nC:\\Pelmor\\b.prj=yes\r\nC:\\Pelmor\\gone.prj=1\r\n");
    TZPelmorProjectManager m(kList);
    m.PrepareList("");

    EXPECT_EQ(Read(kList), "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\nC:\\Pelmor\\b.prj=0\r\nC:\\Pelmor\\gone.prj=1\r\n");
    const TIniFile b("C:\\Pelmor\\b.prj");
    EXPECT_EQ(b.ReadString("Project", "Version", ""), "1");
    // The stored 41000 gives way to the clock's time, so preparing the list stamps this field even
    // when it had a value. FirstCreatedDate below keeps what the file held.
    EXPECT_EQ(b.ReadString("Project", "PreviousExecuted", ""), "46000.5");
    EXPECT_EQ(b.ReadString("ExecuteOption", "Appointment", ""), "5");
    EXPECT_EQ(TIniFile("C:\\Pelmor\\a.prj").ReadString("Project", "FirstCreatedDate", ""), "38000");
    ASSERT_EQ(m.ProjectSections.size(), 3u);
    EXPECT_EQ(m.ProjectSections[1].Name, "B");
    EXPECT_EQ(m.ExecuteSections[1].Appointment, apWeight4 | apWeight1);
    // The names A, B and the marker Not Found all differ, so nothing is asked.
    EXPECT_TRUE(dialogs.inputs.empty());
}

// Keys are compared without regard to case. A match sets the flag to 1 and leaves position and
// spelling alone; an unknown path is appended, even when no file exists there.
TEST_F(ProjectManagerTest, AddProjectAppendsOrKeepsThePlace)
{
    WriteProject("C:\\Pelmor\\a.prj", "A");
    WriteProject("C:\\Pelmor\\b.prj", "B");
    Write(kList, "[Lists]\r\nC:\\Pelmor\\a.prj=0\r\nC:\\Pelmor\\b.prj=1\r\n");
    TZPelmorProjectManager m(kList);
    WatchHooks(m);

    m.AddProject("c:\\pelmor\\A.PRJ");   // the same key, spelled otherwise
    EXPECT_EQ(Read(kList), "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\nC:\\Pelmor\\b.prj=1\r\n");
    ASSERT_EQ(m.ProjectSections.size(), 2u);
    EXPECT_TRUE(m.ProjectSections[0].ListFlag);

    WriteProject("C:\\Pelmor\\c.prj", "C");
    m.AddProject("C:\\Pelmor\\c.prj");
    m.AddProject("C:\\Pelmor\\missing.prj");
    ASSERT_EQ(m.ProjectSections.size(), 4u);
    EXPECT_EQ(m.ProjectSections[2].FilePath, "C:\\Pelmor\\c.prj");
    EXPECT_EQ(m.ProjectSections[2].Name, "C");
    // c.prj has neither an ErrorRange key nor an [ExecuteOption] section, so 3 and 90 are the
    // reading defaults, unlike the zeros of a marker record.
    EXPECT_EQ(m.ProjectSections[2].ErrorRange, 3);
    EXPECT_EQ(m.ExecuteSections[2].Interval, 90);
    EXPECT_EQ(m.ProjectSections[3].FilePath, "Not Found");
    // One load for each of the three additions, including the one whose file is missing.
    EXPECT_EQ(loaded, 3);
    EXPECT_EQ(unavailable, 0);
    // The project file itself is not written.
    EXPECT_EQ(Read("C:\\Pelmor\\c.prj"), "[Project]\r\nName=C\r\nFirstCreatedDate=38000\r\n");
}

// The folder sub does not exist, so the entry cannot be written. The exception leaves AddProject
// before it gets to the point of reporting an unavailable list.
TEST_F(ProjectManagerTest, AddProjectToAMissingListRaisesTheHook)
{
    TZPelmorProjectManager m("C:\\Pelmor\\sub\\_pelmor.prj");
    WatchHooks(m);
    EXPECT_THROW(m.AddProject("C:\\a.prj"), EIniFileException);
    EXPECT_EQ(unavailable, 0);   // an error calls no hook
}

// A path that exists is not enough: it must be a file. The load still succeeds, with the entry
// shown by its marker.
TEST_F(ProjectManagerTest, AKeyThatNamesAFolderIsNotFound)
{
    MakeHostDirs(Host("C:\\Pelmor\\folder.prj"));
    Write(kList, "[Lists]\r\nC:\\Pelmor\\folder.prj=1\r\n");
    TZPelmorProjectManager m(kList);
    ASSERT_TRUE(m.LoadProjects());
    EXPECT_EQ(m.ProjectSections[0].FilePath, "Not Found");
}

// A list without entries makes LoadProjects return false, and the records of the last successful
// load must survive that. Emptying the arrays before the new list is known to be usable would
// break this.
TEST_F(ProjectManagerTest, AFailedLoadLeavesTheArraysAsTheyWere)
{
    WriteProject("C:\\Pelmor\\a.prj", "A");
    Write(kList, "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\n");
    TZPelmorProjectManager m(kList);
    ASSERT_TRUE(m.LoadProjects());
    Write(kList, "[Lists]\r\n");
    EXPECT_FALSE(m.LoadProjects());
    ASSERT_EQ(m.ProjectSections.size(), 1u);
    EXPECT_EQ(m.ProjectSections[0].Name, "A");
}

// Saving a project named `saved` at `path` against a list that holds `listed`.
struct TClashCase {
    const char* title;
    friend void PrintTo(const TClashCase& c, std::ostream* os) { *os << c.title; }
    std::vector<std::pair<std::string, std::string>> listed;   // path, name ("" = no Name key)
    std::string savedPath;
    std::string savedName;
    // Decides both whether an answer is queued and how many questions are expected.
    bool clashes;
};

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second copy of that base.
class NameClashTest : public ProjectManagerTest, public testing::WithParamInterface<TClashCase> {
protected:
    void LoadListed(TZPelmorProjectManager& m)
    {
        std::string list = "[Lists]\r\n";
        for (const auto& [path, name] : GetParam().listed) {
            // A path containing "gone" gets an entry but no file, which makes the load produce the
            // Not Found marker.
            if (path.find("gone") == std::string::npos) {
                // An empty name here means a section without a Name key, not a key with an empty
                // value.
                if (name.empty())
                    Write(path, "[Project]\r\n");
                else
                    WriteProject(path, name);
            }
            list += path + "=1\r\n";
        }
        Write(kList, list);
        ASSERT_TRUE(m.LoadProjects());
        if (GetParam().clashes)
            dialogs.inputAnswers.push_back(AnsiString("Fresh"));
    }
};

TEST_P(NameClashTest, AsksOnlyWhenAnotherProjectBearsTheName)
{
    TZPelmorProjectManager m(kList);
    LoadListed(m);

    TZProjectSection p;
    p.FilePath = GetParam().savedPath;
    p.Name = GetParam().savedName;
    p.ListFlag = true;
    m.SaveProject(p);

    EXPECT_EQ(dialogs.inputs.size(), GetParam().clashes ? 1u : 0u);
    // The default "?" is none of the names in the table, so a Name key that was not written fails
    // the comparison.
    EXPECT_EQ(TIniFile(p.FilePath).ReadString("Project", "Name", "?"),
              GetParam().clashes ? "Fresh" : GetParam().savedName);
}

// A project added to the list is held to the same rule when it is added:
// the chosen name goes into its file, whose other bytes stay as they were.
TEST_P(NameClashTest, AddingAProjectAsksAsSavingDoes)
{
    TZPelmorProjectManager m(kList);
    LoadListed(m);
    const std::string& path = GetParam().savedPath;
    // When the path is the listed one, LoadListed has already written its file; the other rows
    // need the added project's file first.
    if (path != GetParam().listed[0].first)
        WriteProject(path, GetParam().savedName);
    const std::string before = Read(path);

    m.AddProject(path);

    // Fatal on a mismatch, because inputs[0] is read further down.
    ASSERT_EQ(dialogs.inputs.size(), GetParam().clashes ? 1u : 0u);
    if (!GetParam().clashes) {
        EXPECT_EQ(Read(path), before) << "nothing written into the project file";
        return;
    }
    EXPECT_EQ(dialogs.inputs[0].shownValue, GetParam().savedName);
    // The whole file is compared, so this also proves that adding writes the name alone. Saving
    // would have brought Version, PreviousExecuted and the other keys with it.
    EXPECT_EQ(Read(path), "[Project]\r\nName=Fresh\r\nFirstCreatedDate=38000\r\n");
    ASSERT_EQ(m.ProjectSections.size(), 2u);
    EXPECT_EQ(m.ProjectSections[1].Name, "Fresh");
    EXPECT_EQ(m.ProjectSections[1].FirstCreatedDate, 38000);
}

// Names are compared exactly, so Daily and daily do not clash, although paths ignore case. An
// entry does not clash with itself. Two empty names do clash, and so does a project really called
// Not Found with the marker of a missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameClashTest,
    testing::Values(
        TClashCase {"SameNameOtherPath", {{"C:\\Pelmor\\a.prj", "Daily"}}, "C:\\Pelmor\\b.prj", "Daily", true},
        TClashCase {"CaseDiffers", {{"C:\\Pelmor\\a.prj", "Daily"}}, "C:\\Pelmor\\b.prj", "daily", false},
        TClashCase {"OwnEntry", {{"C:\\Pelmor\\a.prj", "Daily"}}, "C:\\Pelmor\\a.prj", "Daily", false},
        TClashCase {"BothWithoutName", {{"C:\\Pelmor\\a.prj", ""}}, "C:\\Pelmor\\b.prj", "", true},
        TClashCase {"NotFoundMarker", {{"C:\\Pelmor\\gone.prj", ""}}, "C:\\Pelmor\\b.prj", "Not Found", true}),
    [](const testing::TestParamInfo<TClashCase>& test) { return test.param.title; });

// Only a name free of clashes ends the loop: cancelling twice and repeating Daily each bring the
// question back, so Weekly is the fourth answer.
TEST_F(ProjectManagerTest, CancelBringsTheSameQuestionBack)
{
    WriteProject("C:\\Pelmor\\a.prj", "Daily");
    WriteProject("C:\\Pelmor\\b.prj", "Daily");
    Write(kList, "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\nC:\\Pelmor\\b.prj=1\r\n");
    TZPelmorProjectManager m(kList);
    ASSERT_TRUE(m.LoadProjects());
    dialogs.inputAnswers = {std::nullopt, AnsiString("Daily"), std::nullopt, AnsiString("Weekly")};

    TZProjectSection p = m.ProjectSections[1];
    // The save reloads the arrays, which replaces the very element passed in. SaveProject must
    // therefore not rely on its argument once the reload has begun.
    m.SaveProject(m.ProjectSections[1]);   // an element of the arrays themselves

    ASSERT_EQ(dialogs.inputs.size(), 4u);
    for (const auto& input : dialogs.inputs) {
        EXPECT_EQ(input.caption, Ansi("プロジェクト名多重定義エラー"));
        EXPECT_EQ(input.prompt, Ansi("他と重ならないプロジェクト名を指定してください"));
        EXPECT_EQ(input.shownValue, "Daily");
        EXPECT_EQ(input.maxLength, 255u);
    }
    EXPECT_EQ(m.ProjectSections[1].Name, "Weekly");
    EXPECT_EQ(p.Name, "Daily");   // the caller's record keeps its name
}

// The new project is checked against each listed one every time: Daily is borne by a.prj and
// Weekly by b.prj, so Monthly is the first name accepted.
TEST_F(ProjectManagerTest, CancelBringsTheAddedProjectsQuestionBack)
{
    WriteProject("C:\\Pelmor\\a.prj", "Daily");
    WriteProject("C:\\Pelmor\\b.prj", "Weekly");
    Write(kList, "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\nC:\\Pelmor\\b.prj=1\r\n");
    WriteProject("C:\\Pelmor\\new.prj", "Daily");
    TZPelmorProjectManager m(kList);
    WatchHooks(m);
    ASSERT_TRUE(m.LoadProjects());
    // Cancel, the same name, then a name the other project bears: each asks again.
    dialogs.inputAnswers = {std::nullopt, AnsiString("Daily"), AnsiString("Weekly"), AnsiString("Monthly")};

    m.AddProject("C:\\Pelmor\\new.prj");

    ASSERT_EQ(dialogs.inputs.size(), 4u);
    for (const auto& input : dialogs.inputs) {
        EXPECT_EQ(input.caption, Ansi("プロジェクト名多重定義エラー"));
        EXPECT_EQ(input.prompt, Ansi("他と重ならないプロジェクト名を指定してください"));
        EXPECT_EQ(input.maxLength, 255u);
    }
    // The question offers the name rejected last, so after the answer Weekly it shows that and no
    // longer the name from the file.
    EXPECT_EQ(dialogs.inputs[3].shownValue, "Weekly");
    EXPECT_EQ(TIniFile("C:\\Pelmor\\new.prj").ReadString("Project", "Name", ""), "Monthly");
    ASSERT_EQ(m.ProjectSections.size(), 3u);
    EXPECT_EQ(m.ProjectSections[2].Name, "Monthly");
    EXPECT_EQ(loaded, 2);   // the load before, and the one reload of the addition
    EXPECT_EQ(Read(kList), "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\nC:\\Pelmor\\b.prj=1\r\nC:\\Pelmor\\new.prj=1\r\n");
}

// Another spelling of a listed key is that entry, not a second project.
TEST_F(ProjectManagerTest, AProjectAddedAgainIsNoClashWithItself)
{
    WriteProject("C:\\Pelmor\\a.prj", "Daily");
    Write(kList, "[Lists]\r\nC:\\Pelmor\\a.prj=0\r\n");
    TZPelmorProjectManager m(kList);
    // Loaded first, so the arrays already hold Daily under the listed spelling. Comparing paths
    // with regard to case would take the addition for a second project of that name.
    ASSERT_TRUE(m.LoadProjects());

    m.AddProject("c:\\pelmor\\A.PRJ");

    EXPECT_TRUE(dialogs.inputs.empty());
    EXPECT_EQ(Read(kList), "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\n");
    EXPECT_EQ(Read("C:\\Pelmor\\a.prj"), "[Project]\r\nName=Daily\r\nFirstCreatedDate=38000\r\n");
}

// With nobody to ask, a clash ends the save instead of asking for ever.
TEST(ProjectManagerWithoutDialogs, AClashRaisesInsteadOfLooping)
{
    TTempPrefix prefix;
    WriteHostFile(prefix.HostOfC("C:\\Pelmor\\a.prj"), "[Project]\r\nName=Daily\r\n");
    WriteHostFile(prefix.HostOfC("C:\\Pelmor\\b.prj"), "[Project]\r\nName=Daily\r\n");
    WriteHostFile(prefix.HostOfC("C:\\Pelmor\\_pelmor.prj"), "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\nC:\\Pelmor\\b.prj=1\r\n");
    TZPelmorProjectManager m("C:\\Pelmor\\_pelmor.prj");
    // No scripted dialogs are installed here. Preparing the list resaves its projects, meets the
    // two Daily entries and has to ask; the exception must pass through the loop that would
    // otherwise repeat the question.
    EXPECT_THROW(m.PrepareList(""), EDialogUnavailable);
}

// The file is created with its header before the section is written, so the header comes first.
// The record's ListFlag was not set, which gives the new list entry the flag 0.
TEST_F(ProjectManagerTest, SavingAMissingProjectFileWritesItsHeaderAfterTheListEntry)
{
    Write(kList, "[Lists]\r\n");
    TZPelmorProjectManager m(kList);
    WatchHooks(m);
    TZProjectSection p;
    p.FilePath = "C:\\Pelmor\\new.prj";
    p.Name = "New";
    p.Version = 3;
    m.SaveProject(p);
    const std::string bytes = Read("C:\\Pelmor\\new.prj");
    // The two extra bytes are the line end that saving the header adds to the constant.
    EXPECT_EQ(bytes.substr(0, ProjectFileHeader.size() + 2), ProjectFileHeader + "\r\n");
    EXPECT_NE(bytes.find("[Project]\r\nName=New\r\nVersion=1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("PreviousExecuted=46000.5\r\n"), std::string::npos);
    EXPECT_EQ(Read(kList), "[Lists]\r\nC:\\Pelmor\\new.prj=0\r\n");
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(unavailable, 0);
}

TEST_F(ProjectManagerTest, AReadOnlyListRaisesTheWriteErrorAndChangesNothing)
{
    const std::string content = "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\n";
    WriteProject("C:\\Pelmor\\a.prj", "A");
    Write(kList, content);
    // Without any write bit the list counts as read-only even when the tests run as root, so the
    // write is refused there too.
    chmod(Host(kList).c_str(), 0444);
    TZPelmorProjectManager m(kList);
    WatchHooks(m);
    try {
        m.AddProject("C:\\Pelmor\\b.prj");
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), std::string(kList) + Ansi(" に書き込めません"));
    }
    EXPECT_EQ(Read(kList), content);
    EXPECT_EQ(loaded + unavailable, 0);
}

// Saving enters the project in the list first and creates its file second. The folder is missing,
// so the second step fails after the first has taken effect, and no hook is called.
TEST_F(ProjectManagerTest, AHeaderThatCannotBeSavedRaisesTheCreateError)
{
    Write(kList, "[Lists]\r\n");
    TZPelmorProjectManager m(kList);
    WatchHooks(m);
    TZProjectSection p;
    p.FilePath = "C:\\Pelmor\\missing\\new.prj";
    try {
        m.SaveProject(p);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        const std::string message = e.what();
        const std::string start = Ansi("ファイル \"C:\\Pelmor\\missing\\new.prj\". ");
        // Only the beginning, with the path, and the end of the message are checked; whatever
        // stands between them is left open.
        EXPECT_EQ(message.substr(0, start.size()), start);
        EXPECT_EQ(message.substr(message.size() - Ansi(" を作成できません").size()), Ansi(" を作成できません"));
    }
    // What was written before the error stays written.
    EXPECT_EQ(Read(kList), "[Lists]\r\nC:\\Pelmor\\missing\\new.prj=0\r\n");
    EXPECT_EQ(loaded + unavailable, 0);
}

// In an update the list is written at its end; a step that raises writes
// what the steps before it (and itself, before the error) changed, as the
// steps would have written it one by one.
TEST_F(ProjectManagerTest, AnUpdateWritesTheListAtItsEndOrAtAnError)
{
    WriteProject("C:\\Pelmor\\a.prj", "A");
    WriteProject("C:\\Pelmor\\b.prj", "B");
    Write(kList, "[Lists]\r\n");
    TZPelmorProjectManager m(kList);
    m.SetListHeld(true);
    m.BeginUpdate();
    m.PrepareList("");
    m.AddProject("C:\\Pelmor\\a.prj");
    m.AddProject("C:\\Pelmor\\b.prj");
    EXPECT_EQ(Read(kList), "[Lists]\r\n") << "not yet";
    ASSERT_EQ(m.ProjectSections.size(), 2u);
    EXPECT_EQ(m.ProjectSections[1].Name, "B");

    TZProjectSection p;
    p.FilePath = "C:\\Pelmor\\missing\\new.prj";
    // The failing save enters its project before it fails to create the file, so that entry is
    // written out along with the two additions before it.
    EXPECT_THROW(m.SaveProject(p), EFCreateError);
    EXPECT_EQ(Read(kList),
              "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\nC:\\Pelmor\\b.prj=1\r\nC:\\Pelmor\\missing\\new.prj=0\r\n");

    // The error does not end the update: a further addition is still accepted, and EndUpdate
    // writes it.
    m.AddProject("C:\\Pelmor\\c.prj");
    m.EndUpdate();
    EXPECT_EQ(Read(kList), "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\nC:\\Pelmor\\b.prj=1\r\n"
                           "C:\\Pelmor\\missing\\new.prj=0\r\nC:\\Pelmor\\c.prj=1\r\n");
    ASSERT_EQ(m.ProjectSections.size(), 4u);
    EXPECT_EQ(m.ProjectSections[3].FilePath, "Not Found");
}

// Each resave reloads the list, so the arrays can become shorter while PrepareList walks over
// them. The loop has to compare its index with the current size; counting to the initial five
// would run past the two records left.
TEST_F(ProjectManagerTest, AListThatShrinksDuringTheResaveStopsTheLoop)
{
    std::string list = "[Lists]\r\n";
    for (char c = 'a'; c <= 'e'; ++c) {
        const std::string path = std::string("C:\\Pelmor\\") + c + ".prj";
        WriteProject(path, std::string(1, c));
        list += path + "=1\r\n";
    }
    Write(kList, list);
    TZPelmorProjectManager m(kList);
    // Another writer cuts the list down to two entries after the first load.
    int loads = 0;
    // Called from within PrepareList, after a load and before the resaves. The counter limits the
    // cut to the first load, so later loads find the short list unchanged.
    m.OnProjectsLoaded = [&](TObject*) {
        if (++loads == 1)
            Write(kList, "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\nC:\\Pelmor\\b.prj=1\r\n");
    };
    m.PrepareList("");
    EXPECT_EQ(m.ProjectSections.size(), 2u);
    // The three entries cut out must not return, which they would if the resave went on with
    // records from the first load.
    EXPECT_EQ(Read(kList), "[Lists]\r\nC:\\Pelmor\\a.prj=1\r\nC:\\Pelmor\\b.prj=1\r\n");
}

} // namespace
