/*
 * Estimates a decode's memory by letting the JPEG library parse only the header, then adding up
 * stream, picture and coefficients.
 */
#include "engine/run/DecodeFootprint.h"

#include "engine/codec/JpegErrorManager.h"

namespace vellumark {

namespace {

// Only the library structs and their guard live in this frame, so the
// longjmp skips no destructor.
bool ReadHeader(const ByteBuffer& stream, uint64_t& pixels, uint64_t& coefficients)
{
    jpeg_decompress_struct cinfo {};
    jpeg::ErrorManager err {};
    cinfo.err = jpeg::InitErrors(err);
    jpeg::DecompressGuard guard(cinfo);
    // Set before the first library call that can fail; an error jumps back here, and the return
    // lets the guard clean up.
    if (setjmp(err.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&cinfo, TRUE);
    pixels = static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height;
    coefficients = 0;
    // Only a progressive picture is counted with its coefficients, since its scans refine them
    // over the whole picture.
    if (cinfo.progressive_mode) {
        for (int c = 0; c < cinfo.num_components; ++c) {
            const jpeg_component_info& comp = cinfo.comp_info[c];
            coefficients += static_cast<uint64_t>(comp.width_in_blocks) * comp.height_in_blocks * DCTSIZE2;
        }
    }
    return true;
}

} // namespace

std::optional<uint64_t> DecodeFootprint(const ByteBuffer& stream)
{
    uint64_t pixels = 0;
    uint64_t coefficients = 0;
    if (stream.empty() || !ReadHeader(stream, pixels, coefficients))
        return std::nullopt;
    // A stream of 2,000,000 bytes for a 4000 x 3000 baseline picture gives 2,000,000 + 36,000,000
    // = 38,000,000.
    return stream.size() + pixels * 3 + coefficients * sizeof(JCOEF);
}

} // namespace vellumark
