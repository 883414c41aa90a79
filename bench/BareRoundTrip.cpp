#include "bench/BareRoundTrip.h"

#include "base/SafeFileWriter.h"
#include "tests/support/BareJpeg.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace vellumark::bench {

namespace {

// One read of the whole file, as the codec does.
std::vector<uint8_t> ReadWhole(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw std::runtime_error("cannot open " + path);
    std::fseek(f, 0, SEEK_END);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (n != bytes.size())
        throw std::runtime_error("short read " + path);
    return bytes;
}

} // namespace

void BareRoundTrip(const std::string& source, const std::string& target, int quality, OutputWrite write)
{
    const std::vector<uint8_t> in = ReadWhole(source);
    std::vector<uint8_t> pixels;
    JDIMENSION width = 0, height = 0;
    barejpeg::Decompress(in, "decode failed", [&](jpeg_decompress_struct& cinfo) {
        jpeg_read_header(&cinfo, TRUE);
        cinfo.do_block_smoothing = TRUE;
        jpeg_start_decompress(&cinfo);
        width = cinfo.output_width;
        height = cinfo.output_height;
        pixels.resize(static_cast<size_t>(width) * height * 3);
        while (cinfo.output_scanline < height) {
            JSAMPROW row = pixels.data() + static_cast<size_t>(cinfo.output_scanline) * width * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    });
    const barejpeg::CompressedStream out = barejpeg::Compress("encode failed", [&](jpeg_compress_struct& cinfo) {
        cinfo.image_width = width;
        cinfo.image_height = height;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < height) {
            JSAMPROW row = pixels.data() + static_cast<size_t>(cinfo.next_scanline) * width * 3;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
    });
    if (write == OutputWrite::Safe) {
        WriteFileSafely(target, out.Data(), out.Size());
        return;
    }
    FILE* f = std::fopen(target.c_str(), "wb");
    const size_t written = f ? std::fwrite(out.Data(), 1, out.Size(), f) : 0;
    if (f)
        std::fclose(f);
    if (written != out.Size())
        throw std::runtime_error("write failed");
}

} // namespace vellumark::bench
