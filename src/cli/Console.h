#pragma once
// What the tool tells the person watching it, on standard error: status
// lines, messages (kept for the report as well) and the progress of each
// file operation, as a bar that redraws itself on a terminal and as one
// line per file elsewhere (a log file, a pipe).

#include "platform/AnsiString.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

// Texts of the program (Shift-JIS, CR LF line ends) as UTF-8 with LF.
std::string Utf8Text(const AnsiString& text);

class TConsole {
public:
    TConsole(std::ostream& out, bool terminal);
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    // A message that belongs in the report: an error, a warning, a choice
    // made for the user.
    void Tell(const AnsiString& text);
    const std::vector<AnsiString>& Messages() const { return messages_; }

    // A line about where the run is; not kept.
    void Status(const AnsiString& text);

    // What the progress of the next file operation is about ("alice: copy").
    void SetActivity(const AnsiString& activity) { activity_ = activity; }
    void ProgressBegin(std::size_t total);
    void ProgressStep(const AnsiString& file);
    void ProgressEnd();

private:
    void Line(const std::string& utf8);
    void Emit(const std::string& text);
    std::string Bar();

    std::ostream& out_;
    bool terminal_;
    std::vector<AnsiString> messages_;
    AnsiString activity_;
    std::size_t total_ = 0;
    std::size_t done_ = 0;
    bool barShown_ = false;
};
