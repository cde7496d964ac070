// Windows paths on Windows: they are the host's own paths. Each drive is
// its own root, the application-data folder is the one the shell gives,
// and the users are the profiles of the machine.
#include "platform/WinPath.h"
#include "platform/WinDriveSeam.h"

#include "host/HostStatus.h"
#include "host/win32/Shell.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace winpath {

namespace {

// The roots that tests gave drives (WinDriveSeam.h), and how often they
// changed, so that the table is made again after a change.
struct TDriveRoots {
    // Index 0 is A:. An empty entry means that no test has claimed the drive, so the system's own
    // root applies.
    std::array<std::optional<THostPath>, 26> roots;
    // Counts up when a root is set and again when it is put back. Drives() compares it with the
    // count it last saw.
    unsigned changes = 0;
};

// The one store that Drives(), OnGivenRoot() and TScopedDriveRoot share. A local static is built
// at first use, so it is ready whichever of them runs first.
TDriveRoots& GivenRoots()
{
    static TDriveRoots given;
    return given;
}

// The path with "\" for "/", the form a root is compared in.
std::string Backslashed(std::string text)
{
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text;
}

bool SameAscii(std::string_view a, std::string_view b)
{
    // The casts matter: std::tolower is undefined for a negative char, and the bytes of non-ASCII
    // names can be negative.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The drive whose given root holds text (the longest such root), and the
// rest of text below it.
std::optional<std::pair<std::size_t, std::string>> OnGivenRoot(const std::string& text)
{
    std::optional<std::pair<std::size_t, std::string>> best;
    std::size_t bestLength = 0;
    const auto& given = GivenRoots().roots;
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (!given[i])
            continue;
        std::string root = Backslashed(given[i]->Text());
        while (root.size() > 3 && root.back() == '\\')
            root.pop_back();
        // The character after the root must be a separator or the end of the text. With root
        // "C:\tmp\d", "C:\tmp\d\a" matches and leaves "\a", while "C:\tmp\data" shares the letters
        // but is refused.
        const bool holds = text.size() >= root.size() && SameAscii(std::string_view(text).substr(0, root.size()), root)
                           && (text.size() == root.size() || text[root.size()] == '\\');
        if (holds && root.size() > bestLength) {
            bestLength = root.size();
            best = std::pair(i, text.substr(root.size()));
        }
    }
    return best;
}

} // namespace

// Windows has no prefix, so this is the empty path.
THostPath WinePrefix()
{
    return THostPath();
}

// Returns a reference to one static table, which a later call may refill. Copy an entry that has
// to outlive the next call.
const TDriveTable& Drives()
{
    static std::uint32_t mask = 0;
    static unsigned changes = 0;
    static bool made = false;
    static TDriveTable table;
    const std::uint32_t now = hostfile::win32::DriveMask();
    const TDriveRoots& given = GivenRoots();
    // The first call has to fill the table whatever the mask is, hence the separate flag. After
    // that a drive that comes or goes, or a changed test root, triggers a refill.
    if (!made || now != mask || given.changes != changes) {
        made = true;
        mask = now;
        changes = given.changes;
        // A test's root wins over the system's drive and also works for a letter the system lacks.
        // Otherwise bit i stands for letter i: mask 4 has bit 2 set and gives "C:\". Drives that
        // have gone are reset to empty.
        for (std::size_t i = 0; i < 26; ++i)
            table.roots[i] = given.roots[i] ? given.roots[i]
                             : (now & (1u << i)) != 0
                                 ? std::optional<THostPath>(THostPath(std::string(1, static_cast<char>('A' + i)) + ":\\"))
                                 : std::nullopt;
    }
    return table;
}

std::optional<AnsiString> ToWindowsPath(const THostPath& hostPath)
{
    if (hostPath.Empty())
        return std::nullopt;
    std::string text = Backslashed(hostPath.Text());
    const bool absolute = text.size() >= 3 && text[1] == ':' && text[2] == '\\';
    if (!absolute) {
        const auto current = hostfile::CurrentFolder();
        if (!current || text.rfind("\\\\", 0) == 0)
            return std::nullopt;   // a share has no drive letter
        // A path from the root of the current drive borrows that drive's two characters: with
        // "C:\work" current, "\tmp\a" becomes "C:\tmp\a".
        if (!text.empty() && text[0] == '\\')
            text = current->Text().substr(0, 2) + text;
        else
            text = Backslashed(current->Join(text).Text());
    }
    // The current folder may itself lie on a share, and then the completed text still has no drive
    // letter.
    if (text.size() < 3 || text[1] != ':')
        return std::nullopt;
    // Goes back from a test's root to its drive. If X: was given "C:\tmp\x", then "C:\tmp\x\a"
    // becomes "X:\a", and the root itself, whose rest is empty, becomes "X:\".
    if (auto given = OnGivenRoot(text)) {
        std::string rest = given->second.empty() ? "\\" : given->second;
        text = std::string(1, static_cast<char>('A' + given->first)) + ":" + rest;
    }
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return Utf8ToAnsi(text);
}

AnsiString AppDataFolder()
{
    // The root of C: stands in both when the shell names no folder and when the folder has no
    // Windows path.
    if (const auto folder = hostfile::win32::RoamingAppDataFolder())
        if (auto ansi = ToWindowsPath(*folder))
            return std::move(*ansi);
    return "C:\\";
}

TUserFolders UserFolders()
{
    TUserFolders found;
    const auto profiles = hostfile::win32::UserProfiles();
    if (!profiles)
        return found;
    for (const auto& profile : *profiles) {
        const auto name = Utf8ToAnsi(profile.name);
        const auto appData = ToWindowsPath(profile.folder.Join("AppData").Join("Roaming"));
        // Either failed conversion puts the profile among the unnamed, so an entry in users has
        // both its strings.
        if (!name || !appData)
            found.unnamed.push_back(profile.name);
        else
            found.users.push_back({*name, *appData});
    }
    std::sort(found.users.begin(), found.users.end(),
              [](const TUserFolder& a, const TUserFolder& b) { return a.user < b.user; });
    std::sort(found.unnamed.begin(), found.unnamed.end());
    return found;
}

} // namespace winpath

namespace winpath_testing {

// Setting bit 0x20 folds upper case to lower: 'C' becomes 'c', index 2. For a character that is no
// letter, at() throws before anything has changed.
TScopedDriveRoot::TScopedDriveRoot(char letter, hostfile::THostPath root)
    : index_(static_cast<std::size_t>((letter | 0x20) - 'a'))
{
    auto& given = winpath::GivenRoots();
    previous_ = given.roots.at(index_);
    given.roots[index_] = std::move(root);
    ++given.changes;
}

// Puts back what the constructor found, so nested objects on one drive must end in reverse order.
// The count goes up here too: lowering it could bring back a number Drives() has already seen.
TScopedDriveRoot::~TScopedDriveRoot()
{
    auto& given = winpath::GivenRoots();
    given.roots[index_] = std::move(previous_);
    ++given.changes;
}

} // namespace winpath_testing
