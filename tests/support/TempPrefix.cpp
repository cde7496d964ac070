#include "support/TempPrefix.h"

#include "host/HostPath.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// What the prefixes of both systems share: the host paths of drive C:, and
// file helpers that take UTF-8 paths on either system.

namespace fs = std::filesystem;

namespace {

fs::path Native(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

std::string TTempPrefix::HostOfC(const std::string& utf8WindowsPath) const
{
    std::string rest = utf8WindowsPath;
    if (rest.size() >= 2 && (rest[0] == 'C' || rest[0] == 'c') && rest[1] == ':')
        rest = rest.substr(2);
    // Spelled as the resolver spells a host path.
    const char separator = hostfile::THostPath::Separator();
    for (char& c : rest)
        if (c == '\\')
            c = separator;
    if (!rest.empty() && rest[0] != separator)
        rest.insert(rest.begin(), separator);
    return DriveC() + rest;
}

std::string ReadHostFile(const std::string& hostPath)
{
    std::ifstream in(Native(hostPath), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteHostFile(const std::string& hostPath, const std::string& bytes)
{
    fs::create_directories(Native(hostPath).parent_path());
    std::ofstream out(Native(hostPath), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + hostPath);
}

bool HostExists(const std::string& hostPath)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(Native(hostPath), ec));
}

void MakeHostDirs(const std::string& hostPath)
{
    fs::create_directories(Native(hostPath));
}
