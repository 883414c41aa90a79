#pragma once
// Photos of the formats besides JPEG, made with each format's own library
// (libpng, libtiff, libwebp, libheif's encoder), for the tests, the
// benchmarks and the fuzzers' seeds. No GoogleTest.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vellumark::test {

struct PhotoRecipe {
    int width = 8;
    int height = 4;
    // How the file stores its samples. Palette: the distinct colours of the
    // picture (256 at most) with their indices; Rgb16: 16 bits a sample, each
    // the 8-bit value times 257 plus extra16.
    enum class Kind { Rgb, Rgba, Gray, GrayAlpha, Palette, Rgb16, Gray16 } kind = Kind::Rgb;
    // The stored pixel (x, y) as red, green, blue and coverage; gray kinds
    // take the red.
    std::function<void(int x, int y, uint8_t* rgba)> pixel = [](int, int, uint8_t* p) {
        p[0] = 40, p[1] = 90, p[2] = 160, p[3] = 255;
    };
    uint16_t extra16 = 0;
    // Carried in the format's own places: a profile, a TIFF structure of
    // EXIF (without the JPEG's signature; for TIFF, its IFD0 tags are the
    // file's own, see tiffMake and tiffOrientation), an XMP packet.
    std::vector<uint8_t> icc;
    std::vector<uint8_t> exif;
    std::string xmp;
    // TIFF: Photoshop's image resources (the IPTC record among them), the
    // Orientation and Make tags, and a second page of another colour.
    std::vector<uint8_t> tiffPhotoshop;
    int tiffOrientation = 1;
    std::string tiffMake;
    bool secondPage = false;
    // HEIF: the turn and mirror written as irot and imir; the encoder's quality.
    int heifOrientation = 1;
    int heifQuality = 90;
};

std::vector<uint8_t> EncodePng(const PhotoRecipe& recipe);
std::vector<uint8_t> EncodeTiff(const PhotoRecipe& recipe);
// Lossless, so the pixels come back exactly.
std::vector<uint8_t> EncodeWebp(const PhotoRecipe& recipe);
// HEVC; empty when libheif has no HEVC encoder here.
std::vector<uint8_t> EncodeHeif(const PhotoRecipe& recipe);

// A big-endian TIFF structure with IFD0's Orientation and Make.
std::vector<uint8_t> ExifTiff(int orientation, const std::string& make);

// A stand-in ICC profile: a header naming the colour space ("RGB ", "GRAY")
// and an empty tag table, enough for libpng's checks and the codec's.
std::vector<uint8_t> FakeIccProfile(const char* colorSpace = "RGB ");

} // namespace vellumark::test
