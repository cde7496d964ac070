// pelmor-migrate-cli: the wizard's migration without a window, for one
// user or for every user at once, with a report for scripts.

#include "cli/CliMigration.h"
#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/Console.h"
#include "cli/ReportFile.h"
#include "cli/Startup.h"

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

    // A report that cannot be written is found before anything changes.
    TReportFile reportFile;
    if (options.jsonFile && !reportFile.Open(*options.jsonFile, std::cerr))
        return kExitUsage;

    TConsole console(std::cerr, startup.errorIsTerminal);
    const TCliReport report = TCliMigration(options, console).Run();
    if (report.result == TRunResult::DryRun)
        PrintPlan(report, reportFile.IsStandardOutput() ? std::cerr : std::cout);

    int status = ExitStatus(report.result);
    if (options.jsonFile && !reportFile.Write(ReportJson(report), std::cerr) && status == kExitDone)
        status = kExitFailed;
    return status;
}
