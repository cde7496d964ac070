/*
 * Turns the argument vector into a TCliOptions, or into a TCommandLineExit whose text has already
 * been written. CLI11 fills flags and name lists straight into the options, but paths and
 * word-valued choices go into local strings first. Only after a successful parse are the words
 * mapped to enums, the Windows paths converted to Shift-JIS and empty values refused. The first
 * bad value ends the work, so a caller gets one error at a time.
 */
#include "cli/CliOptions.h"

#include <CLI/CLI.hpp>

#include <string>

namespace {

constexpr const char* kProgram = "pelmor-migrate-cli";

// CLI11 reports its own errors; ours look the same.
TCommandLineExit UsageError(std::ostream& err, const std::string& text)
{
    // The failure_message handler in ParseCommandLine builds the same two lines for CLI11's
    // errors; change both together.
    err << kProgram << ": " << text << "\nRun with --help for more information.\n";
    return {kExitUsage};
}

} // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CLI::App app("Migrates Pelmor v1.62 projects into the per-user folders of v1.70, without a window.", kProgram);
    app.set_version_flag("--version", std::string(kProgram) + " " + PELMOR_VERSION);

    // CLI11 keeps references to these variables and writes to them during app.parse, so they must
    // still be alive at that call.
    std::string origin;
    std::string target;
    std::string json;
    TCliOptions options;
    app.add_option("ORIGIN_LIST", origin,
                   "The old project list, a Windows path such as \"C:\\Program Files\\Pelmor\\_pelmor.prj\"")
        ->required();
    // The pointer is kept for excludes() below and for count(), which tells an omitted option from
    // one given an empty value.
    CLI::Option* targetOption = app.add_option(
        "--target", target, "The target folder (Windows path); default: Pelmor in the user's application-data folder");
    // Because of the exclusion, options.target stays unset whenever allUsers is true.
    app.add_flag("--all-users", options.allUsers,
                 "Migrate into C:\\users\\<name>\\AppData\\Roaming\\Pelmor\\ of every user folder of drive C:")
        ->excludes(targetOption);
    app.add_flag("--delete", options.deleteOriginals,
                 "Send the originals to the trash once every user's projects are copied and registered");
    app.add_flag("--dry-run", options.dryRun, "Print the plan and change nothing");
    // These initial words are the defaults when the options are omitted.
    std::string replace = "never";
    std::string onNameClash = "fail";
    app.add_option("--replace", replace, "A target file that exists: never (fail the run) or always")
        ->check(CLI::IsMember({"never", "always"}))
        ->option_text("never|always");
    app.add_option("--on-name-clash", onNameClash,
                   "A project name already used in the target list: fail, or rename with \" (2)\", \" (3)\", ...")
        ->check(CLI::IsMember({"fail", "rename"}))
        ->option_text("fail|rename");
    CLI::Option* jsonOption =
        app.add_option("--json", json, "Write the report as UTF-8 JSON to FILE (\"-\" for standard output)")
            ->option_text("FILE");
    // get_option throws for a name not yet registered, so this must follow the add_flag for
    // --all-users.
    CLI::Option* allUsersOption = app.get_option("--all-users");
    app.add_option("--user", options.users, "With --all-users: only this user folder (repeatable)")
        ->option_text("NAME")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->needs(allUsersOption);
    app.add_option("--exclude-user", options.excludedUsers, "With --all-users: leave this user folder out (repeatable)")
        ->option_text("NAME")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->needs(allUsersOption);
    app.add_flag("--keep-going", options.keepGoing, "A user whose check or run fails does not stop the others");
    bool quiet = false;
    bool verbose = false;
    CLI::Option* quietOption = app.add_flag("-q,--quiet", quiet, "Tell errors only");
    app.add_flag("-v,--verbose", verbose, "Tell every step and every file")->excludes(quietOption);
    std::string log;
    CLI::Option* logOption =
        app.add_option("--log", log, "Append every step, with its time, to FILE (UTF-8)")->option_text("FILE");

    // app.exit uses this for real errors only; help and version texts bypass it and go to out.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string(kProgram) + ": " + e.what() + "\nRun with --help for more information.\n";
    });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 has its own error codes, such as 106 for a missing required argument; everything
        // but 0 becomes kExitUsage, the status scripts know.
        const int status = app.exit(e, out, err);
        return TCommandLineExit {status == 0 ? 0 : kExitUsage};
    }

    // The parser refuses --quiet with --verbose, so the order of this test decides nothing.
    options.verbosity = quiet ? TVerbosity::Quiet : verbose ? TVerbosity::Verbose : TVerbosity::Normal;
    options.replace = replace == "always" ? TReplacePolicy::Always : TReplacePolicy::Never;
    options.onNameClash = onNameClash == "rename" ? TClashPolicy::Rename : TClashPolicy::Fail;

    // Texts inside the program are Shift-JIS; a path that has no such form
    // names nothing there.
    const auto toAnsi = [&](const std::string& utf8, const char* what, AnsiString& into) {
        // An empty optional means success here; a filled one carries the exit that the caller must
        // return at once.
        const auto ansi = Utf8ToAnsi(utf8);
        if (ansi)
            into = *ansi;
        return ansi.has_value() ? std::optional<TCommandLineExit>()
                                : UsageError(err, std::string(what) + " has no Shift-JIS form: " + utf8);
    };
    if (auto bad = toAnsi(origin, "ORIGIN_LIST", options.originList))
        return *bad;
    // required() asks only that the argument be present, so an explicit "" gets this far.
    if (options.originList.empty())
        return UsageError(err, "ORIGIN_LIST is empty");
    if (targetOption->count() > 0) {
        AnsiString ansiTarget;
        if (auto bad = toAnsi(target, "--target", ansiTarget))
            return *bad;
        if (ansiTarget.empty())
            return UsageError(err, "--target is empty");
        options.target = ansiTarget;
    }
    if (jsonOption->count() > 0) {
        if (json.empty())
            return UsageError(err, "--json needs a file name, or \"-\" for standard output");
        // Kept in UTF-8, unlike the Windows paths above, because it names a file of this system.
        options.jsonFile = json;
    }
    if (logOption->count() > 0) {
        if (log.empty())
            return UsageError(err, "--log needs a file name");
        options.logFile = log;
    }
    // A name must be a single path component: "a/b", ".." and "" are refused, while "..old" passes
    // because only the exact dot names are special.
    for (const std::vector<std::string>* names : {&options.users, &options.excludedUsers})
        for (const std::string& name : *names)
            if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
                return UsageError(err, "not a user folder's name: \"" + name + "\"");
    return options;
}
