// Faults of the disk and of the process while outputs are written: a disk
// that fills up during a save over the source and during a "_New" save, and
// the process killed at random moments while it overwrites a source.

#include "ReliabilitySupport.h"

#include "base/TemporaryFile.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sys/mman.h>
#include <thread>

namespace fs = std::filesystem;
using namespace vellumark;
using namespace vellumark::test;

namespace {

// Hidden names other than the filler that takes up a small disk's room:
// what a failed save could have left behind.
std::vector<std::string> Leftovers(const fs::path& folder)
{
    std::vector<std::string> names = HiddenNamesIn(folder);
    names.erase(std::remove(names.begin(), names.end(), ".filler"), names.end());
    return names;
}

// What stamping these sources writes, made in a folder of its own.
std::vector<uint8_t> StampedOutput(const std::vector<uint8_t>& source, int quality)
{
    TempDir scratch;
    CurrentDirGuard guard;
    WriteBytes(scratch.File("a.jpg"), source);
    EngineAt engine(scratch.Path());
    engine.options.compressionQuality = quality;
    engine->StampRun();
    return ReadBytes(scratch.File("a_New.jpg"));
}

class FullDisk : public ::testing::Test {
protected:
    TempDir dir;
    CurrentDirGuard guard;
};

} // namespace

// Over the source: the save fails with the disk's message, the source stays
// byte for byte, no temporary file is left, and the run ends there (the
// folder is not re-listed).
TEST_F(FullDisk, SaveOverTheSourceKeepsTheSource)
{
    const std::string folder = dir.File("disk");
    SmallDisk disk(folder, 1024 * 1024);
    const std::vector<uint8_t> source = MakeJpeg(NoisyPhoto(640, 480, 40));
    WriteBytes(folder + "/photo.jpg", source);
    const size_t output = StampedOutput(source, 100).size();
    ASSERT_GT(output, source.size() + 64 * 1024);
    disk.LeaveRoom(64 * 1024);

    const ChildResult run = RunInChild([&] {
        disk.LimitChild(0);
        EngineAt engine(folder);
        engine.options.renameOutput = false;
        engine.options.overwriteExisting = true;
        engine.options.compressionQuality = 100;
        std::string message = MessageOf([&] { engine->StampRun(); });
        // The run ended before its re-read: the listing is the one it began with.
        return message + "|" + std::to_string(engine->Listing().Count());
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.report, disk.FullMessage() + "|1");
    EXPECT_EQ(ReadBytes(folder + "/photo.jpg"), source);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string> {"photo.jpg"});
    EXPECT_EQ(Leftovers(folder), std::vector<std::string> {});
}

// "_New" outputs of a batch: the first fits and is written whole, the second
// does not; the sources are untouched, the second output does not exist and
// no temporary file is left.
TEST_F(FullDisk, NewOutputThatDoesNotFitLeavesNothingAndKeepsTheFirst)
{
    const std::string folder = dir.File("disk");
    SmallDisk disk(folder, 2 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "a per-file size limit cannot let one output fit and the next not";
    const std::vector<uint8_t> a = MakeJpeg(NoisyPhoto(480, 360, 40));
    const std::vector<uint8_t> b = MakeJpeg(NoisyPhoto(480, 361, 40));
    WriteBytes(folder + "/a.jpg", a);
    WriteBytes(folder + "/b.jpg", b);
    const std::vector<uint8_t> expectedA = StampedOutput(a, 100);
    disk.LeaveRoom(expectedA.size() + expectedA.size() / 2);

    const ChildResult run = RunInChild([&] {
        EngineAt engine(folder);
        engine.options.renameOutput = true;
        engine.options.allFiles = true;
        engine.options.selectedFiles = false;
        engine.options.compressionQuality = 100;
        return MessageOf([&] { engine->StampRun(); });
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.report, "Disk full");
    EXPECT_EQ(ReadBytes(folder + "/a.jpg"), a);
    EXPECT_EQ(ReadBytes(folder + "/b.jpg"), b);
    EXPECT_EQ(ReadBytes(folder + "/a_New.jpg"), expectedA);
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string> {"a.jpg", "a_New.jpg", "b.jpg"}));
    EXPECT_EQ(Leftovers(folder), std::vector<std::string> {});
}

// A child stamps over its source in a loop and is killed with SIGKILL at
// random moments. After every kill the source is a whole JPEG equal either
// to the last completed output or to the one being written, and re-listing
// the folder shows the source alone. The output is written unnamed, so a
// kill leaves no temporary but in the moment between its link under a
// hidden name and its rename; the next run's clean-up removes such a one,
// and the folder then holds the source alone, hidden names included.
TEST(KilledDuringOverwrite, TargetIsAlwaysTheWholeOldOrTheWholeNewFile)
{
    TempDir dir;
    CurrentDirGuard guard;
    const std::vector<uint8_t> original = MakeJpeg(NoisyPhoto(800, 600, 85));

    // The chain of files the loop writes: chain[k] after k completed runs.
    std::vector<std::vector<uint8_t>> chain {original};
    fs::create_directory(dir.File("chain"));
    WriteBytes(dir.File("chain/photo.jpg"), original);
    EngineAt reference(dir.File("chain"));
    reference.options.renameOutput = false;
    reference.options.overwriteExisting = true;
    const auto extendChain = [&](size_t length) {
        // The engine opens its listed names in the current directory, which
        // the listings of the trials move.
        fs::current_path(dir.File("chain"));
        while (chain.size() < length) {
            reference->StampRun();
            chain.push_back(ReadBytes(dir.File("chain/photo.jpg")));
        }
    };
    const auto started = std::chrono::steady_clock::now();
    extendChain(4);
    const auto perRun = (std::chrono::steady_clock::now() - started) / 3;

    const std::string folder = dir.File("photos");
    fs::create_directory(folder);
    auto* completed = static_cast<std::atomic<int>*>(
        mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(completed, MAP_FAILED);

    std::mt19937 random(20240611);
    // A kill costs about 0.2 s under the sanitizers on two cores, but near 2 s
    // on a loaded machine: the budget keeps the loop well inside the timeout.
    const std::chrono::seconds budget(60);
    constexpr int kMaxKills = 150;
    TrialBudget trials(20, kMaxKills, budget);
    int keptOld = 0, becameNew = 0, leftNamed = 0, afterARun = 0;
    while (trials.Next()) {
        SCOPED_TRACE(trials.Ran());
        WriteBytes(folder + "/photo.jpg", original);
        completed->store(0);
        const pid_t pid = fork();
        if (pid == 0) {
            EngineAt engine(folder);
            engine.options.renameOutput = false;
            engine.options.overwriteExisting = true;
            for (;;) {
                engine->StampRun();
                completed->fetch_add(1);
            }
        }
        // Anywhere within the first three runs, writing included.
        std::uniform_int_distribution<long long> delay(
            0, std::chrono::duration_cast<std::chrono::microseconds>(perRun).count() * 3);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const int done = completed->load();
        extendChain(static_cast<size_t>(done) + 2);
        const std::vector<uint8_t> target = ReadBytes(folder + "/photo.jpg");
        if (target == chain[static_cast<size_t>(done)]) {
            ++keptOld;
        } else if (target == chain[static_cast<size_t>(done) + 1]) {
            ++becameNew;
        } else {
            std::string sizes;
            for (size_t k = 0; k < chain.size(); ++k)
                sizes += " " + std::to_string(chain[k].size()) + (chain[k] == target ? "=" : "");
            ADD_FAILURE() << "after " << done << " runs the target is neither file (" << target.size()
                          << " bytes; chain:" << sizes << ")";
        }
        EXPECT_NO_THROW(DecodeJpegStream(target));
        leftNamed += HiddenNamesIn(folder).empty() ? 0 : 1;
        afterARun += done > 0 ? 1 : 0;
        EngineAt relisted(folder);
        EXPECT_EQ(ListedNames(relisted->Listing()), std::vector<std::string> {"photo.jpg"});
        RemoveStaleTemporaries(folder);
        EXPECT_EQ(NamesIn(folder, true), std::vector<std::string> {"photo.jpg"});
    }
    munmap(completed, sizeof(std::atomic<int>));
    const int kills = trials.Ran();
    std::printf("%d kills (%d after at least one completed run): "
                "%d left the last whole file, %d the new whole file, %d anything else; "
                "%d left a hidden temporary, which the clean-up removed\n",
        kills, afterARun, keptOld, becameNew, kills - keptOld - becameNew, leftNamed);
    if (trials.StoppedByTime())
        std::printf("the %lld s budget was spent before kill %d\n", static_cast<long long>(budget.count()), kMaxKills);
}
