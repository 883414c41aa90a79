// What each way of encoding the photo anew changes outside the stamp: stamps
// each photo through the engine in the three modes and compares every output
// with its source, as a viewer shows both.
//
//   outside_stamp [--points N] [--quality Q] WORKFOLDER PHOTO...
//
// Prints a Markdown table: per photo and mode, the pixels changed outside the
// stamp's ink (count and share), the largest change of a sample there, the
// PSNR of the whole picture against the source, and the output's size
// against the source's.

#include "bench/QuietHost.h"
#include "bench/compare/FixedOptions.h"
#include "engine/codec/JpegDecoding.h"
#include "engine/run/StampEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace vellumark;
namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bitmap Decoded(const std::vector<uint8_t>& jpeg)
{
    Bitmap picture;
    DecodeJpegBytes(jpeg.data(), jpeg.size(), false, picture);
    picture.PromoteToRgb24();
    return picture;
}

struct Figures {
    long long changedOutside = 0;
    long long outside = 0;
    int largest = 0;
    double psnr = 0;
    double size = 0;
};

Figures Compare(const Bitmap& source, const Bitmap& output, const PictureArea& ink)
{
    Figures f;
    double squares = 0;
    for (int y = 0; y < source.Height(); ++y) {
        const uint8_t* a = source.Row(y);
        const uint8_t* b = output.Row(y);
        for (int x = 0; x < source.Width(); ++x) {
            const bool inside = x >= ink.left && x < ink.right && y >= ink.top && y < ink.bottom;
            int most = 0;
            for (int k = 0; k < 3; ++k) {
                const int d = std::abs(int(a[x * 3 + k]) - int(b[x * 3 + k]));
                squares += double(d) * d;
                most = std::max(most, d);
            }
            if (inside)
                continue;
            ++f.outside;
            f.changedOutside += most > 0 ? 1 : 0;
            f.largest = std::max(f.largest, most);
        }
    }
    const double mse = squares / (double(source.Width()) * source.Height() * 3);
    f.psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : INFINITY;
    return f;
}

// Stamps the one photo in the folder, returning what the engine measured of the stamp.
PictureArea Stamp(const fs::path& folder, const std::string& name, bench::FixedOptions options, Reencode mode)
{
    fs::current_path(folder);
    options.choices.extras.reencode = mode;
    bench::QuietHost host;
    StampEngine engine(options, host);
    RunWorkers one = RunWorkersForThisMachine();
    one.count = 1;
    engine.SetRunWorkers(one);
    engine.Listing().SetMask(name);
    engine.StampRun();
    return engine.WorkingJpeg() ? engine.WorkingJpeg()->StampedArea() : PictureArea {};
}

} // namespace

int main(int argc, char** argv)
{
    try {
        bench::FixedOptions options;
        options.choices.window.fontSize = "48";
        int i = 1;
        for (; i + 1 < argc && std::string(argv[i]).starts_with("--"); i += 2) {
            const std::string flag = argv[i];
            if (flag == "--points")
                options.choices.window.fontSize = argv[i + 1];
            else if (flag == "--quality")
                options.choices.window.quality = std::atoi(argv[i + 1]);
            else
                throw std::runtime_error("unknown argument " + flag);
        }
        if (argc - i < 2)
            throw std::runtime_error("usage: outside_stamp [--points N] [--quality Q] WORKFOLDER PHOTO...");
        const fs::path work = fs::absolute(argv[i++]);
        fs::create_directories(work);
        const struct {
            Reencode mode;
            const char* name;
        } modes[] = {
            {Reencode::StampedBlocks, "Only the blocks under the stamp"},
            {Reencode::AllAtOriginalQuality, "Whole photo, its own quality"},
            {Reencode::All, "Whole photo, chosen quality (default)"},
        };
        std::printf("| photo | mode | pixels changed outside the stamp | largest change | PSNR | size vs "
                    "source |\n|---|---|---:|---:|---:|---:|\n");
        for (; i < argc; ++i) {
            const fs::path photo = fs::absolute(argv[i]);
            const std::string name = "photo.jpg";
            fs::copy_file(photo, work / name, fs::copy_options::overwrite_existing);
            const std::vector<uint8_t> sourceBytes = ReadAll(work / name);
            const Bitmap source = Decoded(sourceBytes);
            PictureArea ink;
            for (const auto& m : modes) {
                const PictureArea area = Stamp(work, name, options, m.mode);
                if (m.mode == Reencode::StampedBlocks)
                    ink = area; // the same plan in every mode
                const std::vector<uint8_t> out = ReadAll(work / "photo_New.jpg");
                const Figures f = Compare(source, Decoded(out), ink);
                std::printf("| %s (%dx%d) | %s | %lld (%.2f %%) | %d | %.1f dB | %.3f× |\n",
                    photo.parent_path().parent_path().parent_path().filename().c_str(), source.Width(), source.Height(),
                    m.name, f.changedOutside, 100.0 * double(f.changedOutside) / double(f.outside), f.largest, f.psnr,
                    double(out.size()) / double(sourceBytes.size()));
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "outside_stamp: %s\n", e.what());
        return 1;
    }
}
