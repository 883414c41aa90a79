#include "engine/codec/JpegEncoding.h"

#include "base/Errors.h"
#include "engine/codec/JpegErrorManager.h"
#include "engine/codec/MetadataMarkers.h"

#include <algorithm>
#include <new>

namespace vellumark {

using namespace jpeg;

namespace {

// A destination that gathers the output in a buffer, doubling it when full.
// The buffer's new bytes are not zeroed: the library writes them, and what it
// has not written is cut off at the end.
struct VectorDestination {
    jpeg_destination_mgr pub;
    ByteBuffer* out;
    size_t firstSize;
};

constexpr size_t kFirstOutputSize = 64 * 1024;

// A stamped photograph re-encoded at a like quality comes out at about its
// source's size, a little over it as often as under: a quarter more spares
// nearly every re-growth for little memory.
size_t FirstSizeFor(size_t expectedSize)
{
    const size_t withRoom = expectedSize + expectedSize / 4;
    return withRoom > kFirstOutputSize ? withRoom : kFirstOutputSize;
}

bool GrowOutput(ByteBuffer& out, size_t firstSize) noexcept
{
    try {
        out.resize(out.empty() ? firstSize : out.size() * 2);
        return true;
    } catch (...) {
        return false;
    }
}

VectorDestination& DestinationOf(j_compress_ptr cinfo) { return *reinterpret_cast<VectorDestination*>(cinfo->dest); }

void InitDestination(j_compress_ptr cinfo)
{
    VectorDestination& dest = DestinationOf(cinfo);
    ByteBuffer& out = *dest.out;
    out.clear();
    if (!GrowOutput(out, dest.firstSize))
        Abandon(reinterpret_cast<j_common_ptr>(cinfo), Failure::StreamMemory);
    cinfo->dest->next_output_byte = out.data();
    cinfo->dest->free_in_buffer = out.size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    // The library hands back the whole buffer as full, whatever free_in_buffer says.
    VectorDestination& dest = DestinationOf(cinfo);
    ByteBuffer& out = *dest.out;
    const size_t used = out.size();
    if (!GrowOutput(out, dest.firstSize))
        Abandon(reinterpret_cast<j_common_ptr>(cinfo), Failure::StreamMemory);
    cinfo->dest->next_output_byte = out.data() + used;
    cinfo->dest->free_in_buffer = out.size() - used;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    ByteBuffer& out = *DestinationOf(cinfo).out;
    out.resize(out.size() - cinfo->dest->free_in_buffer);
}

struct EncodeJob {
    const Bitmap& picture;
    const JpegEncodeSettings& settings;
    size_t firstSize;
    ByteBuffer out;
    std::vector<JSAMPROW> rows;
    std::vector<uint8_t> rgbRow; // an indexed row in 24-bit form
    bool grayPlanes = false; // see GrayPlanesFit
    std::vector<uint8_t> luma; // one row of blocks of the luminance plane
    std::vector<uint8_t> flatChroma;
};

void UseSourceTables(jpeg_compress_struct& cinfo, const SourceQuantization& q)
{
    for (int slot = 0; slot < 4; ++slot) {
        if (q.present[static_cast<size_t>(slot)])
            jpeg_add_quant_table(&cinfo, slot, q.tables[static_cast<size_t>(slot)].data(), 100, FALSE);
    }
    const bool same = cinfo.num_components == q.components;
    for (int c = 0; c < cinfo.num_components; ++c) {
        jpeg_component_info& comp = cinfo.comp_info[c];
        // Colour output of a gray source keeps the library's sampling.
        const SourceQuantization::Component& from = q.sampling[same ? static_cast<size_t>(c) : 0];
        comp.quant_tbl_no = from.table;
        if (same && cinfo.num_components > 1) {
            comp.h_samp_factor = from.h;
            comp.v_samp_factor = from.v;
        }
    }
}

// An indexed picture of grays alone, encoded in colour: the library would turn
// each gray v into luminance v and both chroma samples 128, exactly, and
// downsample flat chroma to flat chroma. Handing it those planes as they are
// spares the 24-bit rows, the colour conversion and the downsampling, and
// gives the same stream.
bool GrayPlanesFit(const EncodeJob& job)
{
    if (job.settings.grayscale || job.picture.Layout() != PixelLayout::Indexed8)
        return false;
    for (const PaletteEntry& e : job.picture.Palette()) {
        if (e.red != e.green || e.green != e.blue)
            return false;
    }
    return true;
}

// The library's default sampling for colour, 2 x 2 luminance to 1 x 1 chroma,
// which the planes are laid out for.
bool DefaultColorSampling(const jpeg_compress_struct& cinfo)
{
    const jpeg_component_info* c = cinfo.comp_info;
    return cinfo.num_components == 3 && c[0].h_samp_factor == 2 && c[0].v_samp_factor == 2 && c[1].h_samp_factor == 1 &&
        c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
}

void SetParameters(jpeg_compress_struct& cinfo, EncodeJob& job)
{
    cinfo.image_width = static_cast<JDIMENSION>(job.picture.Width());
    cinfo.image_height = static_cast<JDIMENSION>(job.picture.Height());
    cinfo.input_components = 3;
    // RGB and YCbCr input both make a YCbCr stream with the same defaults.
    job.grayPlanes = GrayPlanesFit(job);
    cinfo.in_color_space = job.grayPlanes ? JCS_YCbCr : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job.settings.quality, TRUE);
    if (job.settings.grayscale)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (job.settings.sourceTables)
        UseSourceTables(cinfo, *job.settings.sourceTables);
    if (job.settings.progressive)
        jpeg_simple_progression(&cinfo);
    if (job.grayPlanes && !DefaultColorSampling(cinfo)) {
        job.grayPlanes = false;
        cinfo.in_color_space = JCS_RGB;
    }
    cinfo.raw_data_in = job.grayPlanes ? TRUE : FALSE;
}

// The planes row of blocks by row of blocks, padded as the library pads its
// own: the last column and the last row repeated.
void WriteGrayPlanes(jpeg_compress_struct& cinfo, EncodeJob& job)
{
    const Bitmap& picture = job.picture;
    const int width = picture.Width();
    const int height = picture.Height();
    uint8_t gray[256] = {}; // an index past the palette's end is black
    const std::vector<PaletteEntry>& palette = picture.Palette();
    for (size_t i = 0; i < palette.size() && i < 256; ++i)
        gray[i] = palette[i].red;

    const size_t lumaWidth = static_cast<size_t>(cinfo.comp_info[0].width_in_blocks) * DCTSIZE;
    const size_t chromaWidth =
        static_cast<size_t>(std::max(cinfo.comp_info[1].width_in_blocks, cinfo.comp_info[2].width_in_blocks) * DCTSIZE);
    const int lines = cinfo.max_v_samp_factor * DCTSIZE;
    job.luma.resize(lumaWidth * static_cast<size_t>(lines));
    job.flatChroma.assign(chromaWidth, 128);
    std::vector<JSAMPROW> lumaRows(static_cast<size_t>(lines));
    std::vector<JSAMPROW> chromaRows(DCTSIZE, job.flatChroma.data());
    JSAMPARRAY planes[3] = {lumaRows.data(), chromaRows.data(), chromaRows.data()};
    while (cinfo.next_scanline < cinfo.image_height) {
        const int top = static_cast<int>(cinfo.next_scanline);
        for (int i = 0; i < lines; ++i) {
            const int y = top + i;
            if (y >= height) {
                lumaRows[static_cast<size_t>(i)] = lumaRows[static_cast<size_t>(i - 1)];
                continue;
            }
            uint8_t* out = job.luma.data() + static_cast<size_t>(i) * lumaWidth;
            const uint8_t* in = picture.Row(y);
            for (int x = 0; x < width; ++x)
                out[x] = gray[in[x]];
            std::fill(out + width, out + lumaWidth, out[width - 1]);
            lumaRows[static_cast<size_t>(i)] = out;
        }
        jpeg_write_raw_data(&cinfo, planes, static_cast<JDIMENSION>(lines));
    }
}

// Only an indexed picture needs its colours looked up, one row at a time.
void WriteIndexedRows(jpeg_compress_struct& cinfo, EncodeJob& job)
{
    const Bitmap& picture = job.picture;
    const int width = picture.Width();
    job.rgbRow.resize(static_cast<size_t>(width) * 3);
    JSAMPROW row[1] = {job.rgbRow.data()};
    while (cinfo.next_scanline < cinfo.image_height) {
        picture.RowAsRgb(static_cast<int>(cinfo.next_scanline), job.rgbRow.data());
        jpeg_write_scanlines(&cinfo, row, 1);
    }
}

// A 24-bit row already holds red, green and blue in the library's order; the
// library reads the picture's own rows, which it does not write to.
void WriteRgbRows(jpeg_compress_struct& cinfo, EncodeJob& job)
{
    const int height = job.picture.Height();
    job.rows.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        job.rows[static_cast<size_t>(y)] = const_cast<uint8_t*>(job.picture.Row(y));
    while (cinfo.next_scanline < cinfo.image_height) {
        jpeg_write_scanlines(&cinfo, job.rows.data() + cinfo.next_scanline, cinfo.image_height - cinfo.next_scanline);
    }
}

void EncodeSteps(jpeg_compress_struct& cinfo, VectorDestination& dest, EncodeJob& job)
{
    dest.out = &job.out;
    dest.firstSize = job.firstSize;
    dest.pub.init_destination = InitDestination;
    dest.pub.empty_output_buffer = EmptyOutputBuffer;
    dest.pub.term_destination = TermDestination;
    cinfo.dest = &dest.pub;

    SetParameters(cinfo, job);
    jpeg_start_compress(&cinfo, TRUE);
    WriteMetadataMarkers(cinfo, job.settings.metadata);
    if (job.grayPlanes)
        WriteGrayPlanes(cinfo, job);
    else if (job.picture.Layout() == PixelLayout::Indexed8)
        WriteIndexedRows(cinfo, job);
    else
        WriteRgbRows(cinfo, job);
    jpeg_finish_compress(&cinfo);
}

void Encode(EncodeJob& job)
{
    jpeg_compress_struct cinfo {};
    ErrorManager err {};
    VectorDestination dest {};
    cinfo.err = InitErrors(err);
    CompressGuard guard(cinfo);
    if (setjmp(err.jump))
        ThrowFailure(err, kEncodeMemoryMessage);
    jpeg_create_compress(&cinfo);
    EncodeSteps(cinfo, dest, job);
}

} // namespace

ByteBuffer EncodeJpegBytes(const Bitmap& picture, const JpegEncodeSettings& settings, size_t expectedSize)
{
    EncodeJob job {picture, settings, FirstSizeFor(expectedSize), {}, {}, {}, false, {}, {}};
    try {
        Encode(job);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kEncodeMemoryMessage);
    }
    return std::move(job.out);
}

} // namespace vellumark
