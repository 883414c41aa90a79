// Listing folders of empty *.jpg files: milliseconds per listing, the
// per-file cost of 10,000 and 20,000 files against 1,000 (linear ⇒ ≈ 1), and
// the listing against a bare readdir pass over the same folder.

#include "bench/QuietHost.h"
#include "engine/FolderListing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace vellumark;

namespace {

using bench::QuietHost;

// One folder per file count, made once and removed at exit.
class Folders {
public:
    ~Folders()
    {
        std::error_code ec;
        if (!root_.empty())
            fs::remove_all(root_, ec);
    }
    const std::string& Of(int count)
    {
        if (root_.empty()) {
            std::string pattern = (fs::temp_directory_path() / "vellumark-listing-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                throw std::runtime_error("mkdtemp failed");
            root_ = pattern;
        }
        auto it = made_.find(count);
        if (it != made_.end())
            return it->second;
        const fs::path folder = root_ / std::to_string(count);
        fs::create_directory(folder);
        for (int i = 0; i < count; ++i)
            std::ofstream(folder / ("IMG_" + std::to_string(100000 + i * 7919 % count) + "_" + std::to_string(i) + ".jpg"));
        return made_.emplace(count, folder.string()).first->second;
    }

private:
    fs::path root_;
    std::map<int, std::string> made_;
};

Folders folders;
QuietHost host;

double SecondsToList(FolderListing& listing)
{
    const auto start = std::chrono::steady_clock::now();
    listing.Reread();
    benchmark::DoNotOptimize(listing.Count());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double SecondsToReadDir(const std::string& folder)
{
    const auto start = std::chrono::steady_clock::now();
    DIR* dir = opendir(folder.c_str());
    int names = 0;
    while (readdir(dir))
        ++names;
    closedir(dir);
    benchmark::DoNotOptimize(names);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

FolderListing ListingIn(const std::string& folder)
{
    fs::current_path(folder);
    return FolderListing(host, "*.jpg");
}

void BM_Listing(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    FolderListing listing = ListingIn(folders.Of(count));
    double seconds = 0;
    for (auto _ : state)
        seconds += SecondsToList(listing);
    if (listing.Count() != count)
        state.SkipWithError("wrong entry count");
    state.counters["ms_per_listing"] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Listing)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The sizes and the bare readdir pass take turns within each iteration, so
// the ratios compare figures measured under the same load.
void BM_ListingScaling(benchmark::State& state)
{
    FolderListing small = ListingIn(folders.Of(1000));
    FolderListing large = ListingIn(folders.Of(10000));
    FolderListing largest = ListingIn(folders.Of(20000));
    double t1k = 0;
    double t10k = 0;
    double t20k = 0;
    double readdir10k = 0;
    for (auto _ : state) {
        t1k += SecondsToList(small);
        t10k += SecondsToList(large);
        t20k += SecondsToList(largest);
        readdir10k += SecondsToReadDir(folders.Of(10000));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_1k"] = t1k * 1e3 / n;
    state.counters["ms_10k"] = t10k * 1e3 / n;
    state.counters["ms_20k"] = t20k * 1e3 / n;
    state.counters["per_file_10k_vs_1k"] = (t10k / 10000) / (t1k / 1000);
    state.counters["per_file_20k_vs_1k"] = (t20k / 20000) / (t1k / 1000);
    state.counters["listing_vs_readdir_10k"] = t10k / readdir10k;
}
BENCHMARK(BM_ListingScaling)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
