#include "engine/codec/JpegBlockStamping.h"

#include "engine/codec/ExifEditing.h"
#include "engine/codec/ExifOrientation.h"
#include "engine/codec/JpegDecoding.h"
#include "engine/codec/JpegEntropySplicing.h"
#include "engine/codec/JpegErrorManager.h"
#include "engine/codec/MetadataMarkers.h"

#include <jerror.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vellumark {

using namespace jpeg;

namespace {

// ---- what a source must be for its blocks to be kept ----------------------

// Why the header read into cinfo rules the blocks out; empty when it does not.
std::string Refusal(const jpeg_decompress_struct& cinfo)
{
    if (cinfo.arith_code)
        return "arithmetic coding";
    if (cinfo.data_precision != 8)
        return "not 8-bit samples";
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
        break;
    case JCS_CMYK:
        return "CMYK colours";
    case JCS_YCCK:
        return "YCCK colours";
    default:
        return "an unusual colour space";
    }
    // No step of a table may be 0: the standard forbids it, and the blocks
    // encoded anew would be divided by it.
    for (int c = 0; c < cinfo.num_components; ++c) {
        const JQUANT_TBL* table = cinfo.comp_info[c].quant_table;
        const int slot = cinfo.comp_info[c].quant_tbl_no;
        if (!table && slot >= 0 && slot < NUM_QUANT_TBLS)
            table = cinfo.quant_tbl_ptrs[slot];
        if (!table)
            return "a missing quantization table";
        for (const UINT16 step : table->quantval) {
            if (step == 0)
                return "a quantization table with a step of 0";
        }
    }
    return {};
}

// Counts the library's warnings, which say that the data is damaged.
void CountWarnings(j_common_ptr cinfo, int level)
{
    if (level < 0)
        ++cinfo->err->num_warnings;
}

// ---- the geometry of the blocks --------------------------------------------

struct Geometry {
    int width = 0; // stored frame
    int height = 0;
    int mcuWidth = 8; // pixels
    int mcuHeight = 8;
    int mcuColumns = 0;
    int mcuRows = 0;
};

Geometry GeometryOf(const jpeg_decompress_struct& cinfo)
{
    Geometry g;
    g.width = static_cast<int>(cinfo.image_width);
    g.height = static_cast<int>(cinfo.image_height);
    // A one-component stream is coded block by block, whatever its sampling says.
    if (cinfo.num_components > 1) {
        g.mcuWidth = 8 * cinfo.max_h_samp_factor;
        g.mcuHeight = 8 * cinfo.max_v_samp_factor;
    }
    g.mcuColumns = (g.width + g.mcuWidth - 1) / g.mcuWidth;
    g.mcuRows = (g.height + g.mcuHeight - 1) / g.mcuHeight;
    return g;
}

// Blocks of a component in one MCU across and down.
int BlocksAcross(const jpeg_decompress_struct& cinfo, int c)
{
    return cinfo.num_components > 1 ? cinfo.comp_info[c].h_samp_factor : 1;
}
int BlocksDown(const jpeg_decompress_struct& cinfo, int c)
{
    return cinfo.num_components > 1 ? cinfo.comp_info[c].v_samp_factor : 1;
}

// The stored pixel under the upright pixel (ux, uy), the inverse of PlaceUpright.
void StoredOf(int orientation, int64_t ux, int64_t uy, int64_t lastX, int64_t lastY, int64_t& x, int64_t& y)
{
    switch (orientation) {
    case 2:
        x = lastX - ux, y = uy;
        break;
    case 3:
        x = lastX - ux, y = lastY - uy;
        break;
    case 4:
        x = ux, y = lastY - uy;
        break;
    case 5:
        x = uy, y = ux;
        break;
    case 6:
        x = uy, y = lastY - ux;
        break;
    case 7:
        x = lastX - uy, y = lastY - ux;
        break;
    case 8:
        x = lastX - uy, y = ux;
        break;
    default:
        x = ux, y = uy;
        break;
    }
}

// The upright pixel over the stored pixel (x, y), the inverse of StoredOf.
void UprightOf(int orientation, int64_t x, int64_t y, int64_t lastX, int64_t lastY, int64_t& ux, int64_t& uy)
{
    switch (orientation) {
    case 2:
        ux = lastX - x, uy = y;
        break;
    case 3:
        ux = lastX - x, uy = lastY - y;
        break;
    case 4:
        ux = x, uy = lastY - y;
        break;
    case 5:
        ux = y, uy = x;
        break;
    case 6:
        ux = lastY - y, uy = x;
        break;
    case 7:
        ux = lastY - y, uy = lastX - x;
        break;
    case 8:
        ux = y, uy = lastX - x;
        break;
    default:
        ux = x, uy = y;
        break;
    }
}

// The upright rectangle over a stored one of a width x height frame.
PictureArea UprightArea(int orientation, const PictureArea& stored, int width, int height)
{
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    UprightOf(orientation, stored.left, stored.top, width - 1, height - 1, x0, y0);
    UprightOf(orientation, stored.right - 1, stored.bottom - 1, width - 1, height - 1, x1, y1);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
}

// The pixels of a rectangle of MCUs, cut at the frame's edges.
PictureArea PixelsOfMcus(const Geometry& g, const PictureArea& mcus)
{
    return {mcus.left * g.mcuWidth, mcus.top * g.mcuHeight, std::min<int64_t>(mcus.right * g.mcuWidth, g.width),
        std::min<int64_t>(mcus.bottom * g.mcuHeight, g.height)};
}

PictureArea McusUnder(const Geometry& g, const PictureArea& area, int orientation)
{
    const bool swap = OrientationSwapsSides(orientation);
    const int64_t uprightWidth = swap ? g.height : g.width;
    const int64_t uprightHeight = swap ? g.width : g.height;
    const PictureArea cut {std::max<int64_t>(area.left, 0), std::max<int64_t>(area.top, 0),
        std::min(area.right, uprightWidth), std::min(area.bottom, uprightHeight)};
    if (cut.Empty())
        return {};
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    StoredOf(orientation, cut.left, cut.top, g.width - 1, g.height - 1, x0, y0);
    StoredOf(orientation, cut.right - 1, cut.bottom - 1, g.width - 1, g.height - 1, x1, y1);
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    return {x0 / g.mcuWidth, y0 / g.mcuHeight, x1 / g.mcuWidth + 1, y1 / g.mcuHeight + 1};
}

// ---- the job ---------------------------------------------------------------

// What the steps need beyond the library's structs; a longjmp out of a step
// skips no destructor, as everything with one lives here.
struct BlockJob {
    const uint8_t* data;
    size_t size;
    PictureArea area;
    const Bitmap& upright;
    int orientation;
    const BlockStampSettings& settings;
    // With a stamped part in place of the upright picture: upright is its
    // picture, the upright pixels of the changed MCUs alone; and the index of
    // the scan.
    bool uprightIsPart = false;
    const BlockIndex* index = nullptr;

    PictureArea mcus; // changed, in MCUs
    Bitmap part; // the changed MCUs' pixels, stored frame
    std::vector<uint8_t> rgbRow;
    unsigned char* partStream = nullptr; // the part encoded, the library's malloc
    unsigned long partSize = 0;
    unsigned char* outStream = nullptr;
    unsigned long outSize = 0;
    std::string refusal;
    // The way that copies the untouched MCUs' entropy code: the header
    // written by the library, the source's Huffman tables (DC, then AC) and
    // the output, header and scan.
    unsigned char* headStream = nullptr;
    unsigned long headSize = 0;
    std::array<HuffmanTableBits, 2 * NUM_HUFF_TBLS> huffman;
    SpliceRequest splice;
    ByteBuffer spliced;
    bool isSpliced = false;

    BlockJob(const uint8_t* d, size_t s, const PictureArea& a, const Bitmap& u, int o, const BlockStampSettings& b)
        : data(d), size(s), area(a), upright(u), orientation(o), settings(b)
    {
    }
    ~BlockJob()
    {
        std::free(partStream);
        std::free(outStream);
        std::free(headStream);
    }
    BlockJob(const BlockJob&) = delete;
    BlockJob& operator=(const BlockJob&) = delete;
};

// The stored-frame pixels from (left, top) on, width x height of them, taken
// from the upright picture.
void TakePart(BlockJob& job, const Geometry& g, int left, int top, int width, int height)
{
    const Bitmap& upright = job.upright;
    const int bpp = upright.BytesPerPixel();
    // The part holds the changed MCUs' pixels alone, turned as the picture is.
    const UprightPlacement at = job.uprightIsPart
        ? PlaceUpright(job.orientation, width, height, upright.Stride(), bpp)
        : PlaceUpright(job.orientation, g.width, g.height, upright.Stride(), bpp);
    if (job.uprightIsPart)
        left = top = 0;
    job.part.ResetForOverwrite(width, height, PixelLayout::Rgb24);
    const uint8_t* pixels = upright.Bits();
    const std::vector<PaletteEntry>& palette = upright.Palette();
    for (int y = 0; y < height; ++y) {
        uint8_t* out = job.part.Row(y);
        for (int x = 0; x < width; ++x, out += 3) {
            const uint8_t* in = pixels + at.origin + static_cast<ptrdiff_t>(left + x) * at.stepX +
                static_cast<ptrdiff_t>(top + y) * at.stepY;
            if (bpp == 3) {
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
            } else if (*in < palette.size()) {
                const PaletteEntry& e = palette[*in];
                out[0] = e.red, out[1] = e.green, out[2] = e.blue;
            } else {
                out[0] = out[1] = out[2] = 0;
            }
        }
    }
}

// Encodes the part with the source's tables and sampling, so that its blocks
// can stand in for the source's.
void EncodePart(jpeg_decompress_struct& src, jpeg_compress_struct& enc, BlockJob& job)
{
    jpeg_copy_critical_parameters(&src, &enc);
    enc.image_width = static_cast<JDIMENSION>(job.part.Width());
    enc.image_height = static_cast<JDIMENSION>(job.part.Height());
    enc.in_color_space = JCS_RGB;
    enc.input_components = 3;
    enc.restart_interval = 0;
    enc.optimize_coding = FALSE;
    enc.dct_method = JDCT_ISLOW;
    jpeg_mem_dest(&enc, &job.partStream, &job.partSize);
    jpeg_start_compress(&enc, TRUE);
    while (enc.next_scanline < enc.image_height) {
        JSAMPROW row[1] = {job.part.Row(static_cast<int>(enc.next_scanline))};
        jpeg_write_scanlines(&enc, row, 1);
    }
    jpeg_finish_compress(&enc);
}

// Puts the part's blocks in place of the source's.
void PasteBlocks(jpeg_decompress_struct& src, jvirt_barray_ptr* srcBlocks, jpeg_decompress_struct& again,
    jvirt_barray_ptr* partBlocks, const PictureArea& mcus)
{
    for (int c = 0; c < src.num_components; ++c) {
        const int across = BlocksAcross(src, c);
        const int down = BlocksDown(src, c);
        const jpeg_component_info& comp = src.comp_info[c];
        // The coefficient arrays hold whole MCUs.
        const JDIMENSION srcColumns = (comp.width_in_blocks + across - 1) / across * across;
        const JDIMENSION srcRows = (comp.height_in_blocks + down - 1) / down * down;
        const JDIMENSION firstColumn = static_cast<JDIMENSION>(mcus.left * across);
        const JDIMENSION endColumn = std::min(static_cast<JDIMENSION>(mcus.right * across), srcColumns);
        const JDIMENSION firstRow = static_cast<JDIMENSION>(mcus.top * down);
        const JDIMENSION endRow = std::min(static_cast<JDIMENSION>(mcus.bottom * down), srcRows);
        const jpeg_component_info& partComp = again.comp_info[c];
        const JDIMENSION partColumns =
            (partComp.width_in_blocks + across - 1) / across * static_cast<JDIMENSION>(across);
        for (JDIMENSION row = firstRow; row < endRow; ++row) {
            JBLOCKARRAY to =
                (*src.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&src), srcBlocks[c], row, 1, TRUE);
            JBLOCKARRAY from = (*again.mem->access_virt_barray)(
                reinterpret_cast<j_common_ptr>(&again), partBlocks[c], row - firstRow, 1, FALSE);
            const JDIMENSION count = std::min(endColumn - firstColumn, partColumns);
            std::memcpy(to[0] + firstColumn, from[0], count * sizeof(JBLOCK));
        }
    }
}

void WriteOutput(jpeg_decompress_struct& src, jvirt_barray_ptr* blocks, jpeg_compress_struct& out, BlockJob& job)
{
    jpeg_copy_critical_parameters(&src, &out);
    out.restart_interval = src.restart_interval;
    out.restart_in_rows = 0;
    // The library's standard Huffman tables, as the default mode writes: tables
    // fitted to the photo would save a few per cent of its size for a second
    // pass over every block.
    out.optimize_coding = FALSE;
    if (job.settings.grayscale && out.num_components > 1) {
        const int table = out.comp_info[0].quant_tbl_no;
        jpeg_set_colorspace(&out, JCS_GRAYSCALE);
        out.comp_info[0].quant_tbl_no = table;
    }
    if (job.settings.progressive)
        jpeg_simple_progression(&out);
    jpeg_mem_dest(&out, &job.outStream, &job.outSize);
    jpeg_write_coefficients(&out, blocks);
    WriteMetadataMarkers(out, job.settings.metadata);
    jpeg_finish_compress(&out);
}

// ---- copying the untouched MCUs' entropy code -----------------------------

// Whether the output may keep the source's scan layout and Huffman tables:
// one sequential scan of every component, written again as it is.
bool SpliceFits(const jpeg_decompress_struct& src, const BlockStampSettings& settings)
{
    if (src.progressive_mode || src.arith_code || settings.progressive || src.err->num_warnings > 0 ||
        (settings.grayscale && src.num_components > 1) || src.comps_in_scan != src.num_components)
        return false;
    for (int i = 0; i < src.comps_in_scan; ++i) {
        const jpeg_component_info& comp = *src.cur_comp_info[i];
        // The scan header's table numbers are checked by the library only
        // when it decodes.
        if (comp.dc_tbl_no < 0 || comp.dc_tbl_no >= NUM_HUFF_TBLS || comp.ac_tbl_no < 0 ||
            comp.ac_tbl_no >= NUM_HUFF_TBLS)
            return false;
        const JHUFF_TBL* dc = src.dc_huff_tbl_ptrs[comp.dc_tbl_no];
        const JHUFF_TBL* ac = src.ac_huff_tbl_ptrs[comp.ac_tbl_no];
        if (!dc || !ac)
            return false;
        // The header is written by coding one flat MCU, which needs a DC
        // difference of 0 and the end of block.
        const auto holds = [](const JHUFF_TBL& table, int symbol) {
            int codes = 0;
            for (int len = 1; len <= 16; ++len)
                codes += table.bits[len];
            return std::find(table.huffval, table.huffval + std::min(codes, 256), symbol) !=
                table.huffval + std::min(codes, 256);
        };
        if (!holds(*dc, 0) || !holds(*ac, 0))
            return false;
    }
    return true;
}

HuffmanTableBits BitsOf(const JHUFF_TBL& table)
{
    HuffmanTableBits bits;
    int codes = 0;
    for (int len = 1; len <= 16; ++len) {
        bits.counts[len] = table.bits[len];
        codes += table.bits[len];
    }
    bits.symbols.assign(table.huffval, table.huffval + std::min(codes, 256));
    return bits;
}

// The scan of the source as the splicing reads it, its rectangle empty: the
// Huffman tables go into huffman (DC, then AC), which must outlive request.
void ShapeOf(jpeg_decompress_struct& src, const Geometry& g, std::array<HuffmanTableBits, 2 * NUM_HUFF_TBLS>& huffman,
    SpliceRequest& request)
{
    request.scan = src.src->next_input_byte;
    request.scanSize = src.src->bytes_in_buffer;
    const bool single = src.num_components == 1;
    request.mcuColumns = single ? static_cast<int>(src.comp_info[0].width_in_blocks) : g.mcuColumns;
    request.mcuRows = single ? static_cast<int>(src.comp_info[0].height_in_blocks) : g.mcuRows;
    request.restartInterval = static_cast<int>(src.restart_interval);
    request.left = request.top = request.right = request.bottom = 0;
    request.components.resize(static_cast<size_t>(src.comps_in_scan));
    for (int i = 0; i < src.comps_in_scan; ++i) {
        const jpeg_component_info& comp = *src.cur_comp_info[i];
        const int c = comp.component_index;
        SplicedComponent& spliced = request.components[static_cast<size_t>(i)];
        spliced.blocksAcross = BlocksAcross(src, c);
        spliced.blocksDown = BlocksDown(src, c);
        huffman[static_cast<size_t>(comp.dc_tbl_no)] = BitsOf(*src.dc_huff_tbl_ptrs[comp.dc_tbl_no]);
        huffman[static_cast<size_t>(NUM_HUFF_TBLS + comp.ac_tbl_no)] = BitsOf(*src.ac_huff_tbl_ptrs[comp.ac_tbl_no]);
        spliced.dc = &huffman[static_cast<size_t>(comp.dc_tbl_no)];
        spliced.ac = &huffman[static_cast<size_t>(NUM_HUFF_TBLS + comp.ac_tbl_no)];
        spliced.rows.clear();
    }
}

// The output's header up to its scan's, as the library writes it for the
// source's tables and this metadata, with the source's Huffman tables: the
// library codes one flat MCU, and the frame's size is then set to the photo's.
// Empty when the written header is not as expected.
bool WriteSplicedHeader(jpeg_decompress_struct& src, jpeg_compress_struct& hdr, BlockJob& job, const Geometry& g)
{
    jpeg_copy_critical_parameters(&src, &hdr);
    hdr.image_width = static_cast<JDIMENSION>(g.mcuWidth);
    hdr.image_height = static_cast<JDIMENSION>(g.mcuHeight);
    hdr.in_color_space = JCS_RGB;
    hdr.input_components = 3;
    hdr.restart_interval = src.restart_interval;
    hdr.restart_in_rows = 0;
    hdr.optimize_coding = FALSE;
    for (int i = 0; i < NUM_HUFF_TBLS; ++i) {
        const std::pair<JHUFF_TBL*, JHUFF_TBL**> pairs[] = {
            {src.dc_huff_tbl_ptrs[i], &hdr.dc_huff_tbl_ptrs[i]}, {src.ac_huff_tbl_ptrs[i], &hdr.ac_huff_tbl_ptrs[i]}};
        for (const auto& [from, to] : pairs) {
            if (!from)
                continue;
            if (!*to)
                *to = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&hdr));
            std::memcpy((*to)->bits, from->bits, sizeof from->bits);
            std::memcpy((*to)->huffval, from->huffval, sizeof from->huffval);
        }
    }
    for (int c = 0; c < src.num_components; ++c) {
        hdr.comp_info[c].dc_tbl_no = src.comp_info[c].dc_tbl_no;
        hdr.comp_info[c].ac_tbl_no = src.comp_info[c].ac_tbl_no;
    }
    jpeg_mem_dest(&hdr, &job.headStream, &job.headSize);
    jpeg_start_compress(&hdr, TRUE);
    WriteMetadataMarkers(hdr, job.settings.metadata);
    job.rgbRow.assign(static_cast<size_t>(3 * g.mcuWidth), 128);
    while (hdr.next_scanline < hdr.image_height) {
        JSAMPROW row[1] = {job.rgbRow.data()};
        jpeg_write_scanlines(&hdr, row, 1);
    }
    jpeg_finish_compress(&hdr);

    const uint8_t* head = job.headStream;
    const size_t size = job.headSize;
    bool sized = false;
    for (size_t pos = 2; pos + 4 <= size && head[pos] == 0xFF;) {
        const uint8_t marker = head[pos + 1];
        const size_t length = static_cast<size_t>(head[pos + 2]) << 8 | head[pos + 3];
        if (pos + 2 + length > size)
            return false;
        if ((marker == 0xC0 || marker == 0xC1) && length >= 8) {
            job.spliced.assign(head, head + pos + 2 + length);
            uint8_t* frame = job.spliced.data() + pos + 4;
            frame[1] = static_cast<uint8_t>(g.height >> 8), frame[2] = static_cast<uint8_t>(g.height);
            frame[3] = static_cast<uint8_t>(g.width >> 8), frame[4] = static_cast<uint8_t>(g.width);
            sized = true;
        } else if (sized) {
            job.spliced.insert(job.spliced.end(), head + pos, head + pos + 2 + length);
        }
        pos += 2 + length;
        if (marker == 0xDA)
            return sized;
    }
    return false;
}

// Writes the output by copying the untouched MCUs' entropy code; false when
// the source's scan does not allow it (see SpliceScan).
bool Splice(jpeg_decompress_struct& src, jpeg_compress_struct& hdr, jpeg_decompress_struct& again,
    jvirt_barray_ptr* partBlocks, BlockJob& job, const Geometry& g)
{
    if (!WriteSplicedHeader(src, hdr, job, g))
        return false;
    SpliceRequest& request = job.splice;
    ShapeOf(src, g, job.huffman, request);
    request.left = static_cast<int>(job.mcus.left);
    request.top = static_cast<int>(job.mcus.top);
    request.right = static_cast<int>(job.mcus.right);
    request.bottom = static_cast<int>(job.mcus.bottom);
    for (int i = 0; i < src.comps_in_scan; ++i) {
        const int c = src.cur_comp_info[i]->component_index;
        SplicedComponent& spliced = request.components[static_cast<size_t>(i)];
        spliced.rows.clear();
        if (job.mcus.Empty())
            continue;
        const JDIMENSION rows = static_cast<JDIMENSION>((job.mcus.bottom - job.mcus.top) * spliced.blocksDown);
        for (JDIMENSION r = 0; r < rows; ++r) {
            JBLOCKARRAY row =
                (*again.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&again), partBlocks[c], r, 1, FALSE);
            spliced.rows.push_back(row[0][0]);
        }
    }
    return SpliceScan(request, job.spliced, job.index ? &job.index->scan : nullptr);
}

// The changed MCUs' pixels encoded with the source's tables and read back as
// coefficients.
jvirt_barray_ptr* PartBlocks(jpeg_decompress_struct& src, jpeg_compress_struct& enc, jpeg_decompress_struct& again,
    BlockJob& job, const Geometry& g)
{
    const int left = static_cast<int>(job.mcus.left) * g.mcuWidth;
    const int top = static_cast<int>(job.mcus.top) * g.mcuHeight;
    const int right = std::min(static_cast<int>(job.mcus.right) * g.mcuWidth, g.width);
    const int bottom = std::min(static_cast<int>(job.mcus.bottom) * g.mcuHeight, g.height);
    TakePart(job, g, left, top, right - left, bottom - top);
    EncodePart(src, enc, job);
    jpeg_mem_src(&again, job.partStream, job.partSize);
    jpeg_read_header(&again, TRUE);
    return jpeg_read_coefficients(&again);
}

void StampSteps(jpeg_decompress_struct& src, jpeg_compress_struct& enc, jpeg_decompress_struct& again,
    jpeg_compress_struct& out, jpeg_compress_struct& hdr, BlockJob& job)
{
    jpeg_mem_src(&src, job.data, static_cast<unsigned long>(job.size));
    jpeg_read_header(&src, TRUE);
    job.refusal = Refusal(src);
    if (!job.refusal.empty())
        return;
    // Grayscale output keeps the luminance blocks as they are, which needs
    // them at the full resolution.
    if (job.settings.grayscale && src.num_components > 1 &&
        (src.comp_info[0].h_samp_factor != src.max_h_samp_factor ||
            src.comp_info[0].v_samp_factor != src.max_v_samp_factor)) {
        job.refusal = "reduced luminance";
        return;
    }
    const Geometry g = GeometryOf(src);
    job.mcus = McusUnder(g, job.area, job.orientation);
    const bool swap = OrientationSwapsSides(job.orientation);
    // The stamp's pixels are read from the picture where the stream puts them.
    bool sizeFits = job.mcus.Empty() ||
        (job.upright.Width() == (swap ? g.height : g.width) && job.upright.Height() == (swap ? g.width : g.height));
    if (job.uprightIsPart) {
        const PictureArea pixels = UprightArea(job.orientation, PixelsOfMcus(g, job.mcus), g.width, g.height);
        sizeFits = job.mcus.Empty() ||
            (job.upright.Width() == pixels.right - pixels.left && job.upright.Height() == pixels.bottom - pixels.top);
        // An index of another stream is not used.
        if (job.index && (job.index->width != g.width || job.index->height != g.height))
            job.index = nullptr;
    }
    jvirt_barray_ptr* partBlocks = nullptr;
    if (sizeFits && SpliceFits(src, job.settings)) {
        if (!job.mcus.Empty())
            partBlocks = PartBlocks(src, enc, again, job, g);
        job.isSpliced = Splice(src, hdr, again, partBlocks, job, g);
        if (job.isSpliced)
            return;
        // Otherwise every block is written again below, the part's blocks kept.
    }
    jvirt_barray_ptr* blocks = jpeg_read_coefficients(&src);
    if (src.err->num_warnings > 0) {
        job.refusal = "damaged data";
        return;
    }
    if (!sizeFits) {
        job.refusal = "a picture of another size";
        return;
    }
    if (!job.mcus.Empty()) {
        if (!partBlocks)
            partBlocks = PartBlocks(src, enc, again, job, g);
        PasteBlocks(src, blocks, again, partBlocks, job.mcus);
    }
    WriteOutput(src, blocks, out, job);
    jpeg_finish_decompress(&src);
}

void Stamp(BlockJob& job)
{
    jpeg_decompress_struct src {};
    jpeg_decompress_struct again {};
    jpeg_compress_struct enc {};
    jpeg_compress_struct out {};
    jpeg_compress_struct hdr {};
    ErrorManager err {};
    src.err = again.err = enc.err = out.err = hdr.err = InitErrors(err);
    err.pub.emit_message = CountWarnings;
    DecompressGuard srcGuard(src);
    DecompressGuard againGuard(again);
    CompressGuard encGuard(enc);
    CompressGuard outGuard(out);
    CompressGuard hdrGuard(hdr);
    if (setjmp(err.jump))
        ThrowFailure(err, kEncodeMemoryMessage);
    jpeg_create_decompress(&src);
    jpeg_create_decompress(&again);
    jpeg_create_compress(&enc);
    jpeg_create_compress(&out);
    jpeg_create_compress(&hdr);
    StampSteps(src, enc, again, out, hdr, job);
}

// ---- the header alone ------------------------------------------------------

struct HeaderJob {
    std::string refusal;
    Geometry geometry;
};

void ReadHeader(const uint8_t* data, size_t size, HeaderJob& job)
{
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    cinfo.err = InitErrors(err);
    DecompressGuard guard(cinfo);
    if (setjmp(err.jump)) {
        // The library reads 8-bit samples and the DCT's codings alone.
        const int code = err.pub.msg_code;
        job.refusal = code == JERR_BAD_PRECISION ? "not 8-bit samples"
            : code == JERR_SOF_UNSUPPORTED       ? "a coding other than the DCT's (lossless)"
                                                 : "a header it cannot read";
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    job.refusal = Refusal(cinfo);
    job.geometry = GeometryOf(cinfo);
}

// ---- the orientation tag ---------------------------------------------------

constexpr uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};

bool IsExif(const std::vector<uint8_t>& payload)
{
    return payload.size() >= sizeof kExifSignature && std::memcmp(payload.data(), kExifSignature, 6) == 0;
}

// "Exif\0\0", a big-endian TIFF header and IFD0 with the Orientation alone.
std::vector<uint8_t> OrientationOnlyExif(int orientation)
{
    const uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, // signature
        'M', 'M', 0, 42, 0, 0, 0, 8, // TIFF header, IFD0 at 8
        0, 1, // one entry
        0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, static_cast<uint8_t>(orientation), 0, 0, // Orientation, SHORT, 1
        0, 0, 0, 0}; // no next IFD
    return std::vector<uint8_t>(exif, exif + sizeof exif);
}

// ---- the index and the stamped part ---------------------------------------

// What reading a source's header for its scan gives; everything with a
// destructor lives here, outside the frame a longjmp leaves.
struct ShapeJob {
    Geometry geometry;
    int component[3] = {};
    int dcStep[3] = {};
    std::array<HuffmanTableBits, 2 * NUM_HUFF_TBLS> huffman;
    SpliceRequest request;
    bool fits = false;
};

void ReadShapeSteps(jpeg_decompress_struct& cinfo, const uint8_t* data, size_t size, ShapeJob& job)
{
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // A full decode of three sequential components is a plain 24-bit picture.
    if (!Refusal(cinfo).empty() || cinfo.jpeg_color_space != JCS_YCbCr || cinfo.num_components != 3 ||
        !SpliceFits(cinfo, BlockStampSettings {}))
        return;
    job.geometry = GeometryOf(cinfo);
    ShapeOf(cinfo, job.geometry, job.huffman, job.request);
    for (int i = 0; i < 3; ++i) {
        const jpeg_component_info& comp = *cinfo.cur_comp_info[i];
        job.component[i] = comp.component_index;
        job.dcStep[i] = cinfo.quant_tbl_ptrs[comp.quant_tbl_no]->quantval[0];
    }
    job.fits = true;
}

void ReadShape(const uint8_t* data, size_t size, ShapeJob& job)
{
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    cinfo.err = InitErrors(err);
    err.pub.emit_message = CountWarnings;
    DecompressGuard guard(cinfo);
    if (setjmp(err.jump)) {
        job.fits = false;
        return;
    }
    jpeg_create_decompress(&cinfo);
    ReadShapeSteps(cinfo, data, size, job);
}

// The source's header for a picture of the stored pixels cut: its
// quantization and Huffman tables, the frame's size made the cut's, the scan's
// header, and an orientation tag first so that the decode turns it upright.
bool CutHeader(const uint8_t* data, size_t size, int orientation, int width, int height, ByteBuffer& out)
{
    out.assign({0xFF, 0xD8});
    if (orientation != 1) {
        const std::vector<uint8_t> exif = OrientationOnlyExif(orientation);
        const size_t length = exif.size() + 2;
        out.insert(out.end(), {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
        out.insert(out.end(), exif.begin(), exif.end());
    }
    for (size_t pos = 2; pos + 4 <= size && data[pos] == 0xFF;) {
        const uint8_t marker = data[pos + 1];
        const size_t length = static_cast<size_t>(data[pos + 2]) << 8 | data[pos + 3];
        if (length < 2 || pos + 2 + length > size)
            return false;
        const size_t at = out.size();
        if (marker == 0xDB || marker == 0xC4 || marker == 0xC0 || marker == 0xC1 || marker == 0xDA)
            out.insert(out.end(), data + pos, data + pos + 2 + length);
        if ((marker == 0xC0 || marker == 0xC1) && length >= 8) {
            uint8_t* frame = out.data() + at + 4;
            frame[1] = static_cast<uint8_t>(height >> 8), frame[2] = static_cast<uint8_t>(height);
            frame[3] = static_cast<uint8_t>(width >> 8), frame[4] = static_cast<uint8_t>(width);
        }
        pos += 2 + length;
        if (marker == 0xDA)
            return true;
    }
    return false;
}

} // namespace

std::string WhyBlocksCannotBeKept(const uint8_t* data, size_t size)
{
    if (size == 0)
        return "no data";
    HeaderJob job;
    try {
        ReadHeader(data, size, job);
    } catch (const std::bad_alloc&) {
        return "a header it cannot read";
    }
    return job.refusal;
}

PictureArea ChangedMcus(const uint8_t* data, size_t size, const PictureArea& area, int orientation)
{
    HeaderJob job;
    if (size == 0)
        return {};
    ReadHeader(data, size, job);
    return McusUnder(job.geometry, area, orientation);
}

ByteBuffer StampJpegBlocks(const uint8_t* data, size_t size, const PictureArea& area, const Bitmap& upright,
    int orientation, const BlockStampSettings& settings)
{
    const std::string refusal = WhyBlocksCannotBeKept(data, size);
    if (!refusal.empty())
        throw EBlocksNotKept(refusal);
    BlockJob job(data, size, area, upright, orientation, settings);
    try {
        Stamp(job);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kEncodeMemoryMessage);
    }
    if (!job.refusal.empty())
        throw EBlocksNotKept(job.refusal);
    if (job.isSpliced)
        return std::move(job.spliced);
    return ByteBuffer(job.outStream, job.outStream + job.outSize);
}

std::optional<BlockIndex> IndexJpegBlocks(const uint8_t* data, size_t size, int orientation, int threads)
{
    if (size == 0)
        return std::nullopt;
    try {
        ShapeJob job;
        ReadShape(data, size, job);
        if (!job.fits)
            return std::nullopt;
        BlockIndex index;
        // A thread pays for itself from about this much entropy-coded data on.
        constexpr size_t kBytesPerThread = 64 * 1024;
        const auto chunks = static_cast<int>(
            std::clamp<size_t>(job.request.scanSize / kBytesPerThread, 1, static_cast<size_t>(std::max(threads, 1))));
        if (!IndexScan(job.request, index.scan, chunks))
            return std::nullopt;
        const Geometry& g = job.geometry;
        index.width = g.width;
        index.height = g.height;
        index.orientation = orientation;
        index.mcuWidth = g.mcuWidth;
        index.mcuHeight = g.mcuHeight;
        index.mcuColumns = g.mcuColumns;
        index.mcuRows = g.mcuRows;
        for (int i = 0; i < 3; ++i) {
            index.component[i] = job.component[i];
            index.blocksAcross[i] = job.request.components[static_cast<size_t>(i)].blocksAcross;
            index.blocksDown[i] = job.request.components[static_cast<size_t>(i)].blocksDown;
            index.dcStep[i] = job.dcStep[i];
        }
        return index;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kDecodeMemoryMessage);
    }
}

void PreviewOfBlocks(const BlockIndex& index, Bitmap& preview)
{
    const int width = (index.width + 7) / 8;
    const int height = (index.height + 7) / 8;
    const bool swap = OrientationSwapsSides(index.orientation);
    try {
        preview.ResetForOverwrite(swap ? height : width, swap ? width : height, PixelLayout::Rgb24);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kDecodeMemoryMessage);
    }
    if (index.scan.dc.size() != 3)
        return;
    const UprightPlacement at = PlaceUpright(index.orientation, width, height, preview.Stride(), 3);
    uint8_t* bits = preview.Bits();
    // The MCU's size in blocks of the fullest component.
    const int maxAcross = index.mcuWidth / 8;
    const int maxDown = index.mcuHeight / 8;
    const int16_t* planes[3] = {};
    int across[3] = {};
    for (int i = 0; i < 3; ++i) {
        planes[index.component[i]] = index.scan.dc[static_cast<size_t>(i)].data();
        across[index.component[i]] = index.mcuColumns * index.blocksAcross[i];
    }
    int steps[3] = {};
    int ratioX[3] = {};
    int ratioY[3] = {};
    for (int i = 0; i < 3; ++i) {
        steps[index.component[i]] = index.dcStep[i];
        ratioX[index.component[i]] = index.blocksAcross[i];
        ratioY[index.component[i]] = index.blocksDown[i];
    }
    // A block's DC is eight times its mean sample less 128: each
    // component's level for every preview pixel, a row at a time.
    std::vector<uint8_t> levels(static_cast<size_t>(3 * width));
    // The colour conversion in 16-bit fixed point, as the library's.
    constexpr int kShift = 16;
    constexpr int kHalf = 1 << (kShift - 1);
    constexpr int kCrToR = 91881; // 1.40200
    constexpr int kCbToG = 22554; // 0.34414
    constexpr int kCrToG = 46802; // 0.71414
    constexpr int kCbToB = 116130; // 1.77200
    // The block of each component under each preview column.
    std::vector<int> columns(static_cast<size_t>(3 * width));
    for (int c = 0; c < 3; ++c) {
        for (int x = 0; x < width; ++x)
            columns[static_cast<size_t>(c * width + x)] = x * ratioX[c] / maxAcross;
    }
    for (int y = 0; y < height; ++y) {
        for (int c = 0; c < 3; ++c) {
            const int16_t* row =
                planes[c] + static_cast<size_t>(y * ratioY[c] / maxDown) * static_cast<size_t>(across[c]);
            const int* column = columns.data() + static_cast<size_t>(c * width);
            uint8_t* out = levels.data() + static_cast<size_t>(c * width);
            const int step = steps[c];
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<uint8_t>(std::clamp(((row[column[x]] * step + 4) >> 3) + 128, 0, 255));
        }
        const uint8_t* luma = levels.data();
        const uint8_t* cbs = luma + width;
        const uint8_t* crs = cbs + width;
        uint8_t* out = bits + at.origin + static_cast<ptrdiff_t>(y) * at.stepY;
        for (int x = 0; x < width; ++x, out += at.stepX) {
            const int l = luma[x];
            const int cb = cbs[x] - 128;
            const int cr = crs[x] - 128;
            out[0] = static_cast<uint8_t>(std::clamp(l + ((kCrToR * cr + kHalf) >> kShift), 0, 255));
            out[1] = static_cast<uint8_t>(std::clamp(l + ((-kCbToG * cb - kCrToG * cr + kHalf) >> kShift), 0, 255));
            out[2] = static_cast<uint8_t>(std::clamp(l + ((kCbToB * cb + kHalf) >> kShift), 0, 255));
        }
    }
}

bool DecodeBlocksPart(
    const uint8_t* data, size_t size, const BlockIndex& index, const PictureArea& area, BlocksPart& part)
{
    part = {};
    try {
        ShapeJob job;
        ReadShape(data, size, job);
        const Geometry& g = job.geometry;
        if (!job.fits || g.width != index.width || g.height != index.height ||
            index.scan.rows.size() != static_cast<size_t>(g.mcuRows))
            return false;
        const int orientation = index.orientation;
        const PictureArea mcus = McusUnder(g, area, orientation);
        if (mcus.Empty())
            return true;
        // One MCU more on every side: the decoder's smoothing of the colour
        // reads across an MCU's edge, so the part's own pixels come out as the
        // full decode's.
        const PictureArea cut {std::max<int64_t>(mcus.left - 1, 0), std::max<int64_t>(mcus.top - 1, 0),
            std::min<int64_t>(mcus.right + 1, g.mcuColumns), std::min<int64_t>(mcus.bottom + 1, g.mcuRows)};
        const PictureArea cutPixels = PixelsOfMcus(g, cut);
        ByteBuffer stream;
        if (!CutHeader(data, size, orientation, static_cast<int>(cutPixels.right - cutPixels.left),
                static_cast<int>(cutPixels.bottom - cutPixels.top), stream))
            return false;
        SpliceRequest& request = job.request;
        request.left = static_cast<int>(cut.left);
        request.top = static_cast<int>(cut.top);
        request.right = static_cast<int>(cut.right);
        request.bottom = static_cast<int>(cut.bottom);
        if (!CutScan(request, index.scan, stream))
            return false;
        Bitmap decoded;
        if (DecodeJpegBytes(stream.data(), stream.size(), false, decoded) != DecodedData::Intact ||
            decoded.Layout() != PixelLayout::Rgb24)
            return false;
        // The changed MCUs' pixels out of the cut, upright.
        const PictureArea from = UprightArea(orientation, cutPixels, g.width, g.height);
        const PictureArea to = UprightArea(orientation, PixelsOfMcus(g, mcus), g.width, g.height);
        if (decoded.Width() != from.right - from.left || decoded.Height() != from.bottom - from.top)
            return false;
        const int width = static_cast<int>(to.right - to.left);
        const int height = static_cast<int>(to.bottom - to.top);
        part.picture.ResetForOverwrite(width, height, PixelLayout::Rgb24);
        const int dx = static_cast<int>(to.left - from.left);
        const int dy = static_cast<int>(to.top - from.top);
        for (int y = 0; y < height; ++y)
            std::memcpy(part.picture.Row(y), decoded.Row(y + dy) + 3 * dx, static_cast<size_t>(3 * width));
        part.left = to.left;
        part.top = to.top;
        return true;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kDecodeMemoryMessage);
    }
}

ByteBuffer StampJpegBlocks(const uint8_t* data, size_t size, const PictureArea& area, const BlocksPart& part,
    const BlockIndex& index, const BlockStampSettings& settings)
{
    const std::string refusal = WhyBlocksCannotBeKept(data, size);
    if (!refusal.empty())
        throw EBlocksNotKept(refusal);
    BlockJob job(data, size, area, part.picture, index.orientation, settings);
    job.uprightIsPart = true;
    job.index = &index;
    try {
        Stamp(job);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kEncodeMemoryMessage);
    }
    if (!job.refusal.empty())
        throw EBlocksNotKept(job.refusal);
    if (job.isSpliced)
        return std::move(job.spliced);
    return ByteBuffer(job.outStream, job.outStream + job.outSize);
}

OutputMetadata OrientationKept(OutputMetadata metadata, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return metadata;
    for (JpegMarker& marker : metadata.markers) {
        if (marker.code != JPEG_APP0 + 1 || !IsExif(marker.payload))
            continue;
        if (SetExifOrientation(marker.payload, orientation))
            return metadata;
        // A block without a place for the tag (the credits' own) is given
        // one; failing that, it gives way to one that has it.
        std::vector<uint8_t> turned = ExifWithOrientation(marker.payload, orientation);
        constexpr size_t kMaxMarkerPayload = 65533;
        marker.payload =
            turned.empty() || turned.size() > kMaxMarkerPayload ? OrientationOnlyExif(orientation) : std::move(turned);
        return metadata;
    }
    metadata.markers.insert(metadata.markers.begin(), JpegMarker {JPEG_APP0 + 1, OrientationOnlyExif(orientation)});
    return metadata;
}

} // namespace vellumark
