#include "engine/DecodeFootprint.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

namespace vellumark {

namespace {

struct HeaderErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

[[noreturn]] void GiveUp(j_common_ptr cinfo) { longjmp(reinterpret_cast<HeaderErrors*>(cinfo->err)->jump, 1); }
void Silent(j_common_ptr, int) {}

// Only C structs live in this frame, so the longjmp skips no destructor.
bool ReadHeader(const std::vector<uint8_t>& stream, uint64_t& pixels, uint64_t& coefficients)
{
    jpeg_decompress_struct cinfo {};
    HeaderErrors err {};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = GiveUp;
    err.pub.emit_message = Silent;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&cinfo, TRUE);
    pixels = static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height;
    coefficients = 0;
    if (cinfo.progressive_mode) {
        for (int c = 0; c < cinfo.num_components; ++c) {
            const jpeg_component_info& comp = cinfo.comp_info[c];
            coefficients += static_cast<uint64_t>(comp.width_in_blocks) * comp.height_in_blocks * DCTSIZE2;
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

std::optional<uint64_t> DecodeFootprint(const std::vector<uint8_t>& stream)
{
    uint64_t pixels = 0;
    uint64_t coefficients = 0;
    if (stream.empty() || !ReadHeader(stream, pixels, coefficients))
        return std::nullopt;
    return stream.size() + pixels * 3 + coefficients * sizeof(JCOEF);
}

} // namespace vellumark
