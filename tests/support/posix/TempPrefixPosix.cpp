#include "support/TempPrefix.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TTempPrefix::TTempPrefix() : TTempPrefix(fs::temp_directory_path().string()) {}

TTempPrefix::TTempPrefix(const std::string& base)
{
    std::string templ = (fs::path(base) / "pelmor-prefix-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = templ;
    fs::create_directories(root_ + "/drive_c");
    fs::create_directories(root_ + "/dosdevices");
    fs::create_directory_symlink("../drive_c", root_ + "/dosdevices/c:");
    fs::create_directory_symlink("/", root_ + "/dosdevices/z:");
    if (const char* old = std::getenv("WINEPREFIX")) {
        hadPrefix_ = true;
        oldPrefix_ = old;
    }
    setenv("WINEPREFIX", root_.c_str(), 1);
}

TTempPrefix::~TTempPrefix()
{
    if (hadPrefix_)
        setenv("WINEPREFIX", oldPrefix_.c_str(), 1);
    else
        unsetenv("WINEPREFIX");
    std::error_code ec;
    // Give back write rights that a test took away, so everything goes.
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
}

std::string TTempPrefix::HostOfC(const std::string& utf8WindowsPath) const
{
    std::string rest = utf8WindowsPath;
    if (rest.size() >= 2 && (rest[0] == 'C' || rest[0] == 'c') && rest[1] == ':')
        rest = rest.substr(2);
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    if (!rest.empty() && rest[0] != '/')
        rest = "/" + rest;
    return DriveC() + rest;
}

void TTempPrefix::AddDrive(char letter, const std::string& hostFolder) const
{
    fs::create_directory_symlink(hostFolder, root_ + "/dosdevices/" + std::string(1, letter) + ":");
}

std::string ReadHostFile(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteHostFile(const std::string& hostPath, const std::string& bytes)
{
    fs::create_directories(fs::path(hostPath).parent_path());
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + hostPath);
}

bool HostExists(const std::string& hostPath)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(hostPath, ec));
}

void MakeHostDirs(const std::string& hostPath)
{
    fs::create_directories(hostPath);
}
