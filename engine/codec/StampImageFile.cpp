/*
 * Loads a stamp image from a PNG or SVG file into premultiplied RGBA pixels, and reports each
 * problem it finds as EStampImage with the path. ReadStampImage gives a PNG's pixels at once, but
 * for an SVG just its size; DrawSvg then renders the pixels at the size the caller wants. The SVG
 * path runs through a table of librsvg, cairo and GLib functions shared by the whole process and
 * filled once. Both paths go through the same size limits before the pixel buffer is allocated.
 */
#include "engine/codec/StampImageFile.h"

#include "base/SharedLibrary.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace vellumark {

namespace {

// Does not return, so the callers have no fallback after it; whatever they hold by raw pointer has
// to be released before the call.
[[noreturn]] void Fail(const std::string& path, const std::string& reason)
{
    throw EStampImage("The stamp image \"" + path + "\" " + reason);
}

void CheckSize(const std::string& path, int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        Fail(path, "has no pixels.");
    // The sides are tested first, so the product is computed just for sides within the limit.
    if (width > kLargestStampImageSide || height > kLargestStampImageSide || width * height > kLargestStampImagePixels)
        Fail(path, "is too large (" + std::to_string(width) + " x " + std::to_string(height) + " pixels).");
}

void CheckReadable(const std::string& path)
{
    // Opened for the system's reason alone, such as a missing file, and closed again on return.
    // The libraries open the path anew themselves.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        Fail(path, std::string("cannot be opened: ") + std::strerror(errno) + ".");
}

RgbaPicture ReadPng(const std::string& path)
{
    png_image image;
    // libpng's simplified reader requires a zeroed structure with the version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        Fail(path, std::string("is no readable PNG file: ") + image.message + ".");
    const auto freeImage = [&] { png_image_free(&image); };
    if (image.width > kLargestStampImageSide || image.height > kLargestStampImageSide ||
        int64_t {image.width} * image.height > kLargestStampImagePixels) {
        // CheckSize throws for the limits tested above, so libpng's state has to be freed first.
        freeImage();
        CheckSize(path, image.width, image.height);
    }
    // Has libpng convert palette, gray and 16-bit files to four 8-bit samples a pixel.
    // PNG_IMAGE_SIZE below depends on this format, so it is set first.
    image.format = PNG_FORMAT_RGBA;
    RgbaPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    // A stride of 0 means rows without padding, which is how the premultiplying loop and the
    // picture's users step through them. No background is needed, as the alpha is kept.
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        const std::string message = image.message;
        freeImage();
        Fail(path, "is damaged: " + message + ".");
    }
    // The blending works on premultiplied colours.
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        // Adding 127 rounds to the nearest: 201 at alpha 128 gives (25728 + 127) / 255 = 101.
        // Alpha 255 leaves a colour as it is, alpha 0 makes it 0.
        const unsigned alpha = picture.pixels[i + 3];
        for (size_t c = 0; c < 3; ++c)
            picture.pixels[i + c] = static_cast<uint8_t>((picture.pixels[i + c] * alpha + 127) / 255);
    }
    return picture;
}

// librsvg and cairo, loaded at the first SVG: most runs stamp none, and the
// program starts without their dozens of libraries.
struct SvgLibrary {
    decltype(&rsvg_handle_new_from_file) newFromFile = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSize = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&cairo_image_surface_create) surfaceCreate = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;
    decltype(&cairo_surface_flush) surfaceFlush = nullptr;
    decltype(&cairo_image_surface_get_data) surfaceData = nullptr;
    decltype(&cairo_image_surface_get_stride) surfaceStride = nullptr;
    decltype(&cairo_surface_destroy) surfaceDestroy = nullptr;
    bool loaded = false;
};

const SvgLibrary& Svg(const std::string& path)
{
    static SvgLibrary svg;
    static std::once_flag once;
    // Threads that come at the same time wait for the first to finish. A failed load is not tried
    // again: loaded stays false, and each later SVG ends in the Fail below.
    std::call_once(once, [] {
        // Kept for the rest of the process, which may draw more.
        std::string why;
        void* rsvg = OpenSharedLibrary("librsvg-2.so.2", why);
        void* cairo = OpenSharedLibrary("libcairo.so.2", why);
        void* gobject = OpenSharedLibrary("libgobject-2.0.so.0", why);
        void* glib = OpenSharedLibrary("libglib-2.0.so.0", why);
        if (!rsvg || !cairo || !gobject || !glib)
            return;
        // True when every function was found, so a table handed out has no null pointer in it.
        svg.loaded = FindFunction(rsvg, "rsvg_handle_new_from_file", svg.newFromFile) &&
            FindFunction(rsvg, "rsvg_handle_get_intrinsic_size_in_pixels", svg.intrinsicSize) &&
            FindFunction(rsvg, "rsvg_handle_render_document", svg.renderDocument) &&
            FindFunction(gobject, "g_object_unref", svg.unref) && FindFunction(glib, "g_error_free", svg.errorFree) &&
            FindFunction(cairo, "cairo_image_surface_create", svg.surfaceCreate) &&
            FindFunction(cairo, "cairo_create", svg.create) && FindFunction(cairo, "cairo_destroy", svg.destroy) &&
            FindFunction(cairo, "cairo_surface_flush", svg.surfaceFlush) &&
            FindFunction(cairo, "cairo_image_surface_get_data", svg.surfaceData) &&
            FindFunction(cairo, "cairo_image_surface_get_stride", svg.surfaceStride) &&
            FindFunction(cairo, "cairo_surface_destroy", svg.surfaceDestroy);
    });
    if (!svg.loaded)
        Fail(path, "cannot be drawn: librsvg, which draws SVG files, is not installed.");
    return svg;
}

// Owns one librsvg handle for a scope. When the constructor throws, the destructor does not run,
// so the error is freed by hand there and a null handle is not passed to unref. Copying is barred
// because two owners would release the same handle twice.
struct SvgHandle {
    explicit SvgHandle(const std::string& path) : svg(Svg(path))
    {
        GError* error = nullptr;
        handle = svg.newFromFile(path.c_str(), &error);
        if (!handle) {
            // Copied before the error, which owns the text, is freed.
            const std::string message = error ? error->message : "unknown error";
            if (error)
                svg.errorFree(error);
            Fail(path, "is no readable SVG file: " + message + ".");
        }
    }
    ~SvgHandle() { svg.unref(handle); }
    SvgHandle(const SvgHandle&) = delete;
    SvgHandle& operator=(const SvgHandle&) = delete;
    const SvgLibrary& svg;
    RsvgHandle* handle = nullptr;
};

} // namespace

// Goes by the last four characters, ASCII letters folded to lower case: "Logo.SVG" counts,
// "logo.svgz" does not.
bool IsSvgName(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".svg";
}

RgbaPicture ReadStampImage(const std::string& path)
{
    CheckReadable(path);
    if (!IsSvgName(path))
        return ReadPng(path);
    const SvgHandle svg(path);
    double width = 0, height = 0;
    // An SVG without a size of its own in pixels is drawn square.
    if (!svg.svg.intrinsicSize(svg.handle, &width, &height)) {
        width = 256;
        height = 256;
    }
    RgbaPicture size;
    // The cap keeps the rounded value within an int. A side below half a pixel rounds to 0 and is
    // refused by CheckSize.
    size.width = static_cast<int>(std::lround(std::min(width, 1e9)));
    size.height = static_cast<int>(std::lround(std::min(height, 1e9)));
    CheckSize(path, size.width, size.height);
    // The pixels stay empty here; the caller has to call DrawSvg for them.
    return size;
}

RgbaPicture DrawSvg(const std::string& path, int width, int height)
{
    CheckSize(path, width, height);
    const SvgHandle svg(path);
    const SvgLibrary& lib = svg.svg;
    cairo_surface_t* surface = lib.surfaceCreate(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = lib.create(surface);
    // The document is scaled to fit this rectangle with its proportions kept; what it leaves
    // uncovered stays transparent, as a new surface is.
    const RsvgRectangle viewport {0, 0, static_cast<double>(width), static_cast<double>(height)};
    GError* error = nullptr;
    const bool drawn = lib.renderDocument(svg.handle, cr, &viewport, &error);
    lib.destroy(cr);
    // Cairo requires a flush before the surface's memory is read directly.
    lib.surfaceFlush(surface);
    RgbaPicture picture;
    if (drawn) {
        picture.width = width;
        picture.height = height;
        picture.pixels.resize(static_cast<size_t>(width) * height * 4);
        const unsigned char* data = lib.surfaceData(surface);
        // Cairo chooses the row length in bytes, which may exceed width * 4, so input rows are
        // stepped by stride and output rows by width.
        const int stride = lib.surfaceStride(surface);
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            uint8_t* out = picture.pixels.data() + static_cast<size_t>(y) * width * 4;
            // Cairo keeps premultiplied ARGB in a native 32-bit word.
            for (int x = 0; x < width; ++x, out += 4) {
                // Shifting the word works in either byte order: 0x80402010 gives red 0x40, green
                // 0x20, blue 0x10 and alpha 0x80.
                out[0] = static_cast<uint8_t>(in[x] >> 16);
                out[1] = static_cast<uint8_t>(in[x] >> 8);
                out[2] = static_cast<uint8_t>(in[x]);
                out[3] = static_cast<uint8_t>(in[x] >> 24);
            }
        }
    }
    // Released before the Fail below can throw, and after the pixels have been copied out.
    lib.surfaceDestroy(surface);
    if (!drawn) {
        const std::string message = error ? error->message : "unknown error";
        if (error)
            lib.errorFree(error);
        Fail(path, "cannot be drawn: " + message + ".");
    }
    return picture;
}

} // namespace vellumark
