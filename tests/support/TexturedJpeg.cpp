/*
 * Compresses a synthetic picture in memory, one row at a time, so each sample depends only on its
 * position, its channel and the source's settings. The settings go in after jpeg_set_defaults,
 * which would overwrite them, and before jpeg_start_compress, which fixes them; the extra markers
 * have to follow that start and precede the first row.
 */
#include "tests/support/TexturedJpeg.h"

#include "tests/support/BareJpeg.h"

namespace vellumark::barejpeg {

std::vector<uint8_t> MakeTexturedJpeg(
    const TexturedSource& s, const std::vector<std::pair<int, std::vector<uint8_t>>>& markers)
{
    return Compress("fixture", [&](jpeg_compress_struct& c) {
        const bool gray = s.h == 0;
        c.image_width = static_cast<JDIMENSION>(s.width);
        c.image_height = static_cast<JDIMENSION>(s.height);
        c.input_components = gray ? 1 : 3;
        c.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, s.quality, TRUE);
        if (!gray) {
            // Only the first component's factors change; the two chroma components keep the
            // default 1x1, so h=2, v=1 gives 4:2:2.
            c.comp_info[0].h_samp_factor = s.h;
            c.comp_info[0].v_samp_factor = s.v;
        }
        c.restart_interval = static_cast<unsigned>(s.restartInterval);
        c.optimize_coding = s.optimized ? TRUE : FALSE;
        if (s.progressive)
            jpeg_simple_progression(&c);
        jpeg_start_compress(&c, TRUE);
        for (const auto& [code, payload] : markers)
            jpeg_write_marker(&c, code, payload.data(), static_cast<unsigned>(payload.size()));
        std::vector<uint8_t> row(static_cast<size_t>(s.width) * static_cast<size_t>(c.input_components));
        while (c.next_scanline < c.image_height) {
            const int y = static_cast<int>(c.next_scanline);
            for (int x = 0; x < s.width; ++x) {
                for (int k = 0; k < c.input_components; ++k) {
                    // The unsigned product wraps at 32 bits and its top five bits give 0 to 31:
                    // x=1, y=0, k=0 gives 10, so that sample is 3 + 10 = 13. With the gradient
                    // below 200, the sum peaks at 230 and fits a byte.
                    const int texture = ((x * 7 + y * 13 + k * 5) * 2654435761u >> 27) & 31;
                    row[static_cast<size_t>(x * c.input_components + k)] =
                        static_cast<uint8_t>((x * 3 + y * 2 + k * 60) % 200 + texture);
                }
            }
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&c, rows, 1);
        }
        jpeg_finish_compress(&c);
    }).Bytes();
}

} // namespace vellumark::barejpeg
