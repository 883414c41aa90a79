// The image stamps' pictures: read from PNG and SVG files, scaled with
// averaging, cached per size, and every fault reported with the file's path
// when a run starts, before any photo is touched.

#include "engine/run/StampImages.h"
#include "tests/engine/StampEngineFixture.h"
#include "tests/support/ExpectThrowMessage.h"

#include <filesystem>
#include <fstream>

using namespace vellumark;
using namespace vellumark::test;

namespace {

// w x h pixels of one colour (not premultiplied).
std::vector<uint8_t> Plain(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i)
        rgba.insert(rgba.end(), {r, g, b, a});
    return rgba;
}

// One PNG chunk: its length, name, data and check sum.
void AppendChunk(std::vector<uint8_t>& file, const char* name, const std::vector<uint8_t>& data)
{
    const auto put32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<uint8_t>(v >> shift));
    };
    put32(static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> named(name, name + 4);
    named.insert(named.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (const uint8_t byte : named) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    file.insert(file.end(), named.begin(), named.end());
    put32(crc ^ 0xFFFFFFFFu);
}

// A PNG file's signature and header claiming width x height, then the start
// of its pixels: the size is known before any pixel is read.
void WritePngHeader(const std::string& path, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> header;
    for (const uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<uint8_t>(v >> shift));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendChunk(file, "IHDR", header);
    AppendChunk(file, "IDAT", {});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

AddedStamp Logo(const std::string& path)
{
    AddedStamp stamp;
    stamp.kind = AddedStampKind::Image;
    stamp.imagePath = path;
    return stamp;
}

} // namespace

TEST(ReadStampImage, PngWithTransparencyPremultipliedAndSvgBySize)
{
    TempDir dir;
    std::vector<uint8_t> rgba = Plain(3, 2, 200, 100, 0, 128);
    rgba[3] = 0; // the first pixel clear
    WritePng(dir.File("a.png"), 3, 2, rgba);
    const RgbaPicture png = ReadStampImage(dir.File("a.png"));
    ASSERT_EQ(png.width, 3);
    ASSERT_EQ(png.height, 2);
    EXPECT_EQ(png.pixels[3], 0);
    EXPECT_EQ(png.pixels[4], 100); // 200 at half coverage
    EXPECT_EQ(png.pixels[5], 50);
    EXPECT_EQ(png.pixels[7], 128);

    std::ofstream(dir.File("b.SVG")) << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='10'>"
                                        "<rect width='20' height='10' fill='#ff0000'/></svg>";
    const RgbaPicture size = ReadStampImage(dir.File("b.SVG"));
    EXPECT_EQ(size.width, 40);
    EXPECT_EQ(size.height, 10);
    const RgbaPicture drawn = DrawSvg(dir.File("b.SVG"), 80, 20);
    ASSERT_EQ(drawn.pixels.size(), 80u * 20 * 4);
    EXPECT_EQ(drawn.pixels[0], 255); // the left half red
    EXPECT_EQ(drawn.pixels[3], 255);
    EXPECT_EQ(drawn.pixels[(10 * 80 + 60) * 4 + 3], 0); // the right half clear
}

TEST(ReadStampImage, EveryFaultNamesTheFile)
{
    TempDir dir;
    std::ofstream(dir.File("text.png")) << "not a picture";
    std::ofstream(dir.File("bad.svg")) << "<svg";
    WritePng(dir.File("wide.png"), 16385, 1, Plain(16385, 1, 0, 0, 0, 255));
    WritePngHeader(dir.File("big.png"), 9000, 9000);
    WritePngHeader(dir.File("huge.png"), 0x7FFFFFFF, 0x7FFFFFFF);
    WritePng(dir.File("good.png"), 4, 4, Plain(4, 4, 1, 2, 3, 255));
    std::vector<uint8_t> bytes = ReadBytes(dir.File("good.png"));
    bytes.resize(bytes.size() - 20); // the pixel data cut short
    std::ofstream(dir.File("cut.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const struct {
        const char* name;
        const char* message; // after the quoted path
    } cases[] = {
        {"missing.png", "cannot be opened: No such file or directory."},
        {"text.png", "is no readable PNG file: "},
        {"bad.svg", "is no readable SVG file: "},
        {"wide.png", "is too large (16385 x 1 pixels)."},
        {"big.png", "is too large (9000 x 9000 pixels)."},
        {"huge.png", "is "},
        {"cut.png", "is damaged: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        try {
            ReadStampImage(path);
            ADD_FAILURE() << "no failure";
        } catch (const EStampImage& e) {
            EXPECT_EQ(std::string(e.what()).rfind("The stamp image \"" + path + "\" " + c.message, 0), 0u) << e.what();
        }
    }
}

TEST(ScaledLayer, AveragesWhenShrinkingSmoothsWhenGrowing)
{
    // Two columns, opaque white and clear: halved across, one half-covered white.
    RgbaPicture picture {2, 1, {255, 255, 255, 255, 0, 0, 0, 0}};
    const StampLayer half = ScaledLayer(picture, 1, 1);
    EXPECT_EQ(half.Pixel(0, 0)[3], 128);
    EXPECT_EQ(half.Pixel(0, 0)[0], 128);
    // Four times as wide: the ends keep their colours, the middle blends.
    const StampLayer wide = ScaledLayer(picture, 8, 1);
    EXPECT_EQ(wide.Pixel(0, 0)[3], 255);
    EXPECT_EQ(wide.Pixel(7, 0)[3], 0);
    EXPECT_GT(wide.Pixel(4, 0)[3], 0);
    EXPECT_LT(wide.Pixel(4, 0)[3], 255);
    // A colour never exceeds its coverage, as premultiplied colours must not.
    for (int x = 0; x < 8; ++x)
        EXPECT_LE(wide.Pixel(x, 0)[0], wide.Pixel(x, 0)[3]);
}

TEST(StampImages, ReadOncePerRunScaledOncePerSize)
{
    TempDir dir;
    const std::string path = dir.File("logo.png");
    WritePng(path, 10, 10, Plain(10, 10, 255, 0, 0, 255));
    StampImages images;
    images.ReadAll({Logo(path)});
    const auto first = images.Scaled(path, 5, 5);
    ASSERT_TRUE(first);
    EXPECT_EQ(images.Scaled(path, 5, 5), first);
    // The run keeps what it read, even with the file gone.
    std::filesystem::remove(path);
    EXPECT_EQ(images.NaturalSize(path), std::make_pair(10, 10));
    EXPECT_TRUE(images.Scaled(path, 7, 7));
    // A preview's images follow the file; a broken one shows nothing.
    StampImages preview;
    EXPECT_EQ(preview.NaturalSize(path), std::make_pair(0, 0));
    EXPECT_FALSE(preview.Scaled(path, 5, 5));
    WritePng(path, 4, 2, Plain(4, 2, 0, 0, 255, 255));
    EXPECT_EQ(preview.NaturalSize(path), std::make_pair(4, 2));
    EXPECT_THROW_MESSAGE(images.ReadAll({Logo(path), Logo("")}), EStampImage, "An image stamp names no file.");
}

using StampImageRunTest = StampEngineTest;

TEST_F(StampImageRunTest, AMissingLogoStopsTheRunBeforeAnyPhotoIsTouched)
{
    WriteJpeg("a.jpg", Photo());
    WriteJpeg("b.jpg", Photo());
    options.extras.stamps.push_back(Logo(dir.File("gone.png")));
    options.selectedFiles = false;
    options.allFiles = true;
    List();
    EXPECT_THROW_MESSAGE(Engine().StampRun(), EStampImage,
        "The stamp image \"" + dir.File("gone.png") + "\" cannot be opened: No such file or directory.");
    EXPECT_FALSE(std::filesystem::exists("a_New.jpg"));
    EXPECT_FALSE(std::filesystem::exists("b_New.jpg"));
    EXPECT_FALSE(Engine().Running());
    // With the logo in place the same run stamps both.
    WritePng(dir.File("gone.png"), 8, 8, Plain(8, 8, 255, 0, 0, 255));
    Engine().StampRun();
    EXPECT_TRUE(std::filesystem::exists("a_New.jpg"));
    EXPECT_TRUE(std::filesystem::exists("b_New.jpg"));
}

TEST_F(StampImageRunTest, ABrokenLogoIsReportedBeforeABrokenFirstPhoto)
{
    // The logo is read beside the first photo; its fault still comes first,
    // and the window hears nothing of the photo.
    std::ofstream("a.jpg") << "not a photo";
    std::ofstream(dir.File("logo.png")) << "not a picture";
    options.extras.stamps.push_back(Logo(dir.File("logo.png")));
    List();
    const std::vector<std::string> captions = host.captions;
    try {
        Engine().StampRun();
        ADD_FAILURE() << "no failure";
    } catch (const EStampImage& e) {
        EXPECT_EQ(std::string(e.what()).rfind("The stamp image \"" + dir.File("logo.png") + "\" is no readable", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(host.captions, captions);
    EXPECT_TRUE(host.progress.empty());
    EXPECT_FALSE(Exists("a_New.jpg"));
}

TEST_F(StampImageRunTest, TheFirstPhotoReadBesideTheLogoIsStampedAsAShownOne)
{
    WriteJpeg("a.jpg", Photo(96, 64));
    WritePng(dir.File("logo.png"), 8, 8, Plain(8, 8, 255, 0, 0, 200));
    options.extras.stamps.push_back(Logo(dir.File("logo.png")));
    List();
    Engine().StampRun();
    const std::vector<uint8_t> readBeside = ReadBytes("a_New.jpg");
    std::filesystem::remove("a_New.jpg");
    // The same photo shown first: the run takes the shown picture instead.
    Engine().LoadWorkingImage("a.jpg");
    Engine().StampRun();
    EXPECT_EQ(ReadBytes("a_New.jpg"), readBeside);
}
