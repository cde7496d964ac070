#pragma once
// Where the JSON report goes: a file of this system, opened before the run
// so that a report that cannot be written stops the tool before anything
// changes, or standard output for "-".

#include <fstream>
#include <ostream>
#include <string>

class TReportFile {
public:
    // False, with the reason written to err, when the file cannot be made.
    bool Open(const std::string& path, std::ostream& err);
    bool IsStandardOutput() const { return standardOutput_; }
    // Writes the whole report; false, with the reason, when it could not.
    bool Write(const std::string& text, std::ostream& err);

private:
    std::string path_;
    bool standardOutput_ = false;
    std::ofstream file_;
};
