/*
 * Turns a filled TCliReport into an exit status, a JSON document, a readable plan or a closing
 * table, without changing the report. Figures are not stored but derived from rows and file
 * statuses when needed: CountsOf does it for one user and Totals adds the users up, so the JSON
 * and the table rest on the same counting. Paths are converted from Shift-JIS at the moment they
 * are written, while user names and messages are UTF-8 already.
 */
#include "cli/CliReport.h"

#include "cli/CliOptions.h"
#include "cli/Console.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

namespace {

using json = nlohmann::ordered_json;

// JSON strings must be UTF-8; raw Shift-JIS bytes put into the document would come out as
// replacement characters.
json Path(const AnsiString& path)
{
    return AnsiToUtf8Lenient(path);
}

json Paths(const std::vector<AnsiString>& paths)
{
    // A default-made json value is null, so starting from array() is what makes an empty list
    // appear as [].
    json list = json::array();
    for (const AnsiString& path : paths)
        list.push_back(Path(path));
    return list;
}

json Optional(const std::optional<std::string>& text)
{
    // An absent text is written as null, so the key is present in either case.
    return text ? json(*text) : json(nullptr);
}

// The user count is left out for a single user, where it could only be 1.
json CountsJson(const TCounts& counts, bool withUsers)
{
    json object = json::object();
    if (withUsers)
        object["users"] = counts.users;
    object["projects"] = counts.projects;
    object["migrated"] = counts.migrated;
    object["files"] = counts.files;
    object["copied"] = counts.copied;
    object["identical"] = counts.identical;
    object["replaced"] = counts.replaced;
    object["failed"] = counts.failed;
    object["bytes"] = counts.bytes;
    // Rounded to milliseconds: 1.23456 becomes 1234.56, then 1235, then 1.235.
    object["seconds"] = std::round(counts.seconds * 1000) / 1000;
    return object;
}

const char* SeverityName(TSeverity severity)
{
    switch (severity) {
    case TSeverity::Error:
        return "error";
    case TSeverity::Warning:
        return "warning";
    case TSeverity::Note:
        break;
    }
    return "note";
}

std::string SignalName(int signal)
{
    // SIGHUP is not defined on every platform, hence the guard; a signal without a case here is
    // written with its number, as in "signal 10".
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
#ifdef SIGHUP
    case SIGHUP:
        return "SIGHUP";
#endif
    default:
        return "signal " + std::to_string(signal);
    }
}

TCounts Totals(const TCliReport& report)
{
    TCounts total;
    // Skipped users are left out altogether: with three users, one of them skipped, the total says
    // 2 users.
    for (const TUserReport& user : report.users)
        if (user.result != TUserResult::Skipped)
            total += CountsOf(user);
    // Replaces the sum of the users' times with the run's own time, which also covers work done
    // outside any one user.
    total.seconds = report.seconds;
    return total;
}

} // namespace

TCounts& TCounts::operator+=(const TCounts& other)
{
    // A field added to TCounts must be added here too, or it stays 0 in the totals.
    users += other.users;
    projects += other.projects;
    migrated += other.migrated;
    files += other.files;
    copied += other.copied;
    identical += other.identical;
    replaced += other.replaced;
    failed += other.failed;
    bytes += other.bytes;
    seconds += other.seconds;
    return *this;
}

TCounts CountsOf(const TUserReport& user)
{
    TCounts counts;
    counts.users = 1;
    counts.projects = user.rows.size();
    counts.seconds = user.seconds;
    for (const TRowReport& row : user.rows) {
        // A row counts as migrated only if it is registered and none of its files is Failed or
        // NotCopied. A registered row without files therefore counts. Example: a registered row
        // with a Copied file of 100 bytes and an Identical one of 50 gives files 2, copied 1,
        // identical 1, bytes 100 and migrated 1.
        bool whole = row.registered;
        for (const TFileReport& file : row.files) {
            ++counts.files;
            switch (file.status) {
            case TFileStatus::Copied:
                ++counts.copied;
                counts.bytes += file.bytes;
                break;
            case TFileStatus::Replaced:
                ++counts.replaced;
                counts.bytes += file.bytes;
                break;
            case TFileStatus::Identical:
                ++counts.identical;
                break;
            case TFileStatus::Failed:
                ++counts.failed;
                whole = false;
                break;
            // Such a file appears in no counter but files, so files can exceed the sum of copied,
            // replaced, identical and failed.
            case TFileStatus::NotCopied:
                whole = false;
                break;
            }
        }
        counts.migrated += whole ? 1 : 0;
    }
    return counts;
}

int ExitStatus(const TCliReport& report)
{
    // The signal is known only to the report, so this case cannot be left to the overload below:
    // SIGTERM gives 128 + 15 = 143, and a report without a signal gives 128.
    if (report.result == TRunResult::Interrupted)
        return kExitSignalBase + report.signal.value_or(0);
    return ExitStatus(report.result);
}

int ExitStatus(TRunResult result)
{
    switch (result) {
    case TRunResult::Done:
    case TRunResult::DryRun:
        return kExitDone;
    case TRunResult::Partial:
    case TRunResult::Failed:
        return kExitFailed;
    case TRunResult::Interrupted:
        return kExitSignalBase;
    // Leaves the switch for kExitUsage, so bad input exits with 2 although ResultName calls it
    // "failed", like a run that exits with 1.
    case TRunResult::BadInput:
        break;
    }
    return kExitUsage;
}

const char* ResultName(TRunResult result)
{
    switch (result) {
    case TRunResult::Done:
        return "done";
    case TRunResult::DryRun:
        return "dry-run";
    case TRunResult::Partial:
        return "partial";
    case TRunResult::Interrupted:
        return "interrupted";
    case TRunResult::Failed:
    case TRunResult::BadInput:
        break;
    }
    return "failed";
}

const char* UserResultName(TUserResult result)
{
    switch (result) {
    case TUserResult::Done:
        return "done";
    case TUserResult::Planned:
        return "planned";
    case TUserResult::Failed:
        return "failed";
    case TUserResult::NotStarted:
        return "not-started";
    case TUserResult::Interrupted:
        return "interrupted";
    case TUserResult::Skipped:
        break;
    }
    return "skipped";
}

const char* FileStatusName(TFileStatus status)
{
    switch (status) {
    case TFileStatus::Copied:
        return "copied";
    case TFileStatus::Identical:
        return "identical";
    case TFileStatus::Replaced:
        return "replaced";
    case TFileStatus::Failed:
        return "failed";
    case TFileStatus::NotCopied:
        break;
    }
    return "not-copied";
}

std::string ReportJson(const TCliReport& report)
{
    json users = json::array();
    for (const TUserReport& user : report.users) {
        json rows = json::array();
        for (const TRowReport& row : user.rows) {
            json files = json::array();
            // nlohmann makes an object of a braced list only when each element is a pair that
            // starts with a string; one element of another shape would turn the whole into an
            // array. The bytes here are the file's size whatever its status, while the counts add
            // up only bytes written.
            for (const TFileReport& file : row.files)
                files.push_back({{"from", Path(file.from)},
                                 {"to", Path(file.to)},
                                 {"status", FileStatusName(file.status)},
                                 {"bytes", file.bytes},
                                 {"reason", Optional(file.reason)}});
            rows.push_back({{"origin", Path(row.origin)},
                            {"target", Path(row.target)},
                            {"files", std::move(files)},
                            {"registered", row.registered}});
        }
        // The counts are computed from the report's rows, not from the local JSON rows, so moving
        // those away does no harm.
        users.push_back({{"user", user.user},
                         {"result", UserResultName(user.result)},
                         {"uid", user.uid ? json(*user.uid) : json(nullptr)},
                         {"target", Path(user.target)},
                         {"check", {{"code", user.check.code}, {"message", Optional(user.check.message)}}},
                         {"counts", CountsJson(CountsOf(user), false)},
                         {"rows", std::move(rows)},
                         {"log", user.log ? Path(*user.log) : json(nullptr)}});
    }
    json kept = json::array();
    for (const TKeptOriginal& original : report.kept)
        kept.push_back({{"path", Path(original.path)}, {"code", original.code}, {"reason", original.reason}});
    json messages = json::array();
    for (const TCliMessage& message : report.messages)
        messages.push_back({{"code", message.code},
                            {"severity", SeverityName(message.severity)},
                            {"user", Optional(message.user)},
                            {"text", message.text},
                            {"english", Optional(message.english)}});

    const json document = {
        {"result", ResultName(report.result)},
        {"signal", report.signal ? json(SignalName(*report.signal)) : json(nullptr)},
        {"origin", Path(report.origin)},
        {"projects", {{"named", report.projectsNamed}, {"read", report.projectsRead}}},
        {"totals", CountsJson(Totals(report), true)},
        {"users", std::move(users)},
        {"deleted", Paths(report.deleted)},
        {"kept", std::move(kept)},
        {"messages", std::move(messages)}};
    // With the replace handler, invalid UTF-8 in a name or message becomes U+FFFD; the default
    // handler would throw and lose the whole report. The false keeps non-ASCII characters as they
    // are instead of escaping them.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

void PrintPlan(const TCliReport& report, std::ostream& out)
{
    out << "Origin list: " << Utf8Text(report.origin) << "\n";
    for (const TUserReport& user : report.users) {
        if (user.result == TUserResult::Skipped)
            continue;
        std::size_t files = 0;
        for (const TRowReport& row : user.rows)
            files += row.files.size();
        out << "\nUser " << user.user << ": " << user.rows.size() << " projects, " << files << " files, into "
            << Utf8Text(user.target) << "\n";
        for (const TRowReport& row : user.rows) {
            out << "  " << Utf8Text(row.origin) << " -> " << Utf8Text(row.target) << "\n";
            if (row.files.empty())
                out << "      (no file to copy; registered all the same)\n";
            // Only Identical is told apart: a file that would replace a different one at the
            // target is shown as "copy" too.
            for (const TFileReport& file : row.files)
                out << "      " << (file.status == TFileStatus::Identical ? "same " : "copy ") << Utf8Text(file.from)
                    << " -> " << Utf8Text(file.to) << "\n";
        }
    }
}

namespace {

// The characters of a UTF-8 text, as a terminal lines them up (near enough).
std::size_t Characters(const std::string& utf8)
{
    std::size_t n = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). For "é", C3 A9, the A9
    // masks to 0x80 and is passed over, giving 1. A kanji also counts as 1, though terminals
    // usually draw it two columns wide.
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string Padded(const std::string& utf8, std::size_t width)
{
    // The comparison comes before the subtraction because size_t would wrap round to a huge count
    // for a text wider than width.
    return utf8 + std::string(width > Characters(utf8) ? width - Characters(utf8) : 0, ' ');
}

} // namespace

std::string SummaryTable(const TCliReport& report)
{
    // The starting width also covers the heading "user"; longer user names widen the column.
    std::size_t width = 5;   // "total"
    for (const TUserReport& user : report.users)
        width = std::max(width, Characters(user.user));
    std::string table;
    // Holds only the columns after the name, which is appended separately, so a long user name
    // cannot be cut off by this buffer.
    char line[512];
    const auto row = [&](const std::string& name, const char* result, const TCounts& c) {
        // The widths must match those of the heading below, and 11 just fits "not-started" and
        // "interrupted". The copied column includes replaced files, which the JSON lists
        // separately.
        std::snprintf(line, sizeof line, "  %-11s %6zu %6zu %9zu %6zu %10s %8s\n", result, c.files,
                      c.copied + c.replaced, c.identical, c.failed, ByteCount(c.bytes).c_str(),
                      Duration(c.seconds).c_str());
        table += Padded(name, width) + line;
    };
    std::snprintf(line, sizeof line, "  %-11s %6s %6s %9s %6s %10s %8s\n", "result", "files", "copied", "identical",
                  "failed", "bytes", "time");
    table += Padded("user", width) + line;
    // Skipped users get a line here although the total leaves them out, so the lines may add up to
    // more than the total.
    for (const TUserReport& user : report.users)
        row(user.user, UserResultName(user.result), CountsOf(user));
    const TCounts total = Totals(report);
    row("total", ResultName(report.result), total);
    return table;
}
