#pragma once
// What --help and --version print on standard output.

#include <string>

namespace vellumark::cli {

// The usage, every option and choice flag with a line of help, and the exit
// statuses; the choice flags are listed from their table.
std::string HelpText();
// "vellumark-cli 1.2" and a line end.
std::string VersionText();

} // namespace vellumark::cli
