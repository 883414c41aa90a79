// Stamps photos through the engine as the "Start" button does, one process per
// measured run of bench/compare/run.sh:
//
//   stamp_driver [choices] --one FILE     the one file, scope "Selected files"
//   stamp_driver [choices] --all FOLDER   every "*.jpg" of FOLDER, scope "All files"
//
// choices: --text TEXT, --points N, --font FAMILY, --quality Q, --workers N,
// --reencode all|original-quality|stamped-blocks, --progressive 0|1; stamps
// after the text: --add-text TEXT, --add-image FILE, and for the last added
// --rotate DEGREES, --opacity PERCENT, --tile SPACING, --size PERCENT (of the
// shorter side; of the width for an image); the others are the window's
// defaults.
// Without --workers the engine takes as many workers as the window's run does
// (one per core); --workers 1 keeps the whole run on the calling thread. The
// memory budget is the machine's either way. Outputs go beside the sources
// under their "_New" names.

#include "bench/QuietHost.h"
#include "bench/compare/FixedOptions.h"
#include "engine/run/RunWorkers.h"
#include "engine/run/StampEngine.h"
#include "settings/AddedStampChoices.h"
#include "settings/StampChoices.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace vellumark;
namespace fs = std::filesystem;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Request {
    bench::FixedOptions options;
    std::optional<int> workers; // none: the machine's count
    bool allFiles = false;
    fs::path target;
};

int WholeNumber(const std::string& flag, const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < -1000000 || value > 1000000)
        throw UsageError(flag + " needs a whole number, not '" + text + "'");
    return static_cast<int>(value);
}

Reencode ReencodeFlag(const char* word)
{
    if (const std::optional<Reencode> mode = ReencodeNamed(word))
        return *mode;
    throw UsageError(std::string("--reencode takes all, original-quality or stamped-blocks, not '") + word + "'");
}

Request ParseArguments(int argc, char** argv)
{
    Request request;
    WindowChoices& choices = request.options.choices.window;
    bool haveTarget = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 == argc)
            throw UsageError(flag + " needs a value");
        const char* value = argv[++i];
        if (flag == "--text")
            choices.stampText = value;
        else if (flag == "--points")
            choices.fontSize = std::to_string(WholeNumber(flag, value));
        else if (flag == "--font")
            choices.fontName = value;
        else if (flag == "--quality")
            choices.quality = WholeNumber(flag, value);
        else if (flag == "--reencode")
            request.options.choices.extras.reencode = ReencodeFlag(value);
        else if (flag == "--progressive")
            choices.progressiveEncoding = WholeNumber(flag, value) != 0;
        else if (flag == "--workers")
            request.workers = WholeNumber(flag, value);
        else if (flag == "--add-text")
            AddTextStamp(request.options.choices.extras.stamps, value);
        else if (flag == "--add-image")
            AddImageStamp(request.options.choices.extras.stamps, value).sizeUnit = StampSizeUnit::PercentOfWidth;
        else if (flag == "--rotate" || flag == "--opacity" || flag == "--tile" || flag == "--size") {
            AddedStamp* last = LastAddedStamp(request.options.choices.extras.stamps);
            if (!last)
                throw UsageError(flag + " needs a stamp added before it");
            const int number = WholeNumber(flag, value);
            if (flag == "--rotate")
                last->rotation = number;
            else if (flag == "--opacity")
                last->opacity = number;
            else if (flag == "--size")
                last->size = number;
            else {
                last->tiled = true;
                last->spacing = number;
            }
        } else if (flag == "--one" || flag == "--all") {
            request.allFiles = flag == "--all";
            choices.selectedFiles = !request.allFiles;
            choices.allFiles = request.allFiles;
            request.target = value;
            haveTarget = true;
        } else
            throw UsageError("unknown argument " + flag);
    }
    if (!haveTarget)
        throw UsageError("give --one FILE or --all FOLDER");
    if (!kQualityChoice.range.Holds(choices.quality))
        throw UsageError("--quality must be " + std::to_string(kQualityChoice.range.low) + " to " +
            std::to_string(kQualityChoice.range.high));
    if (request.workers && *request.workers < 1)
        throw UsageError("--workers must be at least 1");
    return request;
}

void UseWorkers(StampEngine& engine, std::optional<int> workers)
{
    RunWorkers machine = RunWorkersForThisMachine();
    if (workers)
        machine.count = *workers;
    engine.SetRunWorkers(machine);
}

void Stamp(Request& request)
{
    // The listing starts in the current directory, so go there first: a run
    // opens and writes its files by their bare listed names.
    std::string mask = "*.jpg";
    if (request.allFiles) {
        fs::current_path(request.target);
    } else {
        if (request.target.has_parent_path())
            fs::current_path(request.target.parent_path());
        mask = request.target.filename().string();
    }
    bench::QuietHost host;
    StampEngine engine(request.options, host);
    UseWorkers(engine, request.workers);
    engine.Listing().SetMask(mask);
    if (engine.Listing().Count() == 0)
        throw std::runtime_error("nothing to stamp: no " + mask + " in " + engine.Listing().Folder());
    engine.StampRun();
    // Every output is written and closed: what is left is giving memory back
    // and tearing the libraries down, which the system does at once.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        Request request = ParseArguments(argc, argv);
        Stamp(request);
        return 0;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "stamp_driver: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stamp_driver: %s\n", e.what());
        return 1;
    }
}
