#pragma once
// What one invocation of vellumark-cli asks for, read from its arguments:
//
//   vellumark-cli [OPTION...] PHOTO|FOLDER|- ...
//   vellumark-cli [OPTION...] --watch FOLDER
//
// Options and paths may come in any order; "--" ends the options. A long
// option takes its value as "--name VALUE" or "--name=VALUE", a short one as
// "-j 4" or "-j4"; short options without a value may be bundled ("-qn").

#include "cli/ChoiceFlags.h"

#include <optional>
#include <string>
#include <vector>

namespace vellumark::cli {

// What is done with an output name that names something already.
enum class IfExists {
    Fail, // not written; the file counts as failed
    Skip, // not written; the file counts as passed over, as asked
    Overwrite, // replaced, as "Overwrite" does
    Rename, // written under the first free name: photo_New-2.jpg, -3, …
};

struct Command {
    enum class Action { Stamp, Watch, Help, Version };
    Action action = Action::Stamp;
    // Files, folders and "-" (standard input to standard output), as given.
    std::vector<std::string> inputs;
    std::string watchFolder;
    // A file of choices read over the settings file.
    std::optional<std::string> choicesFile;
    // The choice flags in the order given; a later one wins.
    std::vector<ChoiceSetting> choices;
    std::optional<int> pixelsPerInch;
    std::optional<std::string> outputFolder;
    bool replace = false;
    IfExists ifExists = IfExists::Fail;
    std::optional<int> jobs;
    bool dryRun = false;
    bool json = false;
    bool quiet = false;
};

// The flag's name in messages and help.
inline constexpr const char* kIfExistsFlag = "--if-exists";
// Beyond any screen's, and within what the pixel height's arithmetic holds.
inline constexpr int kMaxPixelsPerInch = 9600;

// Throws UsageError for an unknown option, a missing or bad value, or options
// that cannot go together. --help and --version are answered whatever else
// is wrong with the line.
Command ReadCommandLine(const std::vector<std::string>& arguments);

// The policy's name as --if-exists takes it.
const char* IfExistsName(IfExists policy);

} // namespace vellumark::cli
