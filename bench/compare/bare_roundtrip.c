/* The reference of the whole-process comparison: the plain libjpeg-turbo round
 * trip (read the file, decode at full size, encode at the quality, write), one
 * file after another in one process, as a C program calling the library by
 * hand does it: malloc'd buffers that nothing fills first, the library's
 * memory destination, no C++ runtime.
 *
 *   bare_roundtrip [--quality Q] OUTFOLDER SOURCE...
 *
 * Each SOURCE is written to OUTFOLDER under its "_New" name, as the engine
 * names its outputs. A one-component source stays one component, as the
 * library's own tools keep it.
 */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

static unsigned char* ReadWhole(const char* path, unsigned long* size)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    fseek(f, 0, SEEK_END);
    const long length = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* bytes = length > 0 ? malloc((size_t)length) : NULL;
    if (bytes && fread(bytes, 1, (size_t)length, f) != (size_t)length) {
        free(bytes);
        bytes = NULL;
    }
    fclose(f);
    *size = (unsigned long)length;
    return bytes;
}

/* The target: OUTFOLDER/<base>_New<extension>. */
static char* TargetFor(const char* folder, const char* source)
{
    const char* base = strrchr(source, '/');
    base = base ? base + 1 : source;
    const char* dot = strrchr(base, '.');
    const size_t stem = dot ? (size_t)(dot - base) : strlen(base);
    const char* extension = dot ? dot : "";
    const size_t length = strlen(folder) + 1 + stem + 4 + strlen(extension) + 1;
    char* target = malloc(length);
    if (target)
        snprintf(target, length, "%s/%.*s_New%s", folder, (int)stem, base, extension);
    return target;
}

static int RoundTrip(const char* source, const char* target, int quality)
{
    unsigned long inSize = 0;
    unsigned char* in = ReadWhole(source, &inSize);
    if (!in)
        return 0;

    struct jpeg_error_mgr err;
    struct jpeg_decompress_struct d;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, in, inSize);
    jpeg_read_header(&d, TRUE);
    d.do_block_smoothing = TRUE;
    jpeg_start_decompress(&d);
    const JDIMENSION width = d.output_width;
    const JDIMENSION height = d.output_height;
    const int components = d.output_components;
    const J_COLOR_SPACE space = d.out_color_space;
    const size_t stride = (size_t)width * (size_t)components;
    unsigned char* pixels = malloc(stride * height);
    if (!pixels)
        return 0;
    while (d.output_scanline < height) {
        JSAMPROW row = pixels + (size_t)d.output_scanline * stride;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    free(in);

    struct jpeg_compress_struct c;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = NULL;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < height) {
        JSAMPROW row = pixels + (size_t)c.next_scanline * stride;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    free(pixels);

    FILE* f = fopen(target, "wb");
    const size_t written = f ? fwrite(out, 1, outSize, f) : 0;
    if (f && fclose(f) != 0)
        return 0;
    free(out);
    return written == outSize;
}

int main(int argc, char** argv)
{
    int quality = 90;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--quality") == 0) {
        quality = atoi(argv[2]);
        first = 3;
    }
    if (argc - first < 2 || quality < 1 || quality > 100) {
        fprintf(stderr, "usage: bare_roundtrip [--quality 1-100] OUTFOLDER SOURCE...\n");
        return 2;
    }
    const char* folder = argv[first];
    for (int i = first + 1; i < argc; ++i) {
        char* target = TargetFor(folder, argv[i]);
        if (!target || !RoundTrip(argv[i], target, quality)) {
            fprintf(stderr, "bare_roundtrip: %s failed\n", argv[i]);
            return 1;
        }
        free(target);
    }
    return 0;
}
