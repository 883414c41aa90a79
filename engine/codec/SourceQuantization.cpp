/*
 * Copies the quantization tables and sampling factors out of a JPEG's header through libjpeg,
 * without decoding pixels. Read fills the result for an unturned picture, and Transpose adapts it
 * when the orientation swaps the sides. The result is set whole or not at all.
 */
#include "engine/codec/SourceQuantization.h"

#include "engine/codec/ExifOrientation.h"
#include "engine/codec/JpegErrorManager.h"

#include <new>
#include <utility>

namespace vellumark {

using namespace jpeg;

namespace {

void Read(const uint8_t* data, size_t size, std::optional<SourceQuantization>& out)
{
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    cinfo.err = InitErrors(err);
    DecompressGuard guard(cinfo);
    // A libjpeg error lands here by longjmp. The guard is built before this point, so the return
    // still runs its destructor.
    if (setjmp(err.jump)) {
        out.reset();
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE && cinfo.num_components == 1;
    const bool ycc = cinfo.jpeg_color_space == JCS_YCbCr && cinfo.num_components == 3;
    if (cinfo.data_precision != 8 || (!gray && !ycc))
        return;
    SourceQuantization q;
    q.components = cinfo.num_components;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        const int slot = comp.quant_tbl_no;
        const JQUANT_TBL* table = slot >= 0 && slot < 4 ? cinfo.quant_tbl_ptrs[slot] : nullptr;
        if (!table)
            return;
        q.sampling[static_cast<size_t>(c)] = {comp.h_samp_factor, comp.v_samp_factor, slot};
        q.present[static_cast<size_t>(slot)] = true;
        for (size_t i = 0; i < 64; ++i)
            q.tables[static_cast<size_t>(slot)][i] = table->quantval[i];
    }
    // Set last, so that a component without a table leaves the result empty.
    out = q;
}

void Transpose(SourceQuantization& q)
{
    for (auto& table : q.tables) {
        for (size_t r = 0; r < 8; ++r) {
            // Starting right of the diagonal swaps each pair once: entry 1 with 8, for instance. A
            // full loop would swap everything back.
            for (size_t c = r + 1; c < 8; ++c)
                std::swap(table[r * 8 + c], table[c * 8 + r]);
        }
    }
    // Sampling of 2x1 becomes 1x2, as the halved direction turns with the picture.
    for (auto& component : q.sampling)
        std::swap(component.h, component.v);
}

} // namespace

std::optional<SourceQuantization> ReadSourceQuantization(const uint8_t* data, size_t size, int orientation)
{
    if (size == 0)
        return std::nullopt;
    std::optional<SourceQuantization> q;
    try {
        Read(data, size, q);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (q && OrientationSwapsSides(orientation))
        Transpose(*q);
    return q;
}

} // namespace vellumark
