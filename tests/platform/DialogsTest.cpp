/*
 * Checks which folder an open dialog starts in for a given file name, using a drive C: under a
 * temporary prefix. Each case creates its folders first, then compares the answer, which ends with
 * a backslash. One separate test removes drive C: and expects an empty answer.
 */
#include "platform/Dialogs.h"

#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct TStartCase {
    const char* name;
    std::vector<std::string> folders;   // made on drive C: beforehand
    AnsiString fileName;
    AnsiString expected;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside TStartCase; failures
// then show the case's name.
void PrintTo(const TStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenDialogStart : public testing::TestWithParam<TStartCase> {};

TEST_P(OpenDialogStart, IsTheFileNamesFolderElseTheProgramFolderElseDriveC)
{
    const TStartCase& c = GetParam();
    TTempPrefix prefix;
    for (const std::string& folder : c.folders)
        std::filesystem::create_directories(prefix.HostOfC(folder));
    EXPECT_EQ(OpenDialogStartFolder(c.fileName), c.expected);
}

const char* const kProgram = "C:\\Program Files\\Pelmor";

// The first case has both folders, which shows that the file name's own folder wins. A folder
// found in another case is returned as it was typed, "c:\OLD\", not as it is spelled on disk.
INSTANTIATE_TEST_SUITE_P(
    Folders, OpenDialogStart,
    testing::Values(
        TStartCase {"FileNamesFolder", {"C:\\Old", kProgram}, "C:\\Old\\_pelmor.prj", "C:\\Old\\"},
        TStartCase {"FileNamesFolderInAnotherCase", {"C:\\Old"}, "c:\\OLD\\x.prj", "c:\\OLD\\"},
        TStartCase {"FolderOfAMissingFile", {"C:\\Old"}, "C:\\Old\\gone.prj", "C:\\Old\\"},
        TStartCase {"MissingFolder", {kProgram}, "C:\\Gone\\_pelmor.prj", "C:\\Program Files\\Pelmor\\"},
        TStartCase {"NoDrive", {kProgram}, "Q:\\Old\\_pelmor.prj", "C:\\Program Files\\Pelmor\\"},
        TStartCase {"NameAlone", {kProgram}, "_pelmor.prj", "C:\\Program Files\\Pelmor\\"},
        TStartCase {"NothingGiven", {kProgram}, "", "C:\\Program Files\\Pelmor\\"},
        TStartCase {"NoProgramFolder", {"C:\\Program Files"}, "", "C:\\"}),
    [](const auto& named) { return std::string(named.param.name); });

// Without drive C: there is nowhere to start; the dialog picks a place.
TEST(OpenDialogStartWithoutDriveC, IsEmpty)
{
    TTempPrefix prefix;
    std::filesystem::remove(prefix.Root() + "/dosdevices/c:");
    EXPECT_EQ(OpenDialogStartFolder("C:\\Old\\_pelmor.prj"), "");
}

} // namespace
