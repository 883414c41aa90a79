// Arbitrary bytes as a JPEG file: load, decode, read every pixel, stamp,
// encode with the source's metadata kept, in each way of encoding anew; and
// as a run of only the blocks under the stamp does it: index the scan, make
// the preview, decode the part under the stamp, draw on it and splice. Any
// failure must be one of the engine's exceptions. The scan's index read in
// chunks on several threads must be the one of one reading, field for field.
//
// Inputs whose frame declares more than kMaxFuzzPixels are skipped: a few
// header bytes can ask for hundreds of megapixels, each such run would take
// seconds and most of the memory limit, and the codec's own limits for such
// pictures are covered by the unit and reliability tests.

#include "base/Errors.h"
#include "engine/codec/JpegImage.h"
#include "engine/drawing/TextDrawing.h"
#include "tests/support/BareJpeg.h"
#include "tests/support/ScanOfJpeg.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr unsigned long long kMaxFuzzPixels = 4u << 20;

// True when the stream's header can be read and declares a small picture;
// anything the library refuses goes on to the codec, which must refuse it too.
bool SmallOrUnreadable(const uint8_t* data, size_t size)
{
    bool small = true;
    vellumark::barejpeg::TryDecompress(data, size, [&](jpeg_decompress_struct& cinfo) {
        jpeg_read_header(&cinfo, TRUE);
        small = static_cast<unsigned long long>(cinfo.image_width) * cinfo.image_height <= kMaxFuzzPixels;
    });
    return small;
}

bool SamePlace(const vellumark::ScanPlace& a, const vellumark::ScanPlace& b)
{
    return a.byte == b.byte && a.bit == b.bit && a.restarts == b.restarts && std::equal(a.dc, a.dc + 4, b.dc);
}

// The index in chunks against the one of one reading, a chunk count the
// input picks.
void IndexInChunksAsOneReading(const uint8_t* data, size_t size)
{
    vellumark::barejpeg::ScanOfJpeg scan;
    if (!vellumark::barejpeg::ReadScanOf(data, size, scan))
        return;
    vellumark::ScanIndex one;
    vellumark::ScanIndex chunked;
    const bool read = vellumark::IndexScan(scan.request, one, 1);
    if (vellumark::IndexScan(scan.request, chunked, 2 + static_cast<int>(size % 3)) != read)
        __builtin_trap();
    if (read &&
        (one.rows.size() != chunked.rows.size() ||
            !std::equal(one.rows.begin(), one.rows.end(), chunked.rows.begin(), SamePlace) ||
            !SamePlace(one.end, chunked.end) || one.dc != chunked.dc))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || !SmallOrUnreadable(data, size))
        return 0;
    IndexInChunksAsOneReading(data, size);

    static vellumark::TextRenderer renderer;
    vellumark::TJPEGImage jpeg;
    try {
        jpeg.LoadJpegBytes(std::vector<uint8_t>(data, data + size));
        vellumark::Bitmap picture = jpeg.DecodeJpeg();
        // Reading every byte lets the sanitizers see uninitialised or short rows.
        unsigned sum = 0;
        for (int y = 0; y < picture.Height(); ++y) {
            const uint8_t* row = picture.Row(y);
            for (int x = 0; x < picture.Width() * picture.BytesPerPixel(); ++x)
                sum += row[x];
        }
        vellumark::TextAttributes attributes;
        attributes.PixelHeight = 16;
        attributes.Opaque = (sum & 1) != 0;
        attributes.TextColor = 0x0000FF;
        renderer.Draw(picture, attributes, picture.Width() / 20, picture.Height() - 20, "Vellumark");
        jpeg.SetGrayscale(static_cast<int>(sum >> 1) & 1);
        jpeg.SetProgressiveEncoding(static_cast<int>(sum >> 2) & 1);
        jpeg.SetCompressionQuality(1 + static_cast<int>(sum % 100));
        // The metadata editors see whatever blocks the input carries.
        jpeg.SetMetadataChoices({true, ((sum >> 3) & 1) != 0, false});
        // The source's tables, or its blocks outside where the text went.
        jpeg.SetReencoding(static_cast<vellumark::Reencode>((sum >> 4) % 3));
        jpeg.SetStampedArea(
            {picture.Width() / 20, picture.Height() - 36, picture.Width() / 20 + 160, picture.Height()});
        jpeg.ReplaceImage(picture);
        jpeg.EncodeJpeg();
        if (jpeg.Stream().empty())
            __builtin_trap();
    } catch (const vellumark::Exception&) {
    }
    try {
        vellumark::TJPEGImage blocks;
        blocks.LoadJpegBytes(std::vector<uint8_t>(data, data + size));
        if (!blocks.IndexBlocks())
            return 0;
        vellumark::Bitmap preview;
        blocks.BlocksPreviewInto(preview);
        unsigned sum = 0;
        for (int y = 0; y < preview.Height(); ++y) {
            const uint8_t* row = preview.Row(y);
            for (int x = 0; x < preview.Width() * preview.BytesPerPixel(); ++x)
                sum += row[x];
        }
        const vellumark::PictureArea area {
            blocks.Width() / 20, blocks.Height() - 36, blocks.Width() / 20 + 160, blocks.Height()};
        vellumark::BlocksPart part;
        if (!blocks.DecodeBlocksPartOf(area, part))
            return 0;
        vellumark::TextAttributes attributes;
        attributes.PixelHeight = 16;
        attributes.Opaque = (sum & 1) != 0;
        if (!part.picture.Empty())
            renderer.Draw(part.picture, attributes, 0, 0, "Vellumark");
        blocks.SetProgressiveEncoding(static_cast<int>(sum >> 1) & 1);
        blocks.SetReencoding(vellumark::Reencode::StampedBlocks);
        blocks.SetStampedArea(area);
        blocks.ReplaceBlocksPart(std::move(part));
        blocks.EncodeJpeg();
        if (blocks.Stream().empty())
            __builtin_trap();
    } catch (const vellumark::Exception&) {
    }
    return 0;
}
