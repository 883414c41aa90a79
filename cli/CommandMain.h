#pragma once
// The whole of vellumark-cli behind main(): reads the command line, gathers
// the choices and stamps, dry-runs or watches. Returns the exit status: 0
// when every file was written (or passed over as --if-exists=skip asks), 1
// when any was not, 2 for a command line that cannot be run.

#include <string>
#include <vector>

namespace vellumark::cli {

// The arguments after the program's name.
int RunCommand(const std::vector<std::string>& arguments);

} // namespace vellumark::cli
