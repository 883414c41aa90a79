#include "cli/CommandOptions.h"

#include "cli/InstalledFamilies.h"

namespace vellumark::cli {

CommandOptions::CommandOptions(StampChoiceValues values, Filing filing)
    : ChoicesOptions(std::move(values)), filing_(std::move(filing))
{
}

std::string CommandOptions::FontName()
{
    const std::string& name = choices.window.fontName;
    if (!listedFamily_ || listedFamily_->first != name)
        listedFamily_.emplace(name, ListedFamily(name, InstalledFamilies()));
    return listedFamily_->second;
}

bool CommandOptions::RenameOutput() { return !filing_.replace && filing_.outputFolder.empty(); }

bool CommandOptions::OverwriteExisting() { return filing_.replace || filing_.ifExists == IfExists::Overwrite; }

} // namespace vellumark::cli
