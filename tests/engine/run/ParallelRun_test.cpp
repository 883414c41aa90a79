// A run with workers against the same run on the window's thread alone: each
// scenario runs in two fresh folders made alike, and what the window saw (the
// option reads among the host's calls, captions, questions), what the run left
// (every file's bytes, temporaries included, the working picture, the anchor,
// the listing) and its failure must be the same.

#include "base/Errors.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include "engine/run/StampEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using namespace vellumark;
using namespace vellumark::test;

namespace {

using Strings = std::vector<std::string>;

// Photos of mixed sizes and kinds, made once.
const std::map<std::string, std::vector<uint8_t>>& MixedPhotos()
{
    static const std::map<std::string, std::vector<uint8_t>> photos = [] {
        const auto photo = [](int width, int height, int components = 3, bool progressive = false) {
            JpegFixture f;
            f.width = width;
            f.height = height;
            f.components = components;
            f.progressive = progressive;
            return MakeJpeg(f);
        };
        return std::map<std::string, std::vector<uint8_t>> {
            {"a.jpg", photo(1600, 1200)},
            {"b.jpg", photo(64, 48)},
            {"c.jpg", photo(1, 1)},
            {"d.jpg", photo(1200, 900, 3, true)},
            {"e.jpg", photo(33, 700, 1)},
            {"f.jpg", photo(640, 480)},
            {"g.jpg", photo(2000, 40)},
            {"h.jpg", photo(300, 200, 1, true)},
        };
    }();
    return photos;
}

int ThreadCount()
{
    // A runtime may start a helper thread of its own with the process's first
    // thread (a sanitizer does); that one is there before any run is counted.
    static const bool warmedUp = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmedUp;
    int count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The threads beyond those counted before: a thread joined a moment ago may
// still be listed while the kernel ends it, so a count above is looked at
// again for a while before it stands.
int ThreadsLeftSince(int before)
{
    for (int tries = 0; tries < 200 && ThreadCount() > before; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ThreadCount() - before;
}

// One run and everything it can be told apart by.
struct RunRecord {
    Strings calls; // host calls with the option reads among them
    Strings captions;
    Strings progress;
    Strings questions;
    Strings questionDetails;
    std::vector<Strings> namesAtQuestions; // what the folder held while each question was open
    std::string error;
    std::string errorFile;
    std::string errorReason;
    std::map<std::string, std::vector<uint8_t>> files;
    Strings listed;
    int pictureWidth = 0;
    int pictureHeight = 0;
    std::vector<uint8_t> pixels;
    std::vector<PaletteEntry> palette;
    TextAnchorPoint anchor;
    int keptWidth = 0;
    int keptHeight = 0;
    int jpegWidth = -1; // the codec object's picture
    int written = 0;
    int kept = 0;
    Strings damaged;
    bool stopped = false;
    int threadsLeft = 0; // beyond those before the run
};

Strings NamesIn(const fs::path& folder)
{
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a scenario can set: the engine's options and host before the run, and
// its hooks, which see the engine.
struct Setup {
    FakeOptions& options;
    FakeHost& host;
    StampEngine& engine;
    std::function<void(const std::string&)> onRead;
};

struct Scenario {
    const char* what;
    std::function<void()> makeFiles; // in the current directory
    std::function<void(Setup&)> setUp;
    // A failure that surfaces behind the window's thread lets it go on with
    // steps of the next file before the failed file is put back.
    bool sameCallsOnFailure = true;
};

RunRecord RunScenario(const Scenario& scenario, const RunWorkers& workers)
{
    TempDir dir;
    CurrentDirGuard guard;
    fs::current_path(dir.Path());
    scenario.makeFiles();
    FakeOptions options;
    FakeHost host;
    options.selectedFiles = false;
    options.allFiles = true;
    RunRecord record;
    const int threadsBefore = ThreadCount();
    {
        StampEngine engine(options, host);
        engine.SetRunWorkers(workers);
        engine.Listing().SetMask("*.jpg");
        engine.Listing().Reread();
        Setup setup {options, host, engine, nullptr};
        if (scenario.setUp)
            scenario.setUp(setup);
        options.onRead = [&](const std::string& name) {
            host.calls.push_back("read " + name);
            if (setup.onRead)
                setup.onRead(name);
        };
        const auto onConfirm = host.onConfirm;
        host.onConfirm = [&] {
            record.namesAtQuestions.push_back(NamesIn(dir.Path()));
            if (onConfirm)
                onConfirm();
        };
        try {
            engine.StampRun();
        } catch (const Exception& e) {
            record.error = e.Message();
            record.errorFile = e.FilePath();
            record.errorReason = e.Reason();
        }
        record.threadsLeft = ThreadsLeftSince(threadsBefore);
        record.calls = host.calls;
        record.captions = host.captions;
        record.progress = host.progress;
        record.questions = host.questions;
        record.questionDetails = host.questionDetails;
        for (int i = 0; i < engine.Listing().Count(); ++i)
            record.listed.push_back(engine.Listing().Name(i));
        const Bitmap& picture = engine.WorkingImage();
        record.pictureWidth = picture.Width();
        record.pictureHeight = picture.Height();
        record.pixels.assign(picture.Bits(), picture.Bits() + picture.Stride() * static_cast<size_t>(picture.Height()));
        record.palette = picture.Palette();
        record.anchor = engine.TextAnchor();
        record.keptWidth = engine.KeptWidth();
        record.keptHeight = engine.KeptHeight();
        if (const TJPEGImage* jpeg = engine.WorkingJpeg())
            record.jpegWidth = jpeg->HasImage() ? jpeg->Image().Width() : 0;
        record.written = engine.RunFilesWritten();
        record.kept = engine.RunFilesKept();
        record.damaged = engine.RunDamagedNames();
        record.stopped = engine.RunStopped();
    }
    for (const std::string& name : NamesIn(dir.Path())) {
        if (fs::is_regular_file(fs::symlink_status(name)))
            record.files[name] = ReadBytes(name);
        else
            record.files[name] = {};
    }
    return record;
}

void ExpectSame(const RunRecord& one, const RunRecord& parallel, bool sameCalls)
{
    EXPECT_EQ(parallel.error, one.error);
    // The folder differs from run to run; the file's name within it does not.
    EXPECT_EQ(fs::path(parallel.errorFile).filename(), fs::path(one.errorFile).filename());
    EXPECT_EQ(parallel.errorFile.empty(), one.errorFile.empty());
    EXPECT_EQ(parallel.errorReason, one.errorReason);
    if (sameCalls) {
        EXPECT_EQ(parallel.calls, one.calls);
        EXPECT_EQ(parallel.captions, one.captions);
        EXPECT_EQ(parallel.progress, one.progress);
        EXPECT_EQ(parallel.questions, one.questions);
        EXPECT_EQ(parallel.questionDetails, one.questionDetails);
        EXPECT_EQ(parallel.namesAtQuestions, one.namesAtQuestions);
    }
    EXPECT_EQ(parallel.captions.back(), one.captions.back());
    Strings oneNames, parallelNames;
    for (const auto& [name, bytes] : one.files)
        oneNames.push_back(name);
    for (const auto& [name, bytes] : parallel.files)
        parallelNames.push_back(name);
    EXPECT_EQ(parallelNames, oneNames);
    for (const auto& [name, bytes] : one.files) {
        const auto it = parallel.files.find(name);
        if (it != parallel.files.end()) {
            EXPECT_TRUE(it->second == bytes) << name << " differs";
        }
    }
    EXPECT_EQ(parallel.listed, one.listed);
    EXPECT_EQ(parallel.pictureWidth, one.pictureWidth);
    EXPECT_EQ(parallel.pictureHeight, one.pictureHeight);
    EXPECT_TRUE(parallel.pixels == one.pixels) << "the working picture differs";
    EXPECT_EQ(parallel.palette, one.palette);
    EXPECT_EQ(parallel.anchor, one.anchor);
    EXPECT_EQ(parallel.keptWidth, one.keptWidth);
    EXPECT_EQ(parallel.keptHeight, one.keptHeight);
    EXPECT_EQ(parallel.jpegWidth, one.jpegWidth);
    EXPECT_EQ(parallel.written, one.written);
    EXPECT_EQ(parallel.kept, one.kept);
    EXPECT_EQ(parallel.damaged, one.damaged);
    EXPECT_EQ(parallel.stopped, one.stopped);
    EXPECT_EQ(parallel.threadsLeft, 0);
}

void MixedFolder()
{
    for (const auto& [name, bytes] : MixedPhotos())
        WriteBytes(name, bytes);
}

// The mixed photos with these cut short inside their picture data.
void MixedFolderCut(std::initializer_list<const char*> names)
{
    MixedFolder();
    for (const char* name : names) {
        std::vector<uint8_t> bytes = MixedPhotos().at(name);
        bytes.resize(bytes.size() / 2);
        WriteBytes(name, bytes);
    }
}

void Select(Setup& s, std::initializer_list<int> positions)
{
    for (int i : positions)
        s.engine.Listing().SetSelected(i, true);
}

// Text at the top, where every picture shows it, so that what is stamped
// onto what shows in the bytes.
void TextOnTop(Setup& s)
{
    s.options.offsetUnit = OffsetUnitKind::Pixels;
    s.options.offsetX = 0;
    s.options.offsetY = 100000;
    s.options.stampText = "HHHHHHHH";
    s.options.opaqueBackground = true;
    s.options.backgroundColor = 0x0000FF;
}

const Scenario kScenarios[] = {
    // The files ahead have their scans indexed rather than their pictures
    // decoded, where their blocks allow it; a damaged one is decoded whole.
    {"only the blocks under the stamp, a photo cut short among them", [] { MixedFolderCut({"f.jpg"}); },
        [](Setup& s) {
            s.options.extras.reencode = Reencode::StampedBlocks;
            s.options.overwriteExisting = true;
        }},
    {"both passes: the selected files, then all files with questions for their outputs", MixedFolder,
        [](Setup& s) {
            Select(s, {1, 3, 5});
            s.options.selectedFiles = true;
            s.options.allFiles = true;
            s.host.answers = {true, false, true};
            // The slider moves while a later file is stamped.
            s.host.onProcessEvents = [&s] {
                if (s.host.captions.back() == "e.jpg")
                    s.options.compressionQuality = 40;
            };
        }},
    // The one-file pass keeps to the window's thread; the workers start for
    // the second, and the count of outputs covers both.
    {"both passes: the file in focus, then all files over its output", MixedFolder,
        [](Setup& s) {
            s.engine.Listing().SetFocusIndex(2);
            s.options.selectedFiles = true;
            s.options.allFiles = true;
            s.options.overwriteExisting = true;
        }},
    {"Rename switched off mid-run: the sources of the selected files are stamped twice", MixedFolder,
        [](Setup& s) {
            Select(s, {0, 2, 6});
            s.options.selectedFiles = true;
            s.options.overwriteExisting = true;
            TextOnTop(s);
            s.onRead = [&s](const std::string& name) {
                if (name == "RenameOutput")
                    s.options.renameOutput = false;
            };
        }},
    {"a listed a_New.jpg is stamped from a.jpg's output",
        [] {
            WriteBytes("a.jpg", MixedPhotos().at("a.jpg"));
            WriteBytes("a_New.jpg", MixedPhotos().at("b.jpg"));
            WriteBytes("b.jpg", MixedPhotos().at("f.jpg"));
        },
        [](Setup& s) {
            s.options.overwriteExisting = true;
            TextOnTop(s);
        }},
    {"Rename off: a link to an earlier file reads that file's output",
        [] {
            WriteBytes("a.jpg", MixedPhotos().at("a.jpg"));
            fs::create_symlink("a.jpg", "b.jpg");
            WriteBytes("c.jpg", MixedPhotos().at("b.jpg"));
        },
        [](Setup& s) {
            s.options.renameOutput = false;
            s.options.overwriteExisting = true;
            TextOnTop(s);
        }},
    {"Rename off: a second name of the same file keeps the first content",
        [] {
            WriteBytes("a.jpg", MixedPhotos().at("a.jpg"));
            fs::create_hard_link("a.jpg", "b.jpg");
            WriteBytes("c.jpg", MixedPhotos().at("f.jpg"));
        },
        [](Setup& s) {
            s.options.renameOutput = false;
            s.options.overwriteExisting = true;
            TextOnTop(s);
        }},
    {"a file changed in place after it was read ahead is read again at its turn", MixedFolder,
        [](Setup& s) {
            s.host.onProcessEvents = [&s] {
                if (s.host.captions.back() != "a.jpg" || s.host.processEventsCount != 1)
                    return;
                // Same inode, same size, other bytes: only the change time tells.
                std::vector<uint8_t> bytes = ReadBytes("b.jpg");
                bytes[bytes.size() / 2] ^= 0x55;
                std::FILE* file = std::fopen("b.jpg", "r+b");
                std::fwrite(bytes.data(), 1, bytes.size(), file);
                std::fclose(file);
            };
        }},
    {"every overwrite asked, answered yes and no in turn", MixedFolder,
        [](Setup& s) {
            s.options.renameOutput = false;
            s.host.answers = {true, false, false, true, true, false, true, false};
        }},
    // A later file's output takes the name an earlier refused one went to
    // instead, so the second name is free only once the first is written.
    {"refused overwrites written under other names, one of them a later file's output",
        [] {
            MixedFolder();
            WriteBytes("b_New.jpg", {1, 2, 3});
            WriteBytes("e_New.jpg", {4, 5, 6});
        },
        [](Setup& s) {
            s.host.answer = false;
            s.host.pathInstead = [](const std::string& path) {
                return path == "b_New.jpg" ? std::string("f_New.jpg") : path + ".2";
            };
            s.options.overwriteExisting = false;
        }},
    {"a stop while a file is stamped ends the run after it", MixedFolder,
        [](Setup& s) {
            s.host.onProcessEvents = [&s] {
                if (s.host.captions.back() == "d.jpg")
                    s.engine.RequestStop();
            };
        }},
    {"damaged photos are named, the workers having decoded them ahead",
        [] {
            MixedFolderCut({"d.jpg", "g.jpg"});
        },
        nullptr},
    // Each damaged original brings the question, however "Overwrite" is set;
    // the answers tell written from kept.
    {"damaged originals are replaced only when the user says so",
        [] {
            MixedFolderCut({"a.jpg", "f.jpg", "g.jpg"});
        },
        [](Setup& s) {
            s.options.renameOutput = false;
            s.options.overwriteExisting = true;
            s.host.answers = {true, false, true};
        }},
    {"a damaged file ends the run at it",
        [] {
            MixedFolder();
            WriteBytes("e.jpg", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
        },
        nullptr},
    {"an output that cannot be written ends the run at its file, which is put back",
        [] {
            MixedFolder();
            // Big, so that the window's thread is at later files when its
            // output fails.
            JpegFixture big;
            big.width = 3000;
            big.height = 2000;
            WriteJpeg("d.jpg", big);
            fs::create_directory("d_New.jpg");
        },
        nullptr, false},
    {"a listed output that cannot be written is not read before its write fails",
        [] {
            MixedFolder();
            WriteBytes("d_New.jpg", {1, 2, 3});
            fs::permissions("d_New.jpg", fs::perms::owner_read);
        },
        [](Setup& s) { s.options.overwriteExisting = true; }, false},
    {"all photos: every format read ahead by the workers, each by its first bytes",
        [] {
            PhotoRecipe recipe;
            recipe.width = 96;
            recipe.height = 64;
            recipe.exif = ExifTiff(6, "Cam");
            WriteBytes("a.png", EncodePng(recipe));
            WriteBytes("b.tif", EncodeTiff(recipe));
            WriteBytes("c.webp", EncodeWebp(recipe));
            WriteBytes("d.heic", EncodeHeif(recipe));
            WriteJpeg("e.jpg", JpegFixture {});
            WriteBytes("f.jpg", EncodePng(recipe));
            WriteBytes("g.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
        },
        [](Setup& s) {
            s.options.extras.allPhotos = true;
            s.options.extras.keepMetadata = true;
            s.engine.Listing().SetMask(kAllPhotosMask);
        },
        false},
};

class ParallelRun : public ::testing::TestWithParam<RunWorkers> {};

} // namespace

TEST_P(ParallelRun, SameAsOneThread)
{
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.what);
        const RunRecord one = RunScenario(scenario, {1, 0});
        const RunRecord parallel = RunScenario(scenario, GetParam());
        ExpectSame(one, parallel, scenario.sameCallsOnFailure || one.error.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, ParallelRun, ::testing::Values(RunWorkers {3, uint64_t {1} << 30}, RunWorkers {8, 1}),
    [](const auto& info) {
        return std::to_string(info.param.count) +
            (info.param.memoryBudget == 1 ? "WorkersOnePictureAtATime" : "Workers");
    });
