#pragma once
// JSON text for the --json lines: strings quoted and escaped, so that any
// file name gives one valid line.

#include <string>
#include <string_view>

namespace vellumark::cli {

// The text as a JSON string, quotes included: '"', '\' and the control
// characters escaped, other characters as they are. A byte that begins no
// valid UTF-8 sequence, which a file name may hold, becomes U+FFFD, as JSON
// text must be UTF-8.
std::string JsonString(std::string_view text);

} // namespace vellumark::cli
