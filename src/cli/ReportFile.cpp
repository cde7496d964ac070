/*
 * Opens the report's destination early and writes the text once at the end, to a file or to
 * standard output.
 */
#include "cli/ReportFile.h"

#include <cerrno>
#include <cstring>
#include <iostream>

bool TReportFile::Open(const std::string& path, std::ostream& err)
{
    path_ = path;
    standardOutput_ = path == "-";
    if (standardOutput_)
        return true;
    // An existing report is emptied here, before the run.
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) {
        err << "pelmor-migrate-cli: cannot write the report " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

bool TReportFile::Write(const std::string& text, std::ostream& err)
{
    std::ostream& out = standardOutput_ ? std::cout : static_cast<std::ostream&>(file_);
    out << text;
    out.flush();
    // Closed before the check below, so that a failure while closing also counts.
    if (!standardOutput_)
        file_.close();
    if (!out) {
        err << "pelmor-migrate-cli: cannot write the report " << path_ << "\n";
        return false;
    }
    return true;
}
