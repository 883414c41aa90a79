/*
 * Turns the arguments into a Command in one pass from left to right, then checks the options
 * against each other once all are known. Reader tells paths from options and gathers what it finds
 * in command_. The index of the current argument is handed down by reference, so an option that
 * takes the next argument as its value also moves the pass beyond it. A bad line is thrown as
 * UsageError, which ReadCommandLine catches to look for a request for help or the version before
 * it lets the error go on.
 */
#include "cli/CommandLine.h"

#include "base/WholeNumber.h"
#include "cli/UsageError.h"

#include <algorithm>

namespace vellumark::cli {

namespace {

// The options that are not stamp choices.
enum class OptionId { Help, Version, Choices, Dpi, Output, Replace, IfExists, Jobs, DryRun, Json, Quiet, Watch };

struct Option {
    OptionId id;
    std::string_view name; // long, without "--"
    char shortName; // 0 for none
    bool takesValue;
};

constexpr Option kOptions[] = {
    {OptionId::Help, "help", 'h', false},
    {OptionId::Version, "version", 0, false},
    {OptionId::Choices, "choices", 0, true},
    {OptionId::Dpi, "dpi", 0, true},
    {OptionId::Output, "output", 'o', true},
    {OptionId::Replace, "replace", 0, false},
    {OptionId::IfExists, "if-exists", 0, true},
    {OptionId::Jobs, "jobs", 'j', true},
    {OptionId::DryRun, "dry-run", 'n', false},
    {OptionId::Json, "json", 0, false},
    {OptionId::Quiet, "quiet", 'q', false},
    {OptionId::Watch, "watch", 0, true},
};

constexpr int kMaxJobs = 1024;

const Option* FindOption(std::string_view name)
{
    for (const Option& option : kOptions) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// c must not be 0, which would match the first option that has no short name.
const Option* FindShortOption(char c)
{
    for (const Option& option : kOptions) {
        if (option.shortName == c)
            return &option;
    }
    return nullptr;
}

// Both bounds are allowed: for --jobs, 1 and 1024 pass, while 0 and 1025 throw the same message as
// a text that is no number.
int Count(const std::string& flag, const std::string& text, int low, int high)
{
    const auto number = ParseWholeNumber(text);
    if (!number || *number < low || *number > high) {
        throw UsageError(flag + ": '" + text + "' is not a whole number from " + std::to_string(low) + " to " +
            std::to_string(high));
    }
    return *number;
}

// The words are compared with IfExistsName's, so reading and naming a policy cannot drift apart. A
// new policy must be added to this loop and to the message's list as well.
IfExists ReadIfExists(const std::string& text)
{
    for (const IfExists policy : {IfExists::Fail, IfExists::Skip, IfExists::Overwrite, IfExists::Rename}) {
        if (text == IfExistsName(policy))
            return policy;
    }
    throw UsageError(std::string(kIfExistsFlag) + ": '" + text + "' is none of fail, skip, overwrite, rename");
}

// Keeps a reference to the arguments, which must outlive it, and serves for one Read, since that
// moves command_ out.
class Reader {
public:
    explicit Reader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    Command Read()
    {
        for (size_t i = 0; i < arguments_.size(); ++i) {
            const std::string& argument = arguments_[i];
            // A lone "-" is tested before the dash forms, or it would go to ReadShort as an empty
            // bundle and be lost. After "--" even "-n" is a path.
            if (endOfOptions_ || argument == "-" || !argument.starts_with('-'))
                command_.inputs.push_back(argument);
            else if (argument == "--")
                endOfOptions_ = true;
            else if (argument.starts_with("--"))
                ReadLong(argument, i);
            else
                ReadShort(argument, i);
        }
        // The answer is a fresh Command without Check, so "--help" with no photos is no error. Of
        // --help and --version, the later one given wins.
        if (command_.action == Command::Action::Help || command_.action == Command::Action::Version) {
            Command answer;
            answer.action = command_.action;
            return answer;
        }
        Check();
        return std::move(command_);
    }

private:
    // The value that follows, inline ("--name=V", "-jV") or as the next argument.
    std::string TakeValue(const std::string& flag, const std::optional<std::string>& inlineValue, size_t& i)
    {
        // An inline value counts even when it is empty: "--output=" yields an empty text and
        // leaves the next argument alone.
        if (inlineValue)
            return *inlineValue;
        if (i + 1 >= arguments_.size())
            throw UsageError(flag + " needs a value");
        // The next argument is taken whatever it looks like, so a value may begin with a dash; the
        // raised index keeps Read from seeing it again.
        return arguments_[++i];
    }

    void ReadLong(const std::string& argument, size_t& i)
    {
        const size_t equals = argument.find('=');
        // For "--size=12" the sign is at 6, so the name is the 4 characters from 2, "size", and
        // the value "12". Only the first sign splits: "--text=a=b" has the value "a=b".
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        std::optional<std::string> inlineValue;
        if (equals != std::string::npos)
            inlineValue = argument.substr(equals + 1);
        const std::string flag = "--" + name;

        // The program's own options are asked first, so a choice flag of the same name would never
        // be reached.
        if (const Option* option = FindOption(name)) {
            if (!option->takesValue && inlineValue)
                throw UsageError(flag + " takes no value");
            Apply(*option, flag, option->takesValue ? TakeValue(flag, inlineValue, i) : std::string());
            return;
        }
        bool negated = false;
        if (const ChoiceFlag* choice = FindChoiceFlag(name, negated)) {
            const bool switched = choice->valueName.empty();
            if (switched && inlineValue)
                throw UsageError(flag + " takes no value");
            const std::string value = switched ? std::string() : TakeValue(flag, inlineValue, i);
            // Just the stamps added on this line count, not those a file of choices brings. The
            // order matters because the choices are applied one by one as given.
            if (ChangesAddedStamp(*choice) && !stampAdded_)
                throw UsageError(flag + " changes the stamp added last: give --add-text or --add-image before it");
            stampAdded_ = stampAdded_ || choice->value == FlagValue::AddText || choice->value == FlagValue::AddImage;
            command_.choices.push_back(ReadChoiceFlag(*choice, negated, value));
            return;
        }
        throw UsageError("unknown option " + flag);
    }

    void ReadShort(const std::string& argument, size_t& i)
    {
        // The first option that takes a value ends the bundle, and what is left of the argument is
        // that value: "-qj4" sets quiet and then 4 jobs, "-qj 4" takes the 4 from the next
        // argument, and "-jq" fails because "q" is no number.
        for (size_t at = 1; at < argument.size(); ++at) {
            const std::string flag = std::string("-") + argument[at];
            const Option* option = FindShortOption(argument[at]);
            if (!option)
                throw UsageError("unknown option " + flag);
            if (!option->takesValue) {
                Apply(*option, flag, {});
                continue;
            }
            std::optional<std::string> inlineValue;
            if (at + 1 < argument.size())
                inlineValue = argument.substr(at + 1);
            Apply(*option, flag, TakeValue(flag, inlineValue, i));
            return;
        }
    }

    void Apply(const Option& option, const std::string& flag, const std::string& value)
    {
        switch (option.id) {
        case OptionId::Help:
            command_.action = Command::Action::Help;
            break;
        case OptionId::Version:
            command_.action = Command::Action::Version;
            break;
        case OptionId::Choices:
            command_.choicesFile = value;
            break;
        case OptionId::Dpi:
            command_.pixelsPerInch = Count(flag, value, 1, kMaxPixelsPerInch);
            break;
        case OptionId::Output:
            if (value.empty())
                throw UsageError(flag + " needs a folder");
            command_.outputFolder = value;
            break;
        case OptionId::Replace:
            command_.replace = true;
            break;
        case OptionId::IfExists:
            command_.ifExists = ReadIfExists(value);
            break;
        case OptionId::Jobs:
            command_.jobs = Count(flag, value, 1, kMaxJobs);
            break;
        case OptionId::DryRun:
            command_.dryRun = true;
            break;
        case OptionId::Json:
            command_.json = true;
            break;
        case OptionId::Quiet:
            command_.quiet = true;
            break;
        case OptionId::Watch:
            // An empty watchFolder means that --watch was not given, both to the test below and to
            // Check, so an empty value cannot be stored.
            if (value.empty())
                throw UsageError(flag + " needs a folder");
            if (!command_.watchFolder.empty())
                throw UsageError(flag + " watches one folder");
            command_.watchFolder = value;
            break;
        }
    }

    void Check()
    {
        const auto& inputs = command_.inputs;
        // A "-" after "--" is counted too, since Read stores both alike; a file of that name has
        // to be given as "./-".
        const long standardStreams = std::count(inputs.begin(), inputs.end(), "-");
        if (!command_.watchFolder.empty()) {
            if (!inputs.empty())
                throw UsageError("--watch stamps what arrives in its folder and takes no photos of its own");
            if (command_.dryRun)
                throw UsageError("--watch cannot be a dry run");
            command_.action = Command::Action::Watch;
        } else if (inputs.empty()) {
            throw UsageError("no photos given: name photos or folders, or - for standard input");
        }
        if (command_.replace && command_.outputFolder)
            throw UsageError("--replace and --output cannot go together: --replace writes over the originals");
        if (standardStreams > 1)
            throw UsageError("- can be given once: there is one standard input");
        if (standardStreams == 1 && command_.json)
            throw UsageError("--json cannot go with -: the stamped photo goes to standard output");
    }

    const std::vector<std::string>& arguments_;
    Command command_;
    bool endOfOptions_ = false;
    bool stampAdded_ = false;
};

} // namespace

const char* IfExistsName(IfExists policy)
{
    switch (policy) {
    case IfExists::Fail:
        return "fail";
    case IfExists::Skip:
        return "skip";
    case IfExists::Overwrite:
        return "overwrite";
    case IfExists::Rename:
        return "rename";
    }
    return "fail";
}

Command ReadCommandLine(const std::vector<std::string>& arguments)
{
    try {
        return Reader(arguments).Read();
    } catch (const UsageError&) {
        // Asked for help or the version, a user gets it whatever else is
        // wrong with the line.
        for (const std::string& argument : arguments) {
            if (argument == "--")
                break;
            Command command;
            if (argument == "--help" || argument == "-h")
                command.action = Command::Action::Help;
            else if (argument == "--version")
                command.action = Command::Action::Version;
            else
                continue;
            return command;
        }
        throw;
    }
}

} // namespace vellumark::cli
