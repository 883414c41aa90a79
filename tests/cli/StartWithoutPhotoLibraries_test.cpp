// A JPEG stamped by the command maps none of libtiff, libwebp and libheif,
// which are loaded only at the first photo whose bytes are of their format:
// one test in a process of its own, linked without the fixtures that encode
// such photos, since anything before it could have loaded them.

#include "cli/BatchStamper.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vellumark::cli {
namespace {

bool Loaded(const char* soname)
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}

struct Mapped {
    bool tiff;
    bool webp;
    bool demux;
    bool heif;
    bool operator==(const Mapped&) const = default;
};

Mapped Now()
{
    return {Loaded("libtiff.so.6"), Loaded("libwebp.so.7"), Loaded("libwebpdemux.so.2"), Loaded("libheif.so.1")};
}

void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void Put32(std::string& out, unsigned value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// An uncompressed 16 x 16 RGB TIFF, little-endian, in one strip.
std::string SmallTiff()
{
    constexpr unsigned kSide = 16;
    constexpr unsigned kEntries = 10;
    constexpr unsigned kBitsAt = 8 + 2 + kEntries * 12 + 4;
    constexpr unsigned kPixelsAt = kBitsAt + 6;
    std::string out("II*\0", 4);
    Put32(out, 8);
    Put16(out, kEntries);
    auto entry = [&](unsigned tag, unsigned type, unsigned count, unsigned value) {
        Put16(out, tag);
        Put16(out, type);
        Put32(out, count);
        if (type == 3 && count == 1) {
            Put16(out, value);
            Put16(out, 0);
        } else {
            Put32(out, value);
        }
    };
    entry(256, 3, 1, kSide); // width
    entry(257, 3, 1, kSide); // height
    entry(258, 3, 3, kBitsAt); // 8 bits a sample
    entry(259, 3, 1, 1); // no compression
    entry(262, 3, 1, 2); // RGB
    entry(273, 4, 1, kPixelsAt); // the strip
    entry(277, 3, 1, 3); // three samples a pixel
    entry(278, 3, 1, kSide); // rows in the strip
    entry(279, 4, 1, kSide * kSide * 3); // its bytes
    entry(284, 3, 1, 1); // samples interleaved
    Put32(out, 0);
    for (int i = 0; i < 3; ++i)
        Put16(out, 8);
    for (unsigned i = 0; i < kSide * kSide * 3; ++i)
        out += static_cast<char>(i * 7 & 0xFF);
    return out;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Stamp(const std::filesystem::path& folder, const std::string& name)
{
    RunReport report({false, true, false}, stdout, stderr);
    CommandHost host(96, nullptr);
    // As --all-photos asks: every photo read by its content.
    StampChoiceValues values;
    values.extras.allPhotos = true;
    CommandOptions options(values, {});
    BatchStamper stamper(options, host, report, nullptr, 1, {});
    stamper.Stamp({{folder.string(), {name}, {name}, false}});
    return report.AllDone();
}

TEST(StartWithoutPhotoLibraries, AJpegLoadsNoneAndEachFormatLoadsItsOwn)
{
    ASSERT_EQ(Now(), (Mapped {false, false, false, false}));
    test::TempDir dir;
    test::CurrentDirGuard guard;
    const std::filesystem::path folder = std::filesystem::canonical(dir.Path());

    test::WriteJpeg((folder / "a.jpg").string(), test::JpegFixture {});
    EXPECT_TRUE(Stamp(folder, "a.jpg"));
    EXPECT_TRUE(std::filesystem::exists(folder / "a_New.jpg"));
    EXPECT_EQ(Now(), (Mapped {false, false, false, false}));

    // A whole TIFF is read through the functions found in the loaded library.
    WriteFile(folder / "b.tif", SmallTiff());
    EXPECT_TRUE(Stamp(folder, "b.tif"));
    EXPECT_TRUE(std::filesystem::exists(folder / "b_New.jpg"));
    // libtiff itself needs libwebp, for its WebP-compressed strips.
    EXPECT_EQ(Now(), (Mapped {true, Loaded("libwebp.so.7"), false, false}));

    // Only their first bytes: enough to load the library, which then finds
    // no picture in them.
    WriteFile(folder / "c.webp", std::string("RIFF\x1a\0\0\0WEBPVP8 \x0e\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 34));
    EXPECT_FALSE(Stamp(folder, "c.webp"));
    EXPECT_EQ(Now(), (Mapped {true, true, true, false}));

    WriteFile(folder / "d.heic",
        std::string("\0\0\0\x18"
                    "ftypheic\0\0\0\0mif1heic",
            24));
    EXPECT_FALSE(Stamp(folder, "d.heic"));
    EXPECT_EQ(Now(), (Mapped {true, true, true, true}));
}

} // namespace
} // namespace vellumark::cli
