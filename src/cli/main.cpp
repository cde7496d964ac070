// pelmor-migrate-cli: the wizard's migration without a window, for one
// user or for the users of a prefix, with a report for scripts.

#include "cli/CliMigration.h"
#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/Console.h"
#include "cli/ReportFile.h"
#include "cli/Startup.h"
#include "cli/StopRequest.h"

#include <iostream>
#include <variant>
#include <vector>

int main(int argc, char** argv)
{
    TStartup startup = StartTool(argc, argv);
    std::vector<char*> arguments;
    for (std::string& argument : startup.arguments)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    const TCommandLine commandLine =
        ParseCommandLine(static_cast<int>(startup.arguments.size()), arguments.data(), std::cout, std::cerr);
    if (const auto* exit = std::get_if<TCommandLineExit>(&commandLine))
        return exit->status;
    const TCliOptions& options = std::get<TCliOptions>(commandLine);

    // A report or log that cannot be written is found before anything changes.
    TReportFile reportFile;
    if (options.jsonFile && !reportFile.Open(*options.jsonFile, std::cerr))
        return kExitUsage;
    TLogFile log;
    if (options.logFile && !log.Open(*options.logFile, std::cerr))
        return kExitUsage;

    // From here a signal stops the run between files, and the report says so.
    ListenForStopSignals();
    TConsole console(std::cerr, startup.errorIsTerminal, options.verbosity);
    if (options.logFile) {
        console.SetLog([&log](const std::string& line) { log.Write(line); });
        std::string command = "pelmor-migrate-cli " PELMOR_VERSION ":";
        for (std::size_t i = 1; i < startup.arguments.size(); ++i)
            command += " " + startup.arguments[i];
        log.Write(command);
    }

    const TCliReport report = TCliMigration(options, console).Run();
    if (report.result == TRunResult::DryRun)
        PrintPlan(report, reportFile.IsStandardOutput() ? std::cerr : std::cout);
    if (report.result != TRunResult::BadInput)
        console.Show("\n" + SummaryTable(report));

    int status = ExitStatus(report);
    if (options.jsonFile && !reportFile.Write(ReportJson(report), std::cerr) && status == kExitDone)
        status = kExitFailed;
    if (!log.Failure().empty()) {
        std::cerr << "pelmor-migrate-cli: " << log.Failure() << "\n";
        if (status == kExitDone)
            status = kExitFailed;
    }
    return status;
}
