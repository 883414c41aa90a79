#pragma once
// The program's name, which its messages begin with.

namespace vellumark::cli {

inline constexpr const char* kProgramName = "vellumark-cli";

} // namespace vellumark::cli
