// pelmor-migrate-cli: the wizard's migration without a window, for one
// user or for the users of a prefix, with a report for scripts.

#include "cli/CliMigration.h"
#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/Console.h"
#include "cli/ReportFile.h"
#include "cli/StopRequest.h"

#include <unistd.h>

#include <iostream>
#include <variant>

int main(int argc, char** argv)
{
    const TCommandLine commandLine = ParseCommandLine(argc, argv, std::cout, std::cerr);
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
    TConsole console(std::cerr, ::isatty(STDERR_FILENO) == 1, options.verbosity);
    if (options.logFile) {
        console.SetLog([&log](const std::string& line) { log.Write(line); });
        std::string command = "pelmor-migrate-cli " PELMOR_VERSION ":";
        for (int i = 1; i < argc; ++i)
            command += std::string(" ") + argv[i];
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
