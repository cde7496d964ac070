/*
 * Turns the outcome of a run into an exit status, a JSON document for scripts and a plain-text
 * plan for a person. ReportJson builds its tree from the inside out, files into rows, rows into
 * users, users into the document, and moves each finished array into its parent. The report itself
 * is only read; its texts are converted to UTF-8 on the way out.
 */
#include "cli/CliReport.h"

#include "cli/CliOptions.h"
#include "cli/Console.h"

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

// BadInput shares the word "failed" with Failed; ExitStatus is what tells them apart.
const char* ResultName(TRunResult result)
{
    switch (result) {
    case TRunResult::Done:
        return "done";
    case TRunResult::DryRun:
        return "dry-run";
    case TRunResult::Failed:
    case TRunResult::BadInput:
        break;
    }
    return "failed";
}

json Path(const AnsiString& path)
{
    return AnsiToUtf8Lenient(path);
}

json Paths(const std::vector<AnsiString>& paths)
{
    // Starting from an array makes an empty list come out as [], where a default json value would
    // be null.
    json list = json::array();
    for (const AnsiString& path : paths)
        list.push_back(Path(path));
    return list;
}

} // namespace

int ExitStatus(TRunResult result)
{
    // A dry run exits like a finished run, so a script must read "result" to tell them apart.
    switch (result) {
    case TRunResult::Done:
    case TRunResult::DryRun:
        return kExitDone;
    case TRunResult::Failed:
        return kExitFailed;
    case TRunResult::BadInput:
        break;
    }
    return kExitUsage;
}

std::string ReportJson(const TCliReport& report)
{
    json users = json::array();
    for (const TUserReport& user : report.users) {
        json rows = json::array();
        for (const TRowReport& row : user.rows) {
            json files = json::array();
            for (const TFileReport& file : row.files)
                files.push_back({{"from", Path(file.from)}, {"to", Path(file.to)}});
            rows.push_back({{"origin", Path(row.origin)},
                            {"target", Path(row.target)},
                            {"files", std::move(files)},
                            {"registered", row.registered}});
        }
        // An absent message or log becomes null, so its key is there for every user.
        users.push_back({{"user", AnsiToUtf8Lenient(user.user)},
                         {"target", Path(user.target)},
                         {"check",
                          {{"code", user.check.code},
                           {"message", user.check.message ? json(Utf8Text(*user.check.message)) : json(nullptr)}}},
                         {"rows", std::move(rows)},
                         {"log", user.log ? Path(*user.log) : json(nullptr)}});
    }
    json messages = json::array();
    for (const AnsiString& message : report.messages)
        messages.push_back(Utf8Text(message));

    const json document = {{"result", ResultName(report.result)},
                           {"origin", Path(report.origin)},
                           {"users", std::move(users)},
                           {"deleted", Paths(report.deleted)},
                           {"messages", std::move(messages)}};
    // The replace handler puts U+FFFD where bytes are not valid UTF-8; the default handler would
    // throw and lose the report after the run.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

void PrintPlan(const TCliReport& report, std::ostream& out)
{
    out << "Origin list: " << Utf8Text(report.origin) << "\n";
    for (const TUserReport& user : report.users) {
        // Summed first because the heading precedes the rows: two projects with 3 and 0 files give
        // "2 projects, 3 files".
        std::size_t files = 0;
        for (const TRowReport& row : user.rows)
            files += row.files.size();
        out << "\nUser " << Utf8Text(user.user) << ": " << user.rows.size() << " projects, " << files
            << " files, into " << Utf8Text(user.target) << "\n";
        for (const TRowReport& row : user.rows) {
            out << "  " << Utf8Text(row.origin) << " -> " << Utf8Text(row.target) << "\n";
            if (row.files.empty())
                out << "      (no file to copy; registered all the same)\n";
            for (const TFileReport& file : row.files)
                out << "      copy " << Utf8Text(file.from) << " -> " << Utf8Text(file.to) << "\n";
        }
    }
}
