// A registration on a held list, whose steps reload from the manager's own
// snapshot, against the same registration reloading the list and every
// project after each step: after every step the arrays, the notifications,
// the questions asked, the list's bytes and every project file's bytes must
// be the same.

#include "platform/IniFile.h"
#include "store/ZPelmorProject.h"
#include "support/ManualClock.h"
#include "support/ScriptedDialogs.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kFolder = "C:\\Pelmor\\";
const std::string kList = kFolder + "_pelmor.prj";

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Every field of both arrays.
std::string Describe(const TZProjectSections& projects, const TZExecuteSections& executes)
{
    std::string text = std::to_string(projects.size()) + "/" + std::to_string(executes.size()) + "\n";
    for (const TZProjectSection& p : projects)
        text += p.FilePath + "|" + std::to_string(p.ListFlag) + "|" + std::to_string(p.Version) + "|" + p.Name + "|" +
                Number(p.FirstCreatedDate) + "|" + Number(p.UpdateDate) + "|" + Number(p.PreviousExecuted) + "|" +
                Number(p.LastExecutedDate) + "|" + p.Destination + "|" + p.HistoryDestination + "|" +
                std::to_string(p.SourceItems) + "|" + std::to_string(p.Compression) + std::to_string(p.ConfirmFileCheck) +
                std::to_string(p.ConfirmDeleteFile) + std::to_string(p.CheckDestinationSerial) + "|" +
                p.DestinationSerial + "|" + p.HistoryDestinationSerial + "|" + p.ExtraText + "|" +
                std::to_string(p.ErrorRange) + "|" + std::to_string(p.DelayDelete) + "\n";
    for (const TZExecuteSection& e : executes) {
        text += std::to_string(e.Appointment) + "|" + std::to_string(e.Interval) + "|" + std::to_string(e.IdleTime) +
                "|" + std::to_string(e.PerfectInterval) + "|" + std::to_string(e.NormalDone) + "|" +
                std::to_string(e.MaxHistory) + "|" + std::to_string(e.ExecuteOnStarting);
        for (const TZTime& t : e.Times) {
            text += "|" + Number(t.Time) + ":" + std::to_string(t.Day) + ":";
            for (int d = 1; d <= 7; ++d)
                text += std::to_string(t.WeekDay[static_cast<std::size_t>(d)]);
        }
        text += "\n";
    }
    return text;
}

std::string ProjectFile(const std::string& name, const std::string& rest = "FirstCreatedDate=38000\r\n")
{
    return "[Project]\r\nName=" + name + "\r\n" + rest;
}

class TRegistration;

// One case: the folder's files before, the other writer's changes, and the
// steps with the answers to the questions they ask.
struct TCase {
    const char* name;
    friend void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }
    std::map<std::string, std::string> files = {};   // names in C:\Pelmor, the list among them
    std::vector<std::string> added = {};             // AddProject after PrepareList, in order
    std::vector<std::optional<std::string>> answers = {};
    // Made after a first load of the same manager, before the registration.
    std::function<void(const TRegistration&)> before = {};
    // Made after the given number of additions.
    std::size_t meddleAfter = 0;
    std::function<void(const TRegistration&)> meddle = {};
};

// A registration on its own prefix, recording what can be seen after each
// step and at each notification.
class TRegistration {
public:
    TRegistration(const TCase& c, bool update) : case_(c), update_(update)
    {
        clock_.now = 46000.25;
        MakeHostDirs(Host(kFolder));
        for (const auto& [name, bytes] : c.files)
            Put(name, bytes);
        for (const auto& answer : c.answers)
            dialogs_.inputAnswers.push_back(answer ? std::optional<AnsiString>(*answer) : std::nullopt);
    }

    std::string Host(const std::string& windowsPath) const { return prefix_.HostOfC(windowsPath); }
    void Put(const std::string& name, const std::string& bytes) const { WriteHostFile(Host(kFolder + name), bytes); }

    // Runs the steps: the log of what was seen, and how many loads read everything.
    std::vector<std::string> Run()
    {
        TZPelmorProjectManager m(kList);
        m.SetListHeld(true);
        m.OnProjectsLoaded = [&](TObject*) { Seen("loaded", m); };
        m.OnListUnavailable = [&](TObject*) { Seen("unavailable", m); };
        const std::size_t loadsBefore = store_testing::FullLoads();
        if (case_.before) {
            m.LoadProjects();
            case_.before(*this);
        }
        // Inside an update the list is written at its end.
        bool listWritten = true;
        const auto step = [&](const std::string& name, const std::function<void()>& run) {
            clock_.now += 0.125;   // a later moment of reading at each step
            try {
                run();
            } catch (const std::exception& e) {
                log_.push_back(name + " raised " + e.what());
            }
            Seen(name, m, listWritten);
        };
        if (update_) {
            m.BeginUpdate();
            listWritten = false;
        }
        step("PrepareList", [&] { m.PrepareList(""); });
        for (std::size_t i = 0; i < case_.added.size(); ++i) {
            if (case_.meddle && i == case_.meddleAfter)
                case_.meddle(*this);
            step("AddProject " + case_.added[i], [&] { m.AddProject(kFolder + case_.added[i]); });
        }
        step("SaveProject of the first", [&] {
            TZProjectSection first = m.ProjectSections.at(0);
            first.Destination = "E:\\Elsewhere";
            m.SaveProject(first);
        });
        step("SaveProject of a new one", [&] {
            TZProjectSection fresh;
            fresh.FilePath = kFolder + "saved.prj";
            fresh.Name = "Saved";
            fresh.ListFlag = true;
            m.SaveProject(fresh);
        });
        if (update_) {
            listWritten = true;
            step("EndUpdate", [&] { m.EndUpdate(); });
        }
        step("PrepareList again", [&] { m.PrepareList(""); });
        fullLoads = store_testing::FullLoads() - loadsBefore;
        for (const auto& input : dialogs_.inputs)
            log_.push_back("asked about " + input.shownValue);
        return log_;
    }

    std::size_t fullLoads = 0;

private:
    // What the arrays hold; at the end of a step, what the files hold too.
    void Seen(const std::string& what, const TZPelmorProjectManager& m, std::optional<bool> list = std::nullopt)
    {
        std::string entry = what + "\n" + Describe(m.ProjectSections, m.ExecuteSections);
        if (list) {
            std::map<std::string, std::string> bytes;
            for (const auto& file : fs::directory_iterator(Host(kFolder)))
                if (file.is_regular_file() && (*list || file.path().filename() != "_pelmor.prj"))
                    bytes[file.path().filename().string()] = ReadHostFile(file.path().string());
            for (const auto& [name, content] : bytes)
                entry += "== " + name + "\n" + content + "\n";
        }
        log_.push_back(entry);
    }

    const TCase& case_;
    bool update_;
    TTempPrefix prefix_;
    TManualClock clock_;
    TScopedClock scopedClock_ {clock_};
    TScriptedDialogs dialogs_;
    std::vector<std::string> log_;
};

std::string Lists(const std::vector<std::string>& entries)
{
    std::string text = "[Lists]\r\n";
    for (const std::string& entry : entries)
        text += kFolder + entry + "\r\n";
    return text;
}

// Keys of 240 bytes with their zero bytes, as many as bring a list's keys
// to the last few dozen bytes of the key buffer.
std::map<std::string, std::string> NearlyFullList()
{
    std::map<std::string, std::string> files;
    std::string list = "[Lists]\r\n";
    for (int i = 0; i < 68; ++i) {
        const std::string name = "p" + std::string(220, 'x') + std::to_string(1000 + i) + ".prj";
        files[name] = ProjectFile("P" + std::to_string(i));
        list += kFolder + name + "=1\r\n";
    }
    files["_pelmor.prj"] = list;
    return files;
}

class RegistrationEquivalenceTest : public testing::TestWithParam<TCase> {};

TEST_P(RegistrationEquivalenceTest, AHeldListGivesWhatAFullReloadGives)
{
    for (const bool update : {false, true}) {
        // In an update the list is the run's own until it ends: the
        // changes of a writer that comes meanwhile are the next test's.
        if (update && GetParam().meddle)
            continue;
        TRegistration held(GetParam(), update);
        const std::vector<std::string> fast = held.Run();
        std::vector<std::string> full;
        {
            const store_testing::TScopedFullReload reload;
            TRegistration reference(GetParam(), update);
            full = reference.Run();
        }
        ASSERT_EQ(fast.size(), full.size()) << (update ? "in an update" : "step by step");
        for (std::size_t i = 0; i < full.size(); ++i)
            EXPECT_EQ(fast[i], full[i]) << (update ? "in an update, " : "step by step, ") << "entry " << i;
        // The held list was read whole only where everything is read anyway.
        EXPECT_LE(held.fullLoads, GetParam().meddle ? 4u : 3u) << (update ? "in an update" : "step by step");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RegistrationEquivalenceTest,
    testing::Values(
        TCase {.name = "NoListYet",
               .files = {{"a.prj", ProjectFile("A")}, {"c.prj", ProjectFile("C")}},
               .added = {"a.prj", "b.prj", "c.prj"}},
        TCase {.name = "PresentAndMissingEntries",
               .files = {{"_pelmor.prj", Lists({"a.prj=0", "gone.prj=1", "folder=0"})},
                         {"a.prj", ProjectFile("A")},
                         {"folder/x", ""},
                         {"b.prj", ProjectFile("B", "[ExecuteOption]\r\nAppointment=5\r\nTime0=0.5\r\nDay0=300\r\n")}},
               .added = {"b.prj", "A.PRJ", "missing.prj", "b.prj"}},
        TCase {.name = "NameClashes",
               .files = {{"_pelmor.prj", Lists({"a.prj=1", "b.prj=1", "gone.prj=1"})},
                         {"a.prj", ProjectFile("Daily")},
                         {"b.prj", ProjectFile("Daily")},
                         {"c.prj", ProjectFile("Daily")},
                         {"d.prj", ProjectFile("Not Found")},
                         {"e.prj", ProjectFile("daily")}},
               .added = {"c.prj", "d.prj", "e.prj"},
               .answers = {std::nullopt, "Own", "Daily", "Added", "Found"}},
        TCase {.name = "DuplicatedKeysAndOddValues",
               .files = {{"_pelmor.prj", ";comment\r\n[Lists]\r\nC:\\Pelmor\\a.prj=2\r\nc:\\pelmor\\A.PRJ=0\r\n"
                                         "C:\\Pelmor\\b.prj=yes\r\n[Other]\r\nkept=1\r\n[LISTS]\r\nC:\\Pelmor\\c.prj=1"},
                         {"a.prj", ProjectFile("A")},
                         {"b.prj", ProjectFile("B")},
                         {"c.prj", ProjectFile("C")}},
               .added = {"c.prj", "a.prj"}},
        TCase {.name = "ProjectsWithoutDates",
               .files = {{"_pelmor.prj", Lists({"a.prj=1"})},
                         {"a.prj", "[Project]\r\nName=A\r\n"},
                         {"b.prj", "[Project]\r\nName=B\r\nUpdateDate=38000\r\n"}},
               .added = {"b.prj", "c.prj"}},
        TCase {.name = "KeysPastTheKeyBuffer",
               .files = NearlyFullList(),
               .added = {std::string(36, 'q') + ".prj", std::string(20, 'r') + ".prj", "s.prj"}},
        TCase {.name = "AnotherWriterBeforeTheRegistration",
               .files = {{"_pelmor.prj", Lists({"a.prj=1"})}, {"a.prj", ProjectFile("A")}, {"b.prj", ProjectFile("B")}},
               .added = {"c.prj"},
               .before =
                   [](const TRegistration& r) {
                       r.Put("a.prj", ProjectFile("Renamed by another", "Destination=D:\\\r\n"));
                       r.Put("_pelmor.prj", Lists({"a.prj=1", "b.prj=0"}));
                   }},
        TCase {.name = "AnotherWriterOfTheListMeanwhile",
               .files = {{"_pelmor.prj", Lists({"a.prj=1"})},
                         {"a.prj", ProjectFile("A")},
                         {"b.prj", ProjectFile("B")},
                         {"c.prj", ProjectFile("C")}},
               .added = {"b.prj", "c.prj"},
               .meddleAfter = 1,
               .meddle = [](const TRegistration& r) { r.Put("_pelmor.prj", Lists({"b.prj=1", "x.prj=1", "a.prj=0"})); }}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
