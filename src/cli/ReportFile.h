#pragma once
// Where the JSON report goes: a file of this system, or standard output
// for "-". The file's place is checked before the run, so that a report
// that cannot be written stops the tool before anything changes; the
// report is written whole beside it and renamed into place at the end, so
// an earlier report stays as it was until the new one is complete.

#include "host/HostFile.h"

#include <optional>
#include <ostream>
#include <string>

class TReportFile {
public:
    // False, with the reason written to err, when the file cannot be written there.
    bool Open(const std::string& path, std::ostream& err);
    bool IsStandardOutput() const { return standardOutput_; }
    // Writes the whole report; false, with the reason, when it could not.
    bool Write(const std::string& text, std::ostream& err);

private:
    std::string path_;
    bool standardOutput_ = false;
};

// The log of --log: every line the run gives, each with its time, appended
// to the file as the run goes, so a run that is stopped or dies leaves the
// steps it took.
class TLogFile {
public:
    TLogFile() = default;
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    bool Open(const std::string& path, std::ostream& err);
    // Appends "<local time> <line>" for each line of text.
    void Write(const std::string& text);
    // The first write that failed, if one did.
    const std::string& Failure() const { return failure_; }

private:
    std::string path_;
    std::optional<hostfile::TAppendFile> file_;
    std::string failure_;
};
