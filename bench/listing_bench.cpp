// Listing folders of empty *.jpg files in the en_US collation: milliseconds
// per listing, the per-file cost of 10,000, 20,000 and 100,000 files against
// 1,000 (linear ⇒ ≈ 1), and each listing against a bare readdir pass over the
// same folder. Camera names ("IMG_…") and names in four scripts ("Фото_…",
// "Été_…", "Ωραία_…", "写真_…"), which take the slower, non-ASCII way through
// folding and collation. And 10,000 photos in a fresh tree of subfolders,
// listed with them.

#include "bench/QuietHost.h"
#include "engine/listing/FolderListing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

enum class Names { Camera, Scripts };

std::string NameOf(Names kind, int i, int count)
{
    const std::string number = std::to_string(100000 + i * 7919 % count) + "_" + std::to_string(i);
    if (kind == Names::Camera)
        return "IMG_" + number + ".jpg";
    static const char* const prefixes[] = {"Фото_", "Été_", "Ωραία_", "写真_"};
    return prefixes[i % 4] + number + ".JPG";
}

// One folder per kind and file count, made once and removed at exit.
class Folders {
public:
    ~Folders()
    {
        std::error_code ec;
        if (!root_.empty())
            fs::remove_all(root_, ec);
    }
    const std::string& Of(int count, Names kind = Names::Camera)
    {
        if (root_.empty()) {
            std::string pattern = (fs::temp_directory_path() / "vellumark-listing-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                throw std::runtime_error("mkdtemp failed");
            root_ = pattern;
        }
        const auto key = std::make_pair(count, kind);
        auto it = made_.find(key);
        if (it != made_.end())
            return it->second;
        const fs::path folder = root_ / ((kind == Names::Camera ? "camera" : "scripts") + std::to_string(count));
        fs::create_directory(folder);
        for (int i = 0; i < count; ++i)
            std::ofstream(folder / NameOf(kind, i, count));
        return made_.emplace(key, folder.string()).first->second;
    }

private:
    fs::path root_;
    std::map<std::pair<int, Names>, std::string> made_;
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
    const Names kind = static_cast<Names>(state.range(1));
    FolderListing listing = ListingIn(folders.Of(count, kind));
    double seconds = 0;
    for (auto _ : state)
        seconds += SecondsToList(listing);
    if (listing.Count() != count)
        state.SkipWithError("wrong entry count");
    state.counters["ms_per_listing"] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Listing)
    ->ArgNames({"files", "scripts"})
    ->ArgsProduct({{1000, 10000, 20000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The sizes and the bare readdir passes take turns within each iteration, so
// the ratios compare figures measured under the same load.
void BM_ListingScaling(benchmark::State& state)
{
    FolderListing small = ListingIn(folders.Of(1000));
    FolderListing large = ListingIn(folders.Of(10000));
    FolderListing larger = ListingIn(folders.Of(20000));
    FolderListing largest = ListingIn(folders.Of(100000));
    FolderListing scripts = ListingIn(folders.Of(10000, Names::Scripts));
    FolderListing scriptsLargest = ListingIn(folders.Of(100000, Names::Scripts));
    double t1k = 0;
    double t10k = 0;
    double t20k = 0;
    double t100k = 0;
    double tScripts10k = 0;
    double tScripts100k = 0;
    double readdir10k = 0;
    double readdir100k = 0;
    double readdirScripts10k = 0;
    for (auto _ : state) {
        t1k += SecondsToList(small);
        t10k += SecondsToList(large);
        readdir10k += SecondsToReadDir(folders.Of(10000));
        t20k += SecondsToList(larger);
        t100k += SecondsToList(largest);
        readdir100k += SecondsToReadDir(folders.Of(100000));
        tScripts10k += SecondsToList(scripts);
        readdirScripts10k += SecondsToReadDir(folders.Of(10000, Names::Scripts));
        tScripts100k += SecondsToList(scriptsLargest);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_10k"] = t10k * 1e3 / n;
    state.counters["ms_100k"] = t100k * 1e3 / n;
    state.counters["ms_scripts_10k"] = tScripts10k * 1e3 / n;
    state.counters["ms_scripts_100k"] = tScripts100k * 1e3 / n;
    state.counters["per_file_10k_vs_1k"] = (t10k / 10000) / (t1k / 1000);
    state.counters["per_file_20k_vs_1k"] = (t20k / 20000) / (t1k / 1000);
    state.counters["per_file_100k_vs_1k"] = (t100k / 100000) / (t1k / 1000);
    state.counters["vs_readdir_10k"] = t10k / readdir10k;
    state.counters["vs_readdir_100k"] = t100k / readdir100k;
    state.counters["vs_readdir_scripts_10k"] = tScripts10k / readdirScripts10k;
}
BENCHMARK(BM_ListingScaling)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 10,000 camera photos in a tree of 110 folders below the listed one (ten
// folders of ten subfolders, a hundred photos each), listed with subfolders
// right after the tree is made: milliseconds for that first listing alone,
// the making and removing of the tree left out; each repetition a fresh
// tree, so the median and the spread come from the repetitions. Beside it
// the same tree listed again.
void BM_SubfolderListing(benchmark::State& state)
{
    std::string pattern = (fs::temp_directory_path() / "vellumark-tree-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const fs::path root = pattern;
    int made = 0;
    double again = 0;
    for (auto _ : state) {
        const fs::path tree = root / std::to_string(made++);
        for (int top = 0; top < 10; ++top) {
            for (int sub = 0; sub < 10; ++sub) {
                const fs::path folder = tree / ("Trip " + std::to_string(top)) / ("Day " + std::to_string(sub));
                fs::create_directories(folder);
                for (int i = 0; i < 100; ++i)
                    std::ofstream(folder / NameOf(Names::Camera, top * 1000 + sub * 100 + i, 10000));
            }
        }
        FolderListing listing = ListingIn(tree.string());
        const auto start = std::chrono::steady_clock::now();
        listing.SetIncludeSubfolders(true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (listing.Count() != 10000)
            state.SkipWithError("wrong entry count");
        again += SecondsToList(listing);
        fs::current_path(root);
        fs::remove_all(tree);
    }
    fs::remove_all(root);
    state.counters["ms_listed_again"] = again * 1e3 / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SubfolderListing)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The order's cost depends a little on the locale's tailoring; measure one
    // fixed locale on every machine.
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
