/*
 * Carries one invocation from its arguments to its exit status. RunCommand answers help and the
 * version at once; otherwise it gathers the choices and the filing and hands them to Stamp, which
 * watches a folder, plans a run or stamps the batches. One RunReport takes in what each of these
 * ways has to tell, and one StopSignals is shared by the host, the stamper and the report's
 * closing. Exceptions of the run end here as a line on stderr and a status of 1.
 */
#include "cli/CommandMain.h"

#include "base/Errors.h"
#include "cli/BatchStamper.h"
#include "cli/CommandChoices.h"
#include "cli/CommandHost.h"
#include "cli/CommandLine.h"
#include "cli/DryRun.h"
#include "cli/FolderWatch.h"
#include "cli/HelpText.h"
#include "cli/PhotoBatches.h"
#include "cli/ProgramName.h"
#include "cli/RunReport.h"
#include "cli/StandardStreams.h"
#include "cli/StopSignals.h"
#include "cli/UsageError.h"
#include "engine/listing/PathText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace vellumark::cli {

namespace {

constexpr int kAllDone = 0;
constexpr int kNotAllDone = 1;

int UsageFailure(const std::string& message)
{
    std::fprintf(
        stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgramName, message.c_str(), kProgramName);
    return kUsageExitStatus;
}

int Print(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    // stdout is buffered, so a full disk may show only at the flush; its result becomes the
    // status.
    return std::fflush(stdout) == 0 ? kAllDone : kNotAllDone;
}

std::string Absolute(const std::string& path)
{
    return path.starts_with('/') ? path : JoinPath(std::filesystem::current_path().string(), path);
}

// The folder --output names, made when it is missing. Throws with the
// system's reason when it cannot be.
std::string OutputFolder(const std::string& given)
{
    const std::string folder = Absolute(given);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder is looked at again after the call, and ENOTDIR stands in as the reason when no
    // error was given but no folder is there.
    if (error || !std::filesystem::is_directory(folder)) {
        EInOutError failure = EInOutError::FromErrno(error ? error.value() : ENOTDIR);
        failure.SetReason(error ? error.message() : SystemReason(ENOTDIR));
        throw failure;
    }
    return folder;
}

int Stamp(const Command& command, const CommandChoices& choices, const Filing& filing, const StopSignals& signals)
{
    RunReport report({command.json, command.quiet, ::isatty(STDERR_FILENO) == 1}, stdout, stderr);
    CommandHost host(choices.pixelsPerInch, &signals);
    std::vector<std::string> paths = command.inputs;
    // "-" is taken out of the paths here, so that it is not looked up as a file's name below.
    const bool standardInput = std::erase(paths, "-") > 0;
    const std::string outputGiven = command.outputFolder.value_or("");
    const char* mask = PhotoMaskFor(choices.values.extras.allPhotos);

    if (command.action == Command::Action::Watch) {
        CommandOptions options(choices.values, filing);
        BatchStamper stamper(options, host, report, &signals, command.jobs, outputGiven);
        const int status = WatchFolder(command.watchFolder, stamper, report, signals, mask);
        report.Finish(signals.Requested());
        return status;
    }

    // Every path is resolved from the directory the command was started in,
    // before standard input's photo is stamped in a folder of its own.
    const PhotoInputs inputs =
        ResolvePhotoInputs(paths, host, choices.values.extras.includeSubfolders, mask, outputGiven);
    if (standardInput && !command.dryRun)
        StampStandardStreams(choices.values, host, report, signals, command.jobs);
    if (standardInput && command.dryRun)
        report.Outcome(PlannedOutcome("-", "-"));
    // A path that could not be resolved is reported as a failed file, while a folder without
    // photos is told only as a message.
    for (const InputProblem& problem : inputs.problems)
        report.Outcome(UnwrittenOutcome(problem.input, FileStatus::Failed, problem.message));
    for (const std::string& folder : inputs.emptyFolders)
        report.Message(folder + ": no photos (" + mask + ") in it");

    if (command.dryRun) {
        PlanRun(inputs.batches, filing, outputGiven, choices.values.extras.stampOnce, report);
    } else if (!inputs.batches.empty()) {
        CommandOptions options(choices.values, filing);
        BatchStamper stamper(options, host, report, &signals, command.jobs, outputGiven);
        // The count is added before stamping begins, so the report has it from the first file on.
        report.AddToTotal(stamper.FilesToStamp(inputs.batches));
        stamper.Stamp(inputs.batches);
    }
    report.Finish(signals.Requested());
    return report.AllDone() ? kAllDone : kNotAllDone;
}

} // namespace

int RunCommand(const std::vector<std::string>& arguments)
{
    Command command;
    try {
        command = ReadCommandLine(arguments);
    } catch (const UsageError& error) {
        return UsageFailure(error.what());
    }
    if (command.action == Command::Action::Help)
        return Print(HelpText());
    if (command.action == Command::Action::Version)
        return Print(VersionText());

    // Declared before the try blocks because it must outlive Stamp, whose host keeps a pointer to
    // it.
    const StopSignals signals;
    CommandChoices choices;
    try {
        choices = ReadCommandChoices(command);
    } catch (const Exception& failure) {
        return UsageFailure("--choices: " + failure.Message());
    }
    // The output folder starts empty and is set only once OutputFolder has returned; the handler
    // below relies on that.
    Filing filing {command.replace, {}, command.ifExists, choices.values.extras.namePattern};
    try {
        if (command.outputFolder)
            filing.outputFolder = OutputFolder(*command.outputFolder);
        return Stamp(command, choices, filing, signals);
    } catch (const Exception& failure) {
        const std::string reason = failure.Reason().empty() ? std::string() : ": " + failure.Reason();
        // A folder asked for but still empty in the filing means that making it failed, so the
        // message names --output and the path as given. Later failures go without that prefix.
        const std::string what = command.outputFolder && filing.outputFolder.empty()
            ? "--output " + *command.outputFolder + ": "
            : std::string();
        std::fprintf(stderr, "%s: %s%s%s\n", kProgramName, what.c_str(), failure.Message().c_str(), reason.c_str());
        return kNotAllDone;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", kProgramName, failure.what());
        return kNotAllDone;
    }
}

} // namespace vellumark::cli
