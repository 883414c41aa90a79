// Settings files that are not what a save wrote: binary garbage, tens of
// megabytes, unreadable, a folder or a pipe in its place. A restore then
// finds the defaults (no section, or the keys it can make out) and never
// fails; a save either keeps every byte it does not own or reports
// "Unable to write to Vellumark.ini" and leaves what is there.

#include "ReliabilitySupport.h"

#include "settings/ProfileFile.h"
#include "tests/support/ExpectThrowMessage.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace vellumark;
using namespace vellumark::test;

namespace {

std::string Garbage(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

void WriteText(const std::string& path, const std::string& text)
{
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Garbage reads as no section; a save appends the section and keeps every
// byte of the garbage in front of it.
TEST(SettingsFaults, BinaryGarbageGivesDefaultsAndSurvivesASave)
{
    TempDir dir;
    const std::string path = dir.File("Vellumark.ini");
    const std::string garbage = Garbage(1 << 20, 7);
    WriteText(path, garbage);
    const ProfileSection section = ProfileSection::Load(path, "TForm1");
    EXPECT_EQ(section.ReadString("Edit1_Text", "Vellumark"), "Vellumark");
    EXPECT_EQ(section.ReadString("ShowCmd", ""), "");

    ProfileText text = ProfileText::LoadForWriting(path);
    text.WriteString("TForm1", "Edit1_Text", "Vellumark");
    text.WriteString("TForm1", "ShowCmd", "1");
    text.Save(path);
    const std::string saved = ReadText(path);
    EXPECT_EQ(saved.substr(0, garbage.size()), garbage);
    const ProfileSection after = ProfileSection::Load(path, "TForm1");
    EXPECT_EQ(after.ReadString("Edit1_Text", ""), "Vellumark");
    EXPECT_EQ(after.ReadString("ShowCmd", ""), "1");
}

// Megabytes of lines, some of them megabytes long, before the section: the
// restore still finds its keys, and the child that reads the file peaks far
// below the file's size, as lines outside the section are not kept.
TEST(SettingsFaults, HugeFileIsReadInBoundedMemory)
{
    TempDir dir;
    const std::string path = dir.File("Vellumark.ini");
    // Written piece by piece, so that the reading children inherit no copy.
    size_t fileSize = 0;
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const std::string noise(3u << 20, 'x');
        for (int i = 0; i < 4; ++i) {
            const std::string line = "[noise" + std::to_string(i) + "]\r\n" + noise + "\r\n";
            fileSize += std::fwrite(line.data(), 1, line.size(), out);
        }
        const std::string tail = "[TForm1]\r\nEdit1_Text=found\r\n";
        fileSize += std::fwrite(tail.data(), 1, tail.size(), out);
        std::fclose(out);
    }
    WriteText(dir.File("small.ini"), "[TForm1]\r\nEdit1_Text=found\r\n");

    const auto read = [&](const std::string& file) {
        return RunInChild([file] { return ProfileSection::Load(file, "TForm1").ReadString("Edit1_Text", ""); });
    };
    const ChildResult small = read(dir.File("small.ini"));
    const ChildResult huge = read(path);
    EXPECT_EQ(small.report, "found");
    EXPECT_EQ(huge.report, "found");
    std::printf("%zu MB settings file: the reading child peaked at %ld KB, %ld KB for a small file (ratio %.2f)\n",
        fileSize >> 20, huge.peakRssKb, small.peakRssKb,
        static_cast<double>(huge.peakRssKb) / static_cast<double>(small.peakRssKb));
    EXPECT_LT(huge.peakRssKb, small.peakRssKb + 16 * 1024);

    // A save reads the whole file to keep it, and keeps it.
    ProfileText text = ProfileText::LoadForWriting(path);
    text.WriteString("TForm1", "Edit1_Text", "saved");
    text.Save(path);
    const std::string saved = ReadText(path);
    EXPECT_EQ(saved.size(), fileSize);
    EXPECT_EQ(ProfileSection::Load(path, "TForm1").ReadString("Edit1_Text", ""), "saved");
}

// One value of 1.5 GB in a sparse file (a few KB on disk): the restore reads
// the section's first 16 MB and no more, its value comes back as the reading
// rule gives it, the reading child peaks as for a small file; a save leaves
// the file as it is and says so.
TEST(SettingsFaults, SparseHugeValueIsReadInBoundedMemory)
{
    TempDir dir;
    const std::string path = dir.File("Vellumark.ini");
    const off_t hugeSize = off_t {3} << 29;
    WriteText(path, "[TForm1]\r\nEdit1_Text=\"huge");
    ASSERT_EQ(truncate(path.c_str(), hugeSize), 0);
    WriteText(dir.File("small.ini"), "[TForm1]\r\nEdit1_Text=\"huge\r\n");

    std::chrono::steady_clock::duration took[2];
    const auto read = [&](const std::string& file, int which) {
        const auto started = std::chrono::steady_clock::now();
        ChildResult result =
            RunInChild([file] { return ProfileSection::Load(file, "TForm1").ReadString("Edit1_Text", ""); });
        took[which] = std::chrono::steady_clock::now() - started;
        return result;
    };
    const ChildResult small = read(dir.File("small.ini"), 0);
    const ChildResult huge = read(path, 1);
    EXPECT_EQ(small.report, "\"huge");
    EXPECT_EQ(huge.report, "\"huge");
    const auto ms = [](std::chrono::steady_clock::duration d) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    std::printf("%lld MB sparse settings file: the reading child peaked at %ld KB in %lld ms, %ld KB in %lld ms "
                "for a small file (ratio %.2f)\n",
        static_cast<long long>(hugeSize >> 20), huge.peakRssKb, ms(took[1]), small.peakRssKb, ms(took[0]),
        static_cast<double>(huge.peakRssKb) / static_cast<double>(small.peakRssKb));
    EXPECT_LT(huge.peakRssKb, small.peakRssKb + 16 * 1024);

    ProfileText text;
    EXPECT_THROW_MESSAGE(
        text = ProfileText::LoadForWriting(path), EProfileWriteError, "Unable to write to Vellumark.ini");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, hugeSize);
    EXPECT_LT(st.st_blocks * 512, 1 << 20);
}

// A folder, a pipe or a file that cannot be read where the settings file
// should be: a restore gives the defaults at once (never blocking on the
// pipe); a save reports the bare file name and leaves what is there.
TEST(SettingsFaults, FolderPipeOrUnreadableFileGivesDefaultsAndAClearSaveFailure)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"folder", [](const std::string& p) { fs::create_directory(p); }},
        {"pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"unreadable",
            [](const std::string& p) {
                WriteText(p, "[TForm1]\r\nEdit1_Text=secret\r\n");
                chmod(p.c_str(), 0);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir.File(c.what);
        fs::create_directory(folder);
        const std::string path = folder + "/Vellumark.ini";
        c.make(path);
        if (std::string(c.what) == "unreadable" && geteuid() == 0) {
            // Permission bits do not stop root from reading.
            EXPECT_EQ(ProfileSection::Load(path, "TForm1").ReadString("Edit1_Text", ""), "secret");
            continue;
        }
        EXPECT_EQ(ProfileSection::Load(path, "TForm1").ReadString("Edit1_Text", "Vellumark"), "Vellumark");
        EXPECT_EQ(MessageOf([&] { WriteProfileString(path, "TForm1", "Edit1_Text", "x"); }),
            "Unable to write to Vellumark.ini");
        EXPECT_EQ(NamesIn(folder, true), std::vector<std::string> {"Vellumark.ini"});
    }
}

// Values cannot reach outside their line: line breaks become blanks, so a
// stamp text holding "\r\n[Other]\r\nkey=" adds no section and no key.
TEST(SettingsFaults, ValueWithLineBreaksInjectsNoKeyOrSection)
{
    TempDir dir;
    const std::string path = dir.File("Vellumark.ini");
    WriteProfileString(path, "TForm1", "Edit1_Text", "stamp\r\n[Other]\r\nShowCmd=3\nFormVersion=-1");
    const std::string saved = ReadText(path);
    EXPECT_EQ(saved, "[TForm1]\r\nEdit1_Text=stamp  [Other]  ShowCmd=3 FormVersion=-1\r\n");
    EXPECT_FALSE(ProfileSection::Load(path, "Other").Found());
    EXPECT_FALSE(ProfileSection::Load(path, "TForm1").HasKey("FormVersion"));
}
