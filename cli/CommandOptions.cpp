#include "cli/CommandOptions.h"

namespace vellumark::cli {

CommandOptions::CommandOptions(StampChoiceValues values, Filing filing)
    : ChoicesOptions(std::move(values)), filing_(std::move(filing))
{
}

bool CommandOptions::RenameOutput() { return !filing_.replace && filing_.outputFolder.empty(); }

bool CommandOptions::OverwriteExisting() { return filing_.replace || filing_.ifExists == IfExists::Overwrite; }

} // namespace vellumark::cli
