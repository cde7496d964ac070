// The layers of src/ include only downward: host < platform < store <
// migration < ui < app, and cli beside ui (the two programs apart). Below ui
// no file includes Qt; the command-line tool may take QtCore, never the
// widgets of ui. The host layer is the floor that another operating system
// replaces: no header but those of a folder of one system (src/host/posix/,
// src/cli/posix/, ...) includes a POSIX header, and below the widgets no
// file but the host's own for its system calls the C library's file
// functions.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int>& Ranks()
{
    static const std::map<std::string, int> ranks = {
        {"host", 0}, {"platform", 1}, {"store", 2}, {"migration", 3}, {"ui", 4}, {"app", 5}, {"cli", 4},
    };
    return ranks;
}

// The folders of the host layer that hold one system's implementation:
// the only ones that reach the system's files.
const std::set<std::string>& HostSystemFolders()
{
    static const std::set<std::string> folders = {"host/posix", "host/win32"};
    return folders;
}

// The folders of one system's code in any layer (the host's, and such as
// the tool's processes and signals), whose headers may be the system's own.
const std::set<std::string>& SystemFolderNames()
{
    static const std::set<std::string> names = {"posix", "win32"};
    return names;
}

// The layers that reach files only through the host layer. The widgets and
// the start-up are left to Qt, whose own names (close(), read()) are no
// calls of the C library.
const std::set<std::string>& LayersWithoutFileCalls()
{
    static const std::set<std::string> layers = {"host", "platform", "store", "migration", "cli"};
    return layers;
}

// Calls look(line, "line N: ") for each line of text.
template <typename Look>
void ForEachLine(const std::string& text, Look look)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
        look(line, "line " + std::to_string(number) + ": ");
}

// What is wrong with the includes of one file of a layer, one line each.
std::vector<std::string> Violations(const std::string& layer, const std::string& text)
{
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> found;
    const int rank = Ranks().at(layer);
    ForEachLine(text, [&](const std::string& line, const std::string& at) {
        std::smatch match;
        if (!std::regex_search(line, match, include))
            return;
        const std::string header = match[2];
        const auto slash = header.find('/');
        const std::string where = at + header;
        if (match[1] == "\"" && slash != std::string::npos) {
            const auto included = Ranks().find(header.substr(0, slash));
            if (included == Ranks().end())
                return;
            if (included->second > rank)
                found.push_back(where + " is of a higher layer");
            else if (included->second == rank && included->first != layer)
                found.push_back(where + " is of a layer beside this one");
            else if (layer == "cli" && included->first == "ui")
                found.push_back(where + " is of the widgets, which the command-line tool does without");
            else if (layer == "app" && included->first == "cli")
                found.push_back(where + " is of the other program");
        }
        const bool qt = header.rfind("Q", 0) == 0 || header.rfind("Qt", 0) == 0;
        if (match[1] == "<" && qt && rank < Ranks().at("ui"))
            found.push_back(where + " is Qt, below the widgets");
    });
    return found;
}

// The POSIX headers a header of the system-neutral code includes.
std::vector<std::string> PosixIncludes(const std::string& text)
{
    static const std::regex posix(
        R"(^\s*#\s*include\s*<((sys|arpa|netinet|linux)/[^>]+|unistd\.h|fcntl\.h|dirent\.h|pwd\.h|grp\.h|)"
        R"(spawn\.h|termios\.h|poll\.h|dlfcn\.h|pthread\.h|langinfo\.h|iconv\.h|libgen\.h|fnmatch\.h|glob\.h|)"
        R"(ftw\.h|utime\.h|mntent\.h|semaphore\.h|syslog\.h|netdb\.h)>)");
    std::vector<std::string> found;
    ForEachLine(text, [&](const std::string& line, const std::string& at) {
        std::smatch match;
        if (std::regex_search(line, match, posix))
            found.push_back(at + "<" + match[1].str() + ">");
    });
    return found;
}

// The calls of the C library's file functions in one file, comments and
// texts left out. A member of that name (file.open(...)) is not one, nor is
// a function of ours in a namespace (hostfile::Remove). Reads and writes of
// a descriptor are left to the rule on opening one: the same calls serve
// pipes and sockets.
std::vector<std::string> FileCalls(const std::string& text)
{
    static const std::regex quoted(R"("(\\.|[^"\\])*"|'(\\.|[^'\\])*')");
    static const std::regex call(
        R"((^|[^\w.>:]|std::|[^\w]::)(open|openat|creat|fopen|freopen|stat|lstat|fstat|fstatat|statx|statvfs|)"
        R"(fstatvfs|statfs|fstatfs|access|faccessat|rename|renameat|renameat2|unlink|unlinkat|rmdir|)"
        R"(mkdir|mkdirat|opendir|fdopendir|readdir|closedir|scandir|realpath|readlink|getcwd|chdir|chmod|)"
        R"(fchmod|chown|fchown|lchown|utime|utimes|utimensat|futimens|truncate|ftruncate|link|linkat|symlink|)"
        R"(fsync|fdatasync|sync|syncfs|flock|copy_file_range|sendfile|pread|pwrite|mkstemp|mkdtemp|tmpfile)\s*\()");
    std::vector<std::string> found;
    bool inComment = false;
    ForEachLine(text, [&](const std::string& line, const std::string& at) {
        std::string code;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (inComment) {
                if (line.compare(i, 2, "*/") == 0) {
                    inComment = false;
                    ++i;
                }
            } else if (line.compare(i, 2, "/*") == 0) {
                inComment = true;
                ++i;
            } else if (line.compare(i, 2, "//") == 0) {
                break;
            } else {
                code += line[i];
            }
        }
        code = std::regex_replace(code, quoted, "\"\"");
        for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it)
            found.push_back(at + (*it)[2].str() + "()");
    });
    return found;
}

struct TIncludeCase {
    const char* name;
    friend void PrintTo(const TIncludeCase& c, std::ostream* os) { *os << c.name; }
    const char* layer;
    const char* text;
    std::size_t violations;
};

class IncludeRuleTest : public testing::TestWithParam<TIncludeCase> {};

TEST_P(IncludeRuleTest, FlagsWhatRunsUpward)
{
    // Only the number of violations is compared, not their wording.
    EXPECT_EQ(Violations(GetParam().layer, GetParam().text).size(), GetParam().violations);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IncludeRuleTest,
    testing::Values(TIncludeCase{"Downward", "migration", "#include \"store/ZPelmorProject.h\"\n#include \"platform/WinPath.h\"", 0},
                    TIncludeCase{"OwnLayer", "store", "#include \"store/ZPelmorProject.h\"", 0},
                    TIncludeCase{"PlatformOnHost", "platform", "#include \"host/HostFile.h\"", 0},
                    TIncludeCase{"HostOnPlatform", "host", "#include \"platform/AnsiString.h\"", 1},
                    TIncludeCase{"Upward", "platform", "#include \"migration/MigrationRun.h\"", 1},
                    TIncludeCase{"UpwardWithBlanks", "store", "  #  include \"ui/Main.h\"", 1},
                    TIncludeCase{"CliToWidgets", "cli", "#include \"ui/QtAnsi.h\"", 1},
                    TIncludeCase{"AppBesideCli", "app", "#include \"cli/Options.h\"", 1},
                    TIncludeCase{"QtBelowUi", "migration", "#include <QString>", 1},
                    TIncludeCase{"QtInHost", "host", "#include <QFile>", 1},
                    TIncludeCase{"QtInUi", "ui", "#include <QWidget>\n#include \"migration/MigrationRun.h\"", 0},
                    TIncludeCase{"QtCoreInCli", "cli", "#include <QCommandLineParser>", 0},
                    TIncludeCase{"SystemHeaders", "platform", "#include <sys/stat.h>\n#include <queue>", 0}),
    [](const auto& test) { return std::string(test.param.name); });

struct TSystemCase {
    const char* name;
    friend void PrintTo(const TSystemCase& c, std::ostream* os) { *os << c.name; }
    const char* text;
    std::size_t posixIncludes;
    std::size_t fileCalls;
};

class SystemRuleTest : public testing::TestWithParam<TSystemCase> {};

TEST_P(SystemRuleTest, FindsPosixHeadersAndFileCalls)
{
    EXPECT_EQ(PosixIncludes(GetParam().text).size(), GetParam().posixIncludes);
    EXPECT_EQ(FileCalls(GetParam().text).size(), GetParam().fileCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemRuleTest,
    testing::Values(
        TSystemCase{"StandardHeaders", "#include <cstdio>\n#include <string>\n#include <time.h>", 0, 0},
        TSystemCase{"PosixHeaders", "#include <sys/stat.h>\n#include <unistd.h>\n# include <dirent.h>", 3, 0},
        TSystemCase{"GlobalCall", "if (::stat(path, &st) != 0)", 0, 1},
        TSystemCase{"PlainCalls", "fd = open(p, O_RDONLY); n = pread(fd, b, 4, 0); unlink(p);", 0, 3},
        TSystemCase{"DescriptorsOfPipes", "n = ::read(socket, b, 4); ::write(2, t, n); ::close(socket);", 0, 0},
        TSystemCase{"StandardLibraryCall", "std::rename(a, b); std::fopen(a, \"r\");", 0, 2},
        TSystemCase{"AlgorithmsOfTheSameName", "v.erase(std::remove(v.begin(), v.end(), x), v.end());", 0, 0},
        TSystemCase{"Members", "file_.open(path); out->write(text); view.ReadSection(s, k);", 0, 0},
        TSystemCase{"OurOwnFunctions", "hostfile::Remove(p); Flush(paths); MakeFolders(p); hostfile::StatusOf(p);", 0, 0},
        TSystemCase{"WordsOfComments", "// stat(path) and open() ...\n/* unlink(a) */ x = 1;", 0, 0},
        TSystemCase{"WordsOfTexts", "Tell(\"cannot open(file)\");", 0, 0},
        TSystemCase{"LongerNames", "ListFolder(f); Readable(p); Statistics(x); reopen(y);", 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// Every source file of src/, with its layer and its path below src/.
struct TSource {
    std::string layer;
    fs::path path;
    std::string relative;
};

std::vector<TSource> Sources()
{
    const fs::path src = fs::path(PELMOR_SOURCE_DIR) / "src";
    std::vector<TSource> sources;
    for (const auto& [layer, rank] : Ranks()) {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(src / layer, ec)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".h" || extension == ".cpp")
                sources.push_back({layer, entry.path(), entry.path().lexically_relative(src).generic_string()});
        }
    }
    return sources;
}

std::string TextOf(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool InHostSystemFolder(const std::string& relative)
{
    for (const std::string& folder : HostSystemFolders())
        if (relative.rfind(folder + "/", 0) == 0)
            return true;
    return false;
}

bool InSystemFolder(const fs::path& relative)
{
    for (const auto& part : relative.parent_path())
        if (SystemFolderNames().count(part.string()))
            return true;
    return false;
}

TEST(LayerTest, EveryFileOfTheTreeIncludesOnlyDownward)
{
    const std::vector<TSource> sources = Sources();
    for (const TSource& source : sources)
        for (const std::string& violation : Violations(source.layer, TextOf(source.path)))
            ADD_FAILURE() << source.relative << ", " << violation;
    EXPECT_GT(sources.size(), 0u) << "no sources under " << PELMOR_SOURCE_DIR << "/src";
}

TEST(LayerTest, OnlyTheHostsSystemFoldersSeeTheSystem)
{
    std::size_t neutral = 0;
    for (const TSource& source : Sources()) {
        if (InHostSystemFolder(source.relative))
            continue;
        ++neutral;
        const std::string text = TextOf(source.path);
        if (source.path.extension() == ".h" && !InSystemFolder(fs::path(source.relative)))
            for (const std::string& header : PosixIncludes(text))
                ADD_FAILURE() << source.relative << ", " << header
                              << " is a POSIX header outside the folders of one system";
        if (LayersWithoutFileCalls().count(source.layer))
            for (const std::string& call : FileCalls(text))
                    ADD_FAILURE() << source.relative << ", " << call
                                  << " is the C library's; files are reached through src/host/";
    }
    EXPECT_GT(neutral, 0u);
}

} // namespace
