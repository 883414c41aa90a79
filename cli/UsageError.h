#pragma once
// A command line that cannot be run as given: the message names the option
// or the value at fault. The program prints it with a hint at --help and
// ends with exit status 2.

#include <stdexcept>
#include <string>

namespace vellumark::cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kUsageExitStatus = 2;

} // namespace vellumark::cli
