#include "tests/support/PhotoFixtures.h"

#include "tests/support/TestSupport.h"

#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace vellumark::test {

namespace {

using Kind = PhotoRecipe::Kind;

std::vector<uint8_t> Rgba(const PhotoRecipe& recipe)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(recipe.width) * recipe.height * 4);
    for (int y = 0; y < recipe.height; ++y)
        for (int x = 0; x < recipe.width; ++x)
            recipe.pixel(x, y, &pixels[(static_cast<size_t>(y) * recipe.width + x) * 4]);
    return pixels;
}

int Channels(Kind kind)
{
    switch (kind) {
    case Kind::Gray:
    case Kind::Gray16:
    case Kind::Palette:
        return 1;
    case Kind::GrayAlpha:
        return 2;
    case Kind::Rgba:
        return 4;
    default:
        return 3;
    }
}

bool Sixteen(Kind kind) { return kind == Kind::Rgb16 || kind == Kind::Gray16; }

// The stored rows in the file's sample layout (16-bit samples big-endian for
// PNG, native for TIFF); for a palette, the indices into palette.
std::vector<uint8_t> StoredRows(
    const PhotoRecipe& recipe, bool bigEndian16, std::vector<std::array<uint8_t, 3>>* palette = nullptr)
{
    const std::vector<uint8_t> rgba = Rgba(recipe);
    const int channels = Channels(recipe.kind);
    std::vector<uint8_t> out;
    std::map<std::array<uint8_t, 3>, uint8_t> indices;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const uint8_t* p = &rgba[i];
        if (recipe.kind == Kind::Palette) {
            const std::array<uint8_t, 3> colour {p[0], p[1], p[2]};
            auto found = indices.find(colour);
            if (found == indices.end()) {
                found = indices.emplace(colour, static_cast<uint8_t>(palette->size())).first;
                palette->push_back(colour);
            }
            out.push_back(found->second);
            continue;
        }
        const uint8_t samples[4] = {p[0], channels == 2 ? p[3] : p[1], p[2], p[3]};
        for (int c = 0; c < channels; ++c) {
            if (Sixteen(recipe.kind)) {
                const uint16_t v = static_cast<uint16_t>(samples[c] * 257 + recipe.extra16);
                const uint8_t high = static_cast<uint8_t>(v >> 8), low = static_cast<uint8_t>(v);
                out.push_back(bigEndian16 ? high : low);
                out.push_back(bigEndian16 ? low : high);
            } else {
                out.push_back(samples[c]);
            }
        }
    }
    return out;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

[[noreturn]] void PngFailed(png_structp, png_const_charp message) { throw std::runtime_error(message); }

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v >> 16));
    Put16(out, static_cast<uint16_t>(v));
}

} // namespace

std::vector<uint8_t> ExifTiff(int orientation, const std::string& make)
{
    std::vector<uint8_t> out = {'M', 'M', 0, 42};
    Put32(out, 8);
    Put16(out, 2);
    // Make (ASCII, its text after the IFD), then Orientation (SHORT, inline).
    // A text of up to four bytes, its terminator counted, is held in the entry.
    std::vector<uint8_t> text(make.begin(), make.end());
    text.push_back(0);
    const bool inEntry = text.size() <= 4;
    Put16(out, 0x010F);
    Put16(out, 2);
    Put32(out, static_cast<uint32_t>(text.size()));
    if (inEntry) {
        text.resize(4, 0);
        out.insert(out.end(), text.begin(), text.end());
    } else {
        Put32(out, 8 + 2 + 2 * 12 + 4);
    }
    Put16(out, 0x0112);
    Put16(out, 3);
    Put32(out, 1);
    Put16(out, static_cast<uint16_t>(orientation));
    Put16(out, 0);
    Put32(out, 0);
    if (!inEntry)
        out.insert(out.end(), text.begin(), text.end());
    return out;
}

std::vector<uint8_t> FakeIccProfile(const char* colorSpace)
{
    // The header and an empty tag table: what libpng checks before writing one.
    std::vector<uint8_t> profile(132, 0);
    profile[3] = 132;
    profile[8] = 2;
    profile[9] = 0x10;
    std::memcpy(&profile[12], "mntr", 4);
    std::memcpy(&profile[16], colorSpace, 4);
    std::memcpy(&profile[20], "XYZ ", 4);
    std::memcpy(&profile[36], "acsp", 4);
    // The D50 white of the profile connection space.
    const uint8_t d50[12] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
    std::memcpy(&profile[68], d50, sizeof d50);
    return profile;
}

std::vector<uint8_t> EncodePng(const PhotoRecipe& recipe)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    std::vector<std::array<uint8_t, 3>> palette;
    const std::vector<uint8_t> rows = StoredRows(recipe, true, &palette);
    int type = PNG_COLOR_TYPE_RGB;
    switch (recipe.kind) {
    case Kind::Gray:
    case Kind::Gray16:
        type = PNG_COLOR_TYPE_GRAY;
        break;
    case Kind::GrayAlpha:
        type = PNG_COLOR_TYPE_GRAY_ALPHA;
        break;
    case Kind::Rgba:
        type = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
    case Kind::Palette:
        type = PNG_COLOR_TYPE_PALETTE;
        break;
    default:
        break;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(recipe.width), static_cast<png_uint_32>(recipe.height),
        Sixteen(recipe.kind) ? 16 : 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    for (const auto& c : palette)
        colours.push_back({c[0], c[1], c[2]});
    if (recipe.kind == Kind::Palette)
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (!recipe.icc.empty())
        png_set_iCCP(png, info, "icc", 0, recipe.icc.data(), static_cast<png_uint_32>(recipe.icc.size()));
    std::vector<uint8_t> exif = recipe.exif;
    if (!exif.empty())
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
    png_text text {};
    std::string key = "XML:com.adobe.xmp";
    std::string packet = recipe.xmp;
    if (!packet.empty()) {
        text.compression = PNG_ITXT_COMPRESSION_zTXt;
        text.key = key.data();
        text.text = packet.data();
        text.itxt_length = packet.size();
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    const size_t stride = rows.size() / static_cast<size_t>(recipe.height);
    for (int y = 0; y < recipe.height; ++y)
        png_write_row(png, rows.data() + static_cast<size_t>(y) * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> EncodeTiff(const PhotoRecipe& recipe)
{
    TempDir dir;
    const std::string path = dir.File("photo.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        throw std::runtime_error("cannot write " + path);
    for (int page = 0; page < (recipe.secondPage ? 2 : 1); ++page) {
        PhotoRecipe pageSpec = recipe;
        if (page == 1)
            pageSpec.pixel = [](int, int, uint8_t* p) { p[0] = 0, p[1] = 255, p[2] = 0, p[3] = 255; };
        std::vector<std::array<uint8_t, 3>> palette;
        const std::vector<uint8_t> rows = StoredRows(pageSpec, false, &palette);
        const int channels = Channels(recipe.kind);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, recipe.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, recipe.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, Sixteen(recipe.kind) ? 16 : 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, recipe.tiffOrientation);
        const bool gray = recipe.kind == Kind::Gray || recipe.kind == Kind::Gray16 || recipe.kind == Kind::GrayAlpha;
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
            recipe.kind == Kind::Palette ? PHOTOMETRIC_PALETTE
                : gray                   ? PHOTOMETRIC_MINISBLACK
                                         : PHOTOMETRIC_RGB);
        if (recipe.kind == Kind::Rgba || recipe.kind == Kind::GrayAlpha) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        std::vector<uint16_t> red(256), green(256), blue(256);
        if (recipe.kind == Kind::Palette) {
            for (size_t i = 0; i < palette.size(); ++i) {
                red[i] = static_cast<uint16_t>(palette[i][0] * 257);
                green[i] = static_cast<uint16_t>(palette[i][1] * 257);
                blue[i] = static_cast<uint16_t>(palette[i][2] * 257);
            }
            TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        if (!recipe.icc.empty())
            TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(recipe.icc.size()), recipe.icc.data());
        if (!recipe.xmp.empty())
            TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(recipe.xmp.size()), recipe.xmp.data());
        if (!recipe.tiffPhotoshop.empty())
            TIFFSetField(tiff, TIFFTAG_PHOTOSHOP, static_cast<uint32_t>(recipe.tiffPhotoshop.size()),
                recipe.tiffPhotoshop.data());
        if (!recipe.tiffMake.empty())
            TIFFSetField(tiff, TIFFTAG_MAKE, recipe.tiffMake.c_str());
        const size_t stride = rows.size() / static_cast<size_t>(recipe.height);
        for (int y = 0; y < recipe.height; ++y)
            TIFFWriteScanline(
                tiff, const_cast<uint8_t*>(rows.data() + static_cast<size_t>(y) * stride), static_cast<uint32_t>(y), 0);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> EncodeWebp(const PhotoRecipe& recipe)
{
    const std::vector<uint8_t> rgba = Rgba(recipe);
    uint8_t* encoded = nullptr;
    const size_t size = recipe.kind == Kind::Rgba
        ? WebPEncodeLosslessRGBA(rgba.data(), recipe.width, recipe.height, recipe.width * 4, &encoded)
        : [&] {
              std::vector<uint8_t> rgb;
              for (size_t i = 0; i < rgba.size(); i += 4)
                  rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
              return WebPEncodeLosslessRGB(rgb.data(), recipe.width, recipe.height, recipe.width * 3, &encoded);
          }();
    if (size == 0)
        throw std::runtime_error("WebP encoding failed");
    WebPMux* mux = WebPMuxNew();
    const WebPData image {encoded, size};
    WebPMuxSetImage(mux, &image, 1);
    const std::vector<uint8_t> xmp(recipe.xmp.begin(), recipe.xmp.end());
    for (const auto& [fourcc, bytes] : {std::pair {"ICCP", &recipe.icc}, {"EXIF", &recipe.exif}, {"XMP ", &xmp}}) {
        if (bytes->empty())
            continue;
        const WebPData chunk {bytes->data(), bytes->size()};
        WebPMuxSetChunk(mux, fourcc, &chunk, 1);
    }
    WebPData assembled {};
    WebPMuxAssemble(mux, &assembled);
    std::vector<uint8_t> out(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    WebPFree(encoded);
    return out;
}

namespace {

heif_error AppendHeif(heif_context*, const void* data, size_t size, void* userdata)
{
    auto* out = static_cast<std::vector<uint8_t>*>(userdata);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

std::vector<uint8_t> EncodeHeif(const PhotoRecipe& recipe)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, recipe.heifQuality);
    const bool alpha = recipe.kind == Kind::Rgba;
    heif_image* image = nullptr;
    heif_image_create(recipe.width, recipe.height, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, recipe.width, recipe.height, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const std::vector<uint8_t> rgba = Rgba(recipe);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < recipe.height; ++y)
        for (int x = 0; x < recipe.width; ++x)
            std::memcpy(plane + static_cast<size_t>(y) * stride + x * channels,
                &rgba[(static_cast<size_t>(y) * recipe.width + x) * 4], static_cast<size_t>(channels));
    if (!recipe.icc.empty())
        heif_image_set_raw_color_profile(image, "prof", recipe.icc.data(), recipe.icc.size());
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = static_cast<heif_orientation>(recipe.heifOrientation);
    heif_image_handle* handle = nullptr;
    const heif_error encoded = heif_context_encode_image(context, image, encoder, options, &handle);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    std::vector<uint8_t> out;
    if (encoded.code == heif_error_Ok) {
        if (!recipe.exif.empty())
            heif_context_add_exif_metadata(context, handle, recipe.exif.data(), static_cast<int>(recipe.exif.size()));
        if (!recipe.xmp.empty())
            heif_context_add_XMP_metadata(context, handle, recipe.xmp.data(), static_cast<int>(recipe.xmp.size()));
        heif_image_handle_release(handle);
        heif_writer writer {1, AppendHeif};
        heif_context_write(context, &writer, &out);
    }
    heif_context_free(context);
    return out;
}

} // namespace vellumark::test
