#include "cli/CommandOptions.h"

namespace vellumark::cli {

namespace {

// --output and --if-exists say where outputs go and what becomes of an
// existing one, in place of the window's "Save into" and "When a file
// exists": the engine asks, and the command's host answers by --if-exists.
StampChoiceValues CommandFiling(StampChoiceValues values)
{
    values.extras.saveInto.clear();
    values.extras.whenFileExists = WhenFileExists::Ask;
    return values;
}

} // namespace

bool Filing::Renames() const { return !replace && (outputFolder.empty() || namePattern != kDefaultNamePattern); }

CommandOptions::CommandOptions(StampChoiceValues values, Filing filing)
    : ChoicesOptions(CommandFiling(std::move(values))), filing_(std::move(filing))
{
    filing_.namePattern = choices.extras.namePattern;
}

bool CommandOptions::RenameOutput() { return filing_.Renames(); }

bool CommandOptions::OverwriteExisting() { return filing_.replace || filing_.ifExists == IfExists::Overwrite; }

} // namespace vellumark::cli
