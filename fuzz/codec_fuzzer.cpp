// Arbitrary bytes as a JPEG file: load, decode, read every pixel, stamp,
// encode. Any failure must be one of the engine's exceptions.

#include "engine/Errors.h"
#include "engine/JpegImage.h"
#include "engine/TextDrawing.h"

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The file the codec reads: an anonymous memory file, so no disk is touched.
int MemoryFile()
{
    static int fd = memfd_create("vellumark-fuzz", 0);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = MemoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    static vellumark::TextRenderer renderer;
    vellumark::TJPEGImage jpeg;
    try {
        jpeg.LoadJpegFile(path);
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
        jpeg.ReplaceImage(picture);
        jpeg.EncodeJpeg();
        if (jpeg.Stream().empty())
            __builtin_trap();
    } catch (const vellumark::Exception&) {
    }
    return 0;
}
