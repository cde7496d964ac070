#include "cli/ReportFile.h"

#include "host/HostFile.h"
#include "host/HostStatus.h"

#include <chrono>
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
    const auto target = hostfile::PrepareReplace(hostfile::THostPath(path));
    const auto may = target ? hostfile::MayCreateIn(target->path.Folder()) : hostfile::TStatus(target.Error());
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
    const auto target = hostfile::PrepareReplace(hostfile::THostPath(path_));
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

bool TLogFile::Open(const std::string& path, std::ostream& err)
{
    path_ = path;
    auto file = hostfile::TAppendFile::Open(hostfile::THostPath(path));
    if (!file) {
        err << "pelmor-migrate-cli: cannot write the log " << path << ": " << Reason(file.Error()) << "\n";
        return false;
    }
    file_ = std::move(*file);
    return true;
}

void TLogFile::Write(const std::string& text)
{
    if (!file_ || !failure_.empty())
        return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    ::localtime_r(&seconds, &local);
    char stamp[64];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    char zone[16];
    std::strftime(zone, sizeof zone, "%z", &local);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03ld%s ", static_cast<long>(milliseconds), zone);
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
    if (const auto written = file_->Append(lines); !written)
        failure_ = "cannot write the log " + path_ + ": " + Reason(written.Error());
}
