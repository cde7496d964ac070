/*
 * Creates a uniquely named folder with a drive_c inside and gives drive C: of this process that
 * folder as its root, through scoped objects kept in drives_. AddDrive puts further ones in the
 * same list, and the destructor drops them all before it deletes the folder.
 */
#include "support/TempPrefix.h"

#include "platform/WinDriveSeam.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& path)
{
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path Native(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

fs::path TemporaryFolder()
{
    wchar_t temp[MAX_PATH + 1] {};
    if (::GetTempPathW(MAX_PATH + 1, temp) == 0)
        throw std::runtime_error("GetTempPathW failed");
    return fs::path(temp);
}

} // namespace

struct TTempPrefix::TDrives {
    std::vector<std::unique_ptr<winpath_testing::TScopedDriveRoot>> roots;
};

TTempPrefix::TTempPrefix() : TTempPrefix(Utf8(TemporaryFolder())) {}

// drives_ is made in the initializer list because the body already calls AddDrive, which pushes
// into it.
TTempPrefix::TTempPrefix(const std::string& base) : drives_(std::make_unique<TDrives>())
{
    static unsigned counter = 0;
    // CreateDirectoryW fails on a name that exists, so a folder left by an earlier process with
    // the same id is passed over and the next counter value tried, up to 100 times.
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        const fs::path candidate =
            Native(base) / ("pelmor-prefix-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++));
        if (::CreateDirectoryW(candidate.c_str(), nullptr))
            root_ = Utf8(candidate);
    }
    if (root_.empty())
        throw std::runtime_error("no temporary folder for a prefix");
    fs::create_directories(Native(DriveC()));
    AddDrive('c', DriveC());
}

TTempPrefix::~TTempPrefix()
{
    drives_.reset();
    std::error_code ec;
    // Read-only files would keep their folders.
    for (auto it = fs::recursive_directory_iterator(Native(root_), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(Native(root_), ec);
}

void TTempPrefix::AddDrive(char letter, const std::string& hostFolder) const
{
    drives_->roots.push_back(std::make_unique<winpath_testing::TScopedDriveRoot>(letter, hostfile::THostPath(hostFolder)));
}
