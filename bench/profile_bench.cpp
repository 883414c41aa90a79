// The settings file against plain file operations on the same bytes, both
// measured alternately inside one benchmark so that the shared machine's
// noise falls on both alike. The counter "ratio" is settings time / reference.
//
// BM_RestoreTypical: ProfileSection::Load of a first-run file (28 lines)
// against open, read whole, close.
// BM_SaveTypical: a whole save (read the file, write its 27 keys in memory,
// replace it safely) against WriteFileSafely of the same bytes.
// BM_RestoreHuge: the section at the end of a 48 MB file of one-line
// garbage, against reading the file whole.

#include "base/SafeFileWriter.h"
#include "settings/ProfileFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vellumark;
using Clock = std::chrono::steady_clock;

const char* const kFirstRun[][2] = {
    {"FormVersion", "0"},
    {"Flags", "0"},
    {"ShowCmd", "1"},
    {"PixelsPerInch", "96"},
    {"MinMaxPos(1024x768)", "-1,-1,-4,-4"},
    {"MinMaxPos", "-1,-1,-4,-4"},
    {"NormPos(1024x768)", "47,55,751,535"},
    {"NormPos", "47,55,751,535"},
    {"Visible", "0"},
    {"CheckBox2_Checked", "True"},
    {"CheckBox3_Checked", "False"},
    {"CheckBox4_Checked", "False"},
    {"CheckBox5_Checked", "False"},
    {"DirectoryEdit1_Text", ""},
    {"Edit1_Text", "Vellumark"},
    {"Edit2_Text", "90"},
    {"Edit3_Text", "12"},
    {"FontComboBox1_FontName", "Arial"},
    {"RadioButton1_Checked", "True"},
    {"RadioButton2_Checked", "False"},
    {"RxSlider1_Value", "90"},
    {"RxSpinEdit1_Value", "5"},
    {"RxSpinEdit2_Value", "5"},
    {"CheckBox1_Checked", "False"},
    {"ColorComboBox1_ColorValue", "0"},
    {"ColorComboBox2_ColorValue", "16777215"},
    {"CheckBox6_Checked", "False"},
};

class BenchFolder {
public:
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellumark-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string FirstRunText()
{
    ProfileText text;
    for (const auto& [key, value] : kFirstRun)
        text.WriteString("TForm1", key, value);
    return text.Bytes();
}

void WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadWhole(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes;
    std::vector<char> buffer(64 * 1024);
    for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;)
        bytes.append(buffer.data(), static_cast<size_t>(n));
    close(fd);
    return bytes;
}

template <typename Measured, typename Reference>
void Alternate(benchmark::State& state, Measured measured, Reference reference)
{
    double measuredSeconds = 0;
    double referenceSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        measured();
        const double m = std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        reference();
        const double r = std::chrono::duration<double>(Clock::now() - start).count();
        measuredSeconds += m;
        referenceSeconds += r;
        state.SetIterationTime(m);
    }
    state.counters["ratio"] = referenceSeconds > 0 ? measuredSeconds / referenceSeconds : 0;
}

void BM_RestoreTypical(benchmark::State& state)
{
    BenchFolder folder;
    const std::string path = folder.File("Vellumark.ini");
    WriteWhole(path, FirstRunText());
    Alternate(
        state,
        [&] {
            const ProfileSection section = ProfileSection::Load(path, "TForm1");
            for (const auto& entry : kFirstRun)
                benchmark::DoNotOptimize(section.ReadString(entry[0], ""));
        },
        [&] { benchmark::DoNotOptimize(ReadWhole(path)); });
}
BENCHMARK(BM_RestoreTypical)->UseManualTime();

void BM_SaveTypical(benchmark::State& state)
{
    BenchFolder folder;
    const std::string path = folder.File("Vellumark.ini");
    const std::string reference = folder.File("reference.ini");
    const std::string bytes = FirstRunText();
    WriteWhole(path, bytes);
    Alternate(
        state,
        [&] {
            ProfileText text = ProfileText::LoadForWriting(path);
            for (const auto& [key, value] : kFirstRun)
                text.WriteString("TForm1", key, value);
            text.Save(path);
        },
        [&] { WriteFileSafely(reference, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); });
}
BENCHMARK(BM_SaveTypical)->UseManualTime();

void BM_RestoreHuge(benchmark::State& state)
{
    BenchFolder folder;
    const std::string path = folder.File("Vellumark.ini");
    std::string bytes(48u << 20, 'x');
    bytes += "\n" + FirstRunText();
    WriteWhole(path, bytes);
    Alternate(
        state, [&] { benchmark::DoNotOptimize(ProfileSection::Load(path, "TForm1").ReadString("ShowCmd", "")); },
        [&] { benchmark::DoNotOptimize(ReadWhole(path)); });
}
BENCHMARK(BM_RestoreHuge)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
