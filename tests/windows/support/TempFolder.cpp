/*
 * Makes and removes the folders that tests work in, and reads, writes and looks for files there by
 * the C++ library, so that the host layer is not checked by its own code. Paths come in as UTF-8
 * text and are turned into native ones for each call.
 */
#include "support/TempFolder.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Through u8path, as a plain narrow string would be read in the system's code page.
fs::path Native(const hostfile::THostPath& path)
{
    return fs::u8path(path.Text());
}

std::string Utf8(const fs::path& path)
{
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

TTempFolder::TTempFolder()
{
    wchar_t temp[MAX_PATH + 1] {};
    if (::GetTempPathW(MAX_PATH + 1, temp) == 0)
        throw std::runtime_error("GetTempPathW failed");
    static unsigned counter = 0;
    // The process id keeps parallel runs apart and the counter the folders of one run. A name left
    // over from an earlier run makes the creation fail, and the next number is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::path(temp) / ("pelmor-test-" + std::to_string(::GetCurrentProcessId()) + "-"
                                                     + std::to_string(counter++));
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = hostfile::THostPath(Utf8(candidate));
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}

TTempFolder::~TTempFolder()
{
    // Errors are collected here and dropped, since a destructor must not throw.
    std::error_code ec;
    // Read-only files would keep their folders.
    for (auto it = fs::recursive_directory_iterator(Native(path_), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(Native(path_), ec);
}

std::string ReadWinFile(const hostfile::THostPath& path)
{
    // Binary, so that CR LF stays as it is. A missing file reads as empty text.
    std::ifstream in(Native(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteWinFile(const hostfile::THostPath& path, const std::string& bytes)
{
    fs::create_directories(Native(path).parent_path());
    std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.Text());
}

bool WinExists(const hostfile::THostPath& path)
{
    std::error_code ec;
    // Looks at a link itself, so one whose target is gone still counts as there.
    return fs::exists(fs::symlink_status(Native(path), ec));
}
