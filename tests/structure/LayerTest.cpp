// The layers of src/ include only downward: platform < store < migration
// < ui < app and cli. Below ui no file includes Qt; the command-line tool
// may take QtCore, never the widgets of ui.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A lower rank may be included by a higher one. app and cli share rank 4, which makes them
// neighbours that may not include each other.
const std::map<std::string, int>& Ranks()
{
    static const std::map<std::string, int> ranks = {
        {"platform", 0}, {"store", 1}, {"migration", 2}, {"ui", 3}, {"app", 4}, {"cli", 4},
    };
    return ranks;
}

// What is wrong with the includes of one file of a layer, one line each.
std::vector<std::string> Violations(const std::string& layer, const std::string& text)
{
    // Group 1 is the opening sign, which tells quoted from angled includes, and group 2 is the
    // path. The match is tied to the line start, so an include behind // is not seen.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> found;
    // A layer missing from Ranks() makes at() throw, so a caller must pass one of its keys.
    const int rank = Ranks().at(layer);
    std::istringstream lines(text);
    std::string line;
    // Counting sits in the loop header, so lines skipped by continue still count and the reported
    // number fits the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include))
            continue;
        const std::string header = match[2];
        const auto slash = header.find('/');
        const std::string where = "line " + std::to_string(number) + ": " + header;
        // The layer is the part before the first slash: "ui/QtAnsi.h" gives "ui". Quoted headers
        // without a folder, or from a folder that is no layer, pass unjudged.
        if (match[1] == "\"" && slash != std::string::npos) {
            const auto included = Ranks().find(header.substr(0, slash));
            if (included == Ranks().end())
                continue;
            // The order of the tests matters little, but the last one needs its own branch: ui has
            // rank 3, below the 4 of cli, so the rank alone would let it through.
            if (included->second > rank)
                found.push_back(where + " is of a higher layer");
            else if (included->second == rank && included->first != layer)
                found.push_back(where + " is of a layer beside this one");
            else if (layer == "cli" && included->first == "ui")
                found.push_back(where + " is of the widgets, which the command-line tool does without");
        }
        // The capital letter decides, so <queue> is not taken for Qt.
        const bool qt = header.rfind("Q", 0) == 0 || header.rfind("Qt", 0) == 0;
        // Only ranks 0 to 2 are held to this, which is why cli may include <QCommandLineParser>.
        if (match[1] == "<" && qt && rank < Ranks().at("ui"))
            found.push_back(where + " is Qt, below the widgets");
    }
    return found;
}

struct TCase {
    const char* name;
    // GoogleTest finds this friend by argument lookup and prints the case name instead of the raw
    // bytes of the struct.
    friend void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }
    const char* layer;
    const char* text;
    std::size_t violations;
};

class IncludeRuleTest : public testing::TestWithParam<TCase> {};

TEST_P(IncludeRuleTest, FlagsWhatRunsUpward)
{
    // Only the number of violations is compared, not their wording.
    EXPECT_EQ(Violations(GetParam().layer, GetParam().text).size(), GetParam().violations);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IncludeRuleTest,
    testing::Values(TCase{"Downward", "migration", "#include \"store/ZPelmorProject.h\"\n#include \"platform/WinPath.h\"", 0},
                    TCase{"OwnLayer", "store", "#include \"store/ZPelmorProject.h\"", 0},
                    TCase{"Upward", "platform", "#include \"migration/MigrationRun.h\"", 1},
                    TCase{"UpwardWithBlanks", "store", "  #  include \"ui/Main.h\"", 1},
                    TCase{"CliToWidgets", "cli", "#include \"ui/QtAnsi.h\"", 1},
                    TCase{"AppBesideCli", "app", "#include \"cli/Options.h\"", 1},
                    TCase{"QtBelowUi", "migration", "#include <QString>", 1},
                    TCase{"QtInUi", "ui", "#include <QWidget>\n#include \"migration/MigrationRun.h\"", 0},
                    TCase{"QtCoreInCli", "cli", "#include <QCommandLineParser>", 0},
                    TCase{"SystemHeaders", "platform", "#include <sys/stat.h>\n#include <queue>", 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LayerTest, EveryFileOfTheTreeIncludesOnlyDownward)
{
    // PELMOR_SOURCE_DIR must come from the build as a string literal naming the folder that holds
    // src.
    const fs::path src = fs::path(PELMOR_SOURCE_DIR) / "src";
    int files = 0;
    for (const auto& [layer, rank] : Ranks()) {
        std::error_code ec;
        // With ec given, a layer folder that cannot be opened yields an empty loop instead of an
        // exception. The file count at the end catches the case where nothing was found at all.
        for (const auto& entry : fs::recursive_directory_iterator(src / layer, ec)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp")
                continue;
            std::ifstream in(entry.path());
            std::ostringstream text;
            text << in.rdbuf();
            ++files;
            // ADD_FAILURE does not stop the test, so one run lists the violations of the whole
            // tree.
            for (const std::string& violation : Violations(layer, text.str()))
                ADD_FAILURE() << entry.path().lexically_relative(src).string() << ", " << violation;
        }
    }
    EXPECT_GT(files, 0) << "no sources under " << src;
}

} // namespace
