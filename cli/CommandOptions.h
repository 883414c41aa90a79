#pragma once
// The engine's options for the command: the stamp choices as the window's
// controls would hold them (ChoicesOptions), the typeface as the window's
// list would show it, and the filing the command line asks for in place of
// the window's "Rename", "Overwrite" and file scope.

#include "cli/CommandLine.h"
#include "engine/run/OutputNames.h"
#include "settings/ChoicesOptions.h"

#include <string>

namespace vellumark::cli {

// Where outputs go and what happens to an existing one.
struct Filing {
    bool replace = false; // over the originals
    std::string outputFolder; // absolute; empty: beside the originals
    IfExists ifExists = IfExists::Fail;
    // The name pattern of the choices. With --output the default one keeps
    // the originals' names; another names the outputs in the folder too.
    std::string namePattern = std::string(kDefaultNamePattern);

    // Whether outputs take their rename names (the pattern's).
    bool Renames() const;
};

class CommandOptions : public ChoicesOptions {
public:
    CommandOptions(StampChoiceValues values, Filing filing);

    // A folder's photos are stamped as "All files" takes them, named photos
    // as "Selected files" takes a selection.
    void SetAllFiles(bool allFiles) { allFiles_ = allFiles; }
    const Filing& Filings() const { return filing_; }

    // The name as given, which the run looks up among the installed
    // families as the window's list would select it, once fontconfig has
    // loaded while the first photo decodes.
    bool FontNameAsTyped() override { return true; }
    // "_New" names beside the originals unless the originals are replaced
    // or the outputs go into a folder of their own, under the originals'
    // names.
    bool RenameOutput() override;
    // An original given to be replaced is replaced without a question, as
    // is any existing output --if-exists=overwrite asks to replace.
    bool OverwriteExisting() override;
    bool FileScopeSelectedFiles() override { return !allFiles_; }
    bool FileScopeAllFiles() override { return allFiles_; }
    std::string OutputFolder() override { return filing_.outputFolder; }

private:
    Filing filing_;
    bool allFiles_ = false;
};

} // namespace vellumark::cli
