// The reference of the whole-process comparison: bare libjpeg-turbo round
// trips (read, decode at full size, encode, write), one after another in one
// process, as a program would do it that calls the library by hand.
//
//   bare_roundtrip [--quality Q] OUTFOLDER SOURCE...
//
// Each SOURCE is written to OUTFOLDER under its "_New" name, as the engine
// names its outputs.

#include "bench/BareRoundTrip.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    int quality = 90;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--quality") {
        quality = std::atoi(argv[2]);
        first = 3;
    }
    if (argc - first < 2 || quality < 1 || quality > 100) {
        std::fprintf(stderr, "usage: bare_roundtrip [--quality 1-100] OUTFOLDER SOURCE...\n");
        return 2;
    }
    const fs::path folder = argv[first];
    try {
        for (int i = first + 1; i < argc; ++i) {
            const fs::path source = argv[i];
            const fs::path target = folder / (source.stem().string() + "_New" + source.extension().string());
            vellumark::bench::BareRoundTrip(
                source.string(), target.string(), quality, vellumark::bench::OutputWrite::Plain);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bare_roundtrip: %s\n", e.what());
        return 1;
    }
    return 0;
}
