#include "cli/ReportFile.h"

#include "platform/HostCalls.h"
#include "platform/HostFile.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <iostream>

namespace {

std::string Reason(const hostfile::TError& error)
{
    return std::strerror(error.code);
}

} // namespace

bool TReportFile::Open(const std::string& path, std::ostream& err)
{
    path_ = path;
    standardOutput_ = path == "-";
    if (standardOutput_)
        return true;
    const auto target = hostfile::PrepareReplace(path);
    const auto may = target ? hostfile::MayCreateIn(hostfile::FolderOf(target->path)) : hostfile::TStatus(target.Error());
    if (!may) {
        err << "pelmor-migrate-cli: cannot write the report " << path << ": " << Reason(may.Error()) << "\n";
        return false;
    }
    return true;
}

bool TReportFile::Write(const std::string& text, std::ostream& err)
{
    if (standardOutput_) {
        std::cout << text;
        std::cout.flush();
        if (!std::cout) {
            err << "pelmor-migrate-cli: cannot write the report to standard output\n";
            return false;
        }
        return true;
    }
    const auto target = hostfile::PrepareReplace(path_);
    hostfile::TStatus written = target ? hostfile::TStatus() : hostfile::TStatus(target.Error());
    if (written) {
        if (const auto replaced = hostfile::ReplaceWith(*target, {text}); !replaced)
            written = replaced.Error();
        else
            written = hostfile::Flush({target->path});
    }
    if (!written) {
        err << "pelmor-migrate-cli: cannot write the report " << path_ << ": " << Reason(written.Error()) << "\n";
        return false;
    }
    return true;
}

TLogFile::~TLogFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool TLogFile::Open(const std::string& path, std::ostream& err)
{
    path_ = path;
    fd_ = hostfile::sys::Open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd_ < 0) {
        err << "pelmor-migrate-cli: cannot write the log " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

void TLogFile::Write(const std::string& text)
{
    if (fd_ < 0 || !failure_.empty())
        return;
    timeval now {};
    ::gettimeofday(&now, nullptr);
    std::tm local {};
    ::localtime_r(&now.tv_sec, &local);
    char stamp[64];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    char zone[16];
    std::strftime(zone, sizeof zone, "%z", &local);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03ld%s ", static_cast<long>(now.tv_usec / 1000), zone);
    std::string lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start || start == 0)
            lines += stamp + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    if (const auto written = hostfile::WriteAll(fd_, lines, path_); !written)
        failure_ = "cannot write the log " + path_ + ": " + Reason(written.Error());
}
