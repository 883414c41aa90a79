#pragma once
// "-": one photo read from standard input, stamped as a named photo is, and
// written to standard output. The photo and its output pass through a
// folder of the command's own under the temporary folder ($TMPDIR, else
// /tmp), which is removed with everything in it however the command ends
// its work, a stop included.

#include "cli/CommandOptions.h"
#include "cli/RunReport.h"

#include <optional>

namespace vellumark::cli {

class CommandHost;
class StopSignals;

// The photo's name in its folder, which the {name} field shows ("stdin").
inline constexpr const char* kStandardInputName = "stdin.jpg";

// Reads standard input whole, stamps it with the choices, and writes the
// output to standard output; what became of it goes to the report as "-".
void StampStandardStreams(const StampChoiceValues& choices, CommandHost& host, RunReport& report,
    const StopSignals& signals, std::optional<int> jobs);

} // namespace vellumark::cli
