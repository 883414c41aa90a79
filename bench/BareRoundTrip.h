#pragma once
// The reference the benchmarks measure the engine against: what a program
// does that calls libjpeg-turbo by hand with the codec's parameters.

#include <string>

namespace vellumark::bench {

enum class OutputWrite {
    Plain, // one fwrite, as a program without a safe save would
    Safe, // through WriteFileSafely, as the codec writes
};

// Reads source whole, decodes it at full size with block smoothing, encodes
// it with jpeg_set_defaults + jpeg_set_quality(quality, TRUE) and writes it.
void BareRoundTrip(const std::string& source, const std::string& target, int quality, OutputWrite write);

} // namespace vellumark::bench
