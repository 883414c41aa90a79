#include "engine/codec/JpegDecoding.h"

#include "base/Errors.h"
#include "engine/codec/ExifOrientation.h"
#include "engine/codec/GrayDither.h"
#include "engine/codec/JpegErrorManager.h"
#include "engine/codec/JpegLimits.h"
#include "engine/codec/MetadataMarkers.h"
#include "engine/picture/ColorQuantizing.h"
#include "engine/picture/Resampling.h"

#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace vellumark {

using namespace jpeg;

namespace {

struct ScanLimit {
    jpeg_progress_mgr pub;
    int maxScans;
};

// The library calls this between steps of absorbing input, so a stream of
// endless scans is stopped before it has cost more than the limit's passes.
void CheckScanCount(j_common_ptr cinfo)
{
    const auto* limit = reinterpret_cast<const ScanLimit*>(cinfo->progress);
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > limit->maxScans) {
        ErrorsOf(cinfo).scanLimit = limit->maxScans;
        Abandon(cinfo, Failure::TooManyScans);
    }
}

struct DecodeJob {
    const uint8_t* data;
    size_t size;
    bool eightBit;
    Bitmap& picture;
    ResizeLimit resize;
    DecodedData outcome = DecodedData::Intact;
    bool resized = false;
    // A resized picture as the library hands it out, before the filter, and
    // the filter working on it while it is filled.
    Bitmap scaled;
    std::unique_ptr<StreamedResampling> streamed;
    std::vector<JSAMPROW> rows;
    std::vector<uint8_t> samples; // one library row, when it cannot go straight into the picture
    // A grayscale source's levels, dithered here rather than by the library.
    std::optional<GrayDither> dither;
};

// What the library hands out, chosen before decompression starts.
struct OutputForm {
    bool indexed = false;
    bool cmyk = false;
    // The library hands out gray samples, which GrayDither turns into the
    // indices its own quantizer would give.
    bool ditherGray = false;
};

void ParseHeaderSteps(jpeg_decompress_struct& cinfo, const uint8_t* data, size_t size, JpegMetadata* metadata)
{
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (metadata)
        SaveMetadataMarkers(cinfo);
    jpeg_read_header(&cinfo, TRUE);
    if (metadata) {
        ReadMetadataMarkers(cinfo, *metadata);
        LocateExif(data, size, *metadata);
    }
}

// The header, with the EXIF block kept for the orientation; a picture beyond
// the limits is refused before any of its memory is taken.
void ReadHeaderWithinLimits(jpeg_decompress_struct& cinfo, ScanLimit& scanLimit, const DecodeJob& job)
{
    jpeg_mem_src(&cinfo, job.data, static_cast<unsigned long>(job.size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);

    const uint64_t pixels = static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height;
    if (pixels > kMaxJpegPixels) {
        throw EJPEG(40,
            FormatMessage("Picture too large to open: %u x %u pixels (the limit is %u megapixels)", cinfo.image_width,
                cinfo.image_height, static_cast<unsigned>(kMaxJpegPixels / 1000000)));
    }
    scanLimit.pub.progress_monitor = CheckScanCount;
    scanLimit.maxScans = MaxJpegScansFor(pixels);
    cinfo.progress = &scanLimit.pub;
}

OutputForm ChooseOutput(jpeg_decompress_struct& cinfo, bool eightBit)
{
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    cinfo.do_block_smoothing = TRUE;

    OutputForm form;
    form.cmyk = cinfo.out_color_space == JCS_CMYK;
    if (cinfo.out_color_space != JCS_GRAYSCALE && cinfo.out_color_space != JCS_RGB && !form.cmyk) {
        // Two or more than four components fit neither picture format; asking
        // for RGB lets the library refuse them with its own error.
        cinfo.out_color_space = JCS_RGB;
    }
    // The quantizers take one or three components only, so CMYK stays 24-bit.
    form.indexed = !form.cmyk && (cinfo.out_color_space == JCS_GRAYSCALE || eightBit);
    if (!form.indexed)
        return form;
    // One component goes through the library's one-pass Floyd-Steinberg
    // quantizer, which GrayDither reproduces faster.
    static const bool exact = GrayDither(1, kQuantizedColors).Exact();
    if (cinfo.out_color_space == JCS_GRAYSCALE && exact) {
        form.ditherGray = true;
        return form;
    }
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = kQuantizedColors;
    return form;
}

int OrientationOf(const jpeg_decompress_struct& cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return ExifOrientation(m->data, m->data_length);
    }
    return 1;
}

// Sizes the picture upright and gives an indexed one the library's colour map.
void PreparePicture(const jpeg_decompress_struct& cinfo, const OutputForm& form, int orientation, Bitmap& picture,
    const std::optional<GrayDither>& dither)
{
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    const bool swap = OrientationSwapsSides(orientation);
    picture.ResetForOverwrite(
        swap ? height : width, swap ? width : height, form.indexed ? PixelLayout::Indexed8 : PixelLayout::Rgb24);
    if (!form.indexed)
        return;
    if (form.ditherGray) {
        const std::vector<uint8_t>& levels = dither->Levels();
        std::vector<PaletteEntry> palette(levels.size());
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = {levels[i], levels[i], levels[i]};
        picture.SetPalette(std::move(palette));
        return;
    }
    std::vector<PaletteEntry> palette(static_cast<size_t>(cinfo.actual_number_of_colors));
    const bool gray = cinfo.out_color_components == 1;
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i].red = cinfo.colormap[0][i];
        palette[i].green = cinfo.colormap[gray ? 0 : 1][i];
        palette[i].blue = cinfo.colormap[gray ? 0 : 2][i];
    }
    picture.SetPalette(std::move(palette));
}

// An upright RGB or indexed picture: the library writes straight into its rows.
void ReadRowsStraight(jpeg_decompress_struct& cinfo, DecodeJob& job, Bitmap& picture)
{
    const int height = static_cast<int>(cinfo.output_height);
    job.rows.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        job.rows[static_cast<size_t>(y)] = picture.Row(y);
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION got = jpeg_read_scanlines(
            &cinfo, job.rows.data() + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
        if (job.dither) {
            for (JDIMENSION y = first; y < first + got; ++y)
                job.dither->QuantizeRow(job.rows[y]);
        }
        if (job.streamed)
            job.streamed->RowsReady(static_cast<int>(cinfo.output_scanline));
    }
}

uint8_t MulDiv255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// One library row into the picture at its upright places. CMYK samples become
// RGB: Adobe writes them inverted (0 = full ink), others as ink amounts.
void PlaceRow(const uint8_t* samples, int width, int y, int components, bool adobeInverted, uint8_t* bits,
    const UprightPlacement& at, int bytesPerPixel)
{
    uint8_t* dst = bits + at.origin + static_cast<ptrdiff_t>(y) * at.stepY;
    if (components == 4) {
        for (int x = 0; x < width; ++x, samples += 4, dst += at.stepX) {
            const unsigned k = adobeInverted ? samples[3] : 255u - samples[3];
            for (int c = 0; c < 3; ++c)
                dst[c] = MulDiv255(adobeInverted ? samples[c] : 255u - samples[c], k);
        }
        return;
    }
    if (bytesPerPixel == 1) {
        for (int x = 0; x < width; ++x, dst += at.stepX)
            *dst = samples[x];
        return;
    }
    for (int x = 0; x < width; ++x, samples += 3, dst += at.stepX) {
        dst[0] = samples[0];
        dst[1] = samples[1];
        dst[2] = samples[2];
    }
}

// A turned or mirrored picture, or CMYK samples: one library row at a time,
// each pixel put at its upright place.
void ReadRowsPlaced(jpeg_decompress_struct& cinfo, DecodeJob& job, int orientation, Bitmap& picture)
{
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    const int bpp = picture.BytesPerPixel();
    const UprightPlacement at = PlaceUpright(orientation, width, height, picture.Stride(), bpp);
    const int components = cinfo.output_components;
    job.samples.resize(static_cast<size_t>(width) * static_cast<size_t>(components));
    JSAMPROW row[1] = {job.samples.data()};
    const bool adobeInverted = cinfo.saw_Adobe_marker;
    uint8_t* bits = picture.Bits();
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, row, 1);
        if (job.dither)
            job.dither->QuantizeRow(job.samples.data());
        PlaceRow(job.samples.data(), width, y, components, adobeInverted, bits, at, bpp);
    }
}

// The smallest of the library's reduced scales whose picture still covers
// the target on both sides: the rest is left to the filter, which then has
// the detail it needs for the exact size. Only the halvings (1/8, 1/4, 1/2),
// whose inverse transforms the library runs as vector code: the scales
// between them decode no faster than the next larger halving.
unsigned DctEighthsFor(const jpeg_decompress_struct& cinfo, PictureSize stored)
{
    for (unsigned eighths = 1; eighths < 8; eighths *= 2) {
        const uint64_t width = (static_cast<uint64_t>(cinfo.image_width) * eighths + 7) / 8;
        const uint64_t height = (static_cast<uint64_t>(cinfo.image_height) * eighths + 7) / 8;
        if (width >= static_cast<uint64_t>(stored.width) && height >= static_cast<uint64_t>(stored.height))
            return eighths;
    }
    return 8;
}

// A resized picture is decoded at a reduced scale without the library's
// quantizing, filtered to the exact size, and only then given its indices,
// so that the dithering works on the final pixels.
void DecodeResized(jpeg_decompress_struct& cinfo, DecodeJob& job, int orientation, PictureSize upright)
{
    const bool swap = OrientationSwapsSides(orientation);
    cinfo.scale_num = DctEighthsFor(cinfo, swap ? PictureSize {upright.height, upright.width} : upright);
    cinfo.scale_denom = 8;
    cinfo.do_block_smoothing = TRUE;
    const bool cmyk = cinfo.out_color_space == JCS_CMYK;
    if (cinfo.out_color_space != JCS_GRAYSCALE && cinfo.out_color_space != JCS_RGB && !cmyk)
        cinfo.out_color_space = JCS_RGB;
    const bool gray = cinfo.out_color_space == JCS_GRAYSCALE;
    jpeg_start_decompress(&cinfo);

    // In the job, not here: a failure jumps back past this frame.
    Bitmap& scaled = job.scaled;
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    scaled.ResetForOverwrite(
        swap ? height : width, swap ? width : height, gray ? PixelLayout::Indexed8 : PixelLayout::Rgb24);
    if (gray) {
        std::vector<PaletteEntry> ramp(256);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
        scaled.SetPalette(std::move(ramp));
    }
    // Rows that come out upright are filtered as they come, beside the decode.
    if (orientation == 1 && !cmyk) {
        job.streamed = std::make_unique<StreamedResampling>(scaled, upright.width, upright.height, job.picture);
        ReadRowsStraight(cinfo, job, scaled);
    } else {
        ReadRowsPlaced(cinfo, job, orientation, scaled);
    }
    jpeg_finish_decompress(&cinfo);
    if (job.streamed) {
        job.streamed->Finish();
        job.streamed.reset();
    } else {
        ResampleLanczos3(scaled, upright.width, upright.height, job.picture);
    }
    scaled.Clear();
    if (gray) {
        GrayDither dither(upright.width, kQuantizedColors);
        for (int y = 0; y < upright.height; ++y)
            dither.QuantizeRow(job.picture.Row(y));
        const std::vector<uint8_t>& levels = dither.Levels();
        std::vector<PaletteEntry> palette(levels.size());
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = {levels[i], levels[i], levels[i]};
        job.picture.SetPalette(std::move(palette));
    } else if (job.eightBit && !cmyk) {
        QuantizeColors(job.picture, kQuantizedColors);
    }
}

void DecodeSteps(jpeg_decompress_struct& cinfo, ScanLimit& scanLimit, DecodeJob& job)
{
    ReadHeaderWithinLimits(cinfo, scanLimit, job);
    if (job.resize.mode != ResizeMode::Off) {
        const int orientation = OrientationOf(cinfo);
        const bool swap = OrientationSwapsSides(orientation);
        const PictureSize full {static_cast<int32_t>(swap ? cinfo.image_height : cinfo.image_width),
            static_cast<int32_t>(swap ? cinfo.image_width : cinfo.image_height)};
        const PictureSize target = ResizedSize(full, job.resize);
        if (target != full) {
            job.resized = true;
            DecodeResized(cinfo, job, orientation, target);
            return;
        }
    }
    const OutputForm form = ChooseOutput(cinfo, job.eightBit);
    jpeg_start_decompress(&cinfo);
    const int orientation = OrientationOf(cinfo);
    if (form.ditherGray)
        job.dither.emplace(static_cast<int>(cinfo.output_width), kQuantizedColors);
    PreparePicture(cinfo, form, orientation, job.picture, job.dither);
    if (orientation == 1 && !form.cmyk)
        ReadRowsStraight(cinfo, job, job.picture);
    else
        ReadRowsPlaced(cinfo, job, orientation, job.picture);
    jpeg_finish_decompress(&cinfo);
}

void Decode(DecodeJob& job)
{
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    ScanLimit scanLimit {};
    cinfo.err = InitErrors(err);
    DecompressGuard guard(cinfo);
    if (setjmp(err.jump)) {
        // The filter's thread reads the rows the library was filling.
        if (job.streamed)
            job.streamed->Abandon();
        ThrowFailure(err, kDecodeMemoryMessage);
    }
    jpeg_create_decompress(&cinfo);
    DecodeSteps(cinfo, scanLimit, job);
    job.outcome = err.dataDamaged ? DecodedData::Damaged : DecodedData::Intact;
}

} // namespace

void ParseJpegHeader(const uint8_t* data, size_t size, JpegMetadata* metadata)
{
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    cinfo.err = InitErrors(err);
    DecompressGuard guard(cinfo);
    if (setjmp(err.jump))
        ThrowFailure(err, kReadMemoryMessage);
    jpeg_create_decompress(&cinfo);
    ParseHeaderSteps(cinfo, data, size, metadata);
}

DecodedData DecodeJpegBytes(
    const uint8_t* data, size_t size, bool eightBit, Bitmap& picture, const ResizeLimit& resize, bool* resized)
{
    DecodeJob job {data, size, eightBit, picture, resize, DecodedData::Intact, false, {}, {}, {}, {}, {}};
    try {
        Decode(job);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kDecodeMemoryMessage);
    }
    if (resized)
        *resized = job.resized;
    return job.outcome;
}

} // namespace vellumark
