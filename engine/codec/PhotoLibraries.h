/*
 * Declares one table of function pointers for each photo format whose library is opened at run
 * time. The function names stand once, in lists that take a macro X; expanding a list with
 * VELLUMARK_LIBRARY_FUNCTION turns each name into a null pointer member of the same name and of
 * the type the library's header gives it. A reader gets its table from TiffLibrary, WebpLibrary or
 * HeifLibrary and calls through the members, so it needs no link-time reference to the library.
 * The sonames at the end belong with these types and have to change together with the headers.
 */
#pragma once
// libtiff, libwebp and libheif, loaded at the first photo of their format
// rather than at every start: a run of JPEGs never needs them, and mapping
// them was a fixed part of every start of the programs. Each table holds
// the functions its reader calls, typed by the library's own header.

#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/demux.h>

namespace vellumark::photolibs {

// A function added here becomes a member of Tiff at once, and the same list can be expanded with
// another macro to do something else for each name. The open options carry the error and warning
// handlers and the allocation cap for a single file, so nothing global in libtiff has to be set.
#define VELLUMARK_TIFF_FUNCTIONS(X)                                                                                    \
    X(TIFFClientOpenExt)                                                                                               \
    X(TIFFClose)                                                                                                       \
    X(TIFFGetField)                                                                                                    \
    X(TIFFGetFieldDefaulted)                                                                                           \
    X(TIFFOpenOptionsAlloc)                                                                                            \
    X(TIFFOpenOptionsFree)                                                                                             \
    X(TIFFOpenOptionsSetErrorHandlerExtR)                                                                              \
    X(TIFFOpenOptionsSetWarningHandlerExtR)                                                                            \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc)                                                                             \
    X(TIFFRGBAImageOK)                                                                                                 \
    X(TIFFRGBAImageBegin)                                                                                              \
    X(TIFFRGBAImageGet)                                                                                                \
    X(TIFFRGBAImageEnd)

// WebPGetFeatures and WebPDemux are inline in the headers, over these.
#define VELLUMARK_WEBP_FUNCTIONS(X)                                                                                    \
    X(WebPGetFeaturesInternal)                                                                                         \
    X(WebPDecodeRGBInto)                                                                                               \
    X(WebPDecodeRGBAInto)

// These live in a shared library of their own, libwebpdemux, hence a list apart from the
// decoder's. The release functions belong to the getters: a chunk or frame iterator has to be
// released before WebPDemuxDelete destroys the demuxer it came from.
#define VELLUMARK_WEBPDEMUX_FUNCTIONS(X)                                                                               \
    X(WebPDemuxInternal)                                                                                               \
    X(WebPDemuxDelete)                                                                                                 \
    X(WebPDemuxGetChunk)                                                                                               \
    X(WebPDemuxReleaseChunkIterator)                                                                                   \
    X(WebPDemuxGetFrame)                                                                                               \
    X(WebPDemuxReleaseIterator)

// The context reads the file's bytes in place, without a copy, so the caller's buffer has to
// outlive the context. What is allocated or got here (context, image handle, decoding options,
// decoded image) has its matching free or release function in the list, to be called through the
// same table. The ispe width and height are those stored in the file, before rotation, mirroring
// or cropping.
#define VELLUMARK_HEIF_FUNCTIONS(X)                                                                                    \
    X(heif_context_alloc)                                                                                              \
    X(heif_context_free)                                                                                               \
    X(heif_context_read_from_memory_without_copy)                                                                      \
    X(heif_context_set_maximum_image_size_limit)                                                                       \
    X(heif_context_get_primary_image_handle)                                                                           \
    X(heif_image_handle_release)                                                                                       \
    X(heif_image_handle_get_ispe_width)                                                                                \
    X(heif_image_handle_get_ispe_height)                                                                               \
    X(heif_image_handle_has_alpha_channel)                                                                             \
    X(heif_image_handle_get_color_profile_type)                                                                        \
    X(heif_image_handle_get_raw_color_profile_size)                                                                    \
    X(heif_image_handle_get_raw_color_profile)                                                                         \
    X(heif_image_handle_get_list_of_metadata_block_IDs)                                                                \
    X(heif_image_handle_get_metadata_content_type)                                                                     \
    X(heif_image_handle_get_metadata_size)                                                                             \
    X(heif_image_handle_get_metadata)                                                                                  \
    X(heif_decoding_options_alloc)                                                                                     \
    X(heif_decoding_options_free)                                                                                      \
    X(heif_decode_image)                                                                                               \
    X(heif_image_release)                                                                                              \
    X(heif_image_get_plane_readonly)                                                                                   \
    X(heif_image_get_primary_width)                                                                                    \
    X(heif_image_get_primary_height)                                                                                   \
    X(heif_image_get_bits_per_pixel_range)

// For TIFFClose this gives: decltype(&::TIFFClose) TIFFClose = nullptr; The :: picks the library's
// global function, not the member of the same name being declared. decltype does not evaluate its
// operand, so the program can be linked without the library. The macro brings its own semicolon,
// which is why the lists have no separators.
#define VELLUMARK_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;

struct Tiff {
    // A name the included header does not declare fails to compile here, so headers too old for a
    // listed function show at build time.
    VELLUMARK_TIFF_FUNCTIONS(VELLUMARK_LIBRARY_FUNCTION)
};

// One table over two shared libraries. The headers' inline WebPGetFeatures and WebPDemux call the
// library's functions directly, which would bring back a link-time reference; a caller has to use
// the Internal members instead and pass the header's ABI version constant itself.
struct Webp {
    VELLUMARK_WEBP_FUNCTIONS(VELLUMARK_LIBRARY_FUNCTION)
    VELLUMARK_WEBPDEMUX_FUNCTIONS(VELLUMARK_LIBRARY_FUNCTION)
};

struct Heif {
    VELLUMARK_HEIF_FUNCTIONS(VELLUMARK_LIBRARY_FUNCTION)
};

#undef VELLUMARK_LIBRARY_FUNCTION

// Each loads its libraries at the first call; they stay for the rest of the
// process. Throws EPhotoFile of the format, naming the library, when one
// cannot be loaded or lacks a function.
const Tiff& TiffLibrary();
const Webp& WebpLibrary();
const Heif& HeifLibrary();

// The sonames loaded, of the versions the program was built against.
inline constexpr const char* kTiffSoname = "libtiff.so.6";
// The number after .so stands for the binary interface. Looking a function up by name checks no
// types, so a library with another number could be called with the wrong arguments without any
// message.
inline constexpr const char* kWebpSoname = "libwebp.so.7";
// The demuxer counts its interface versions apart from libwebp, so the two numbers need not agree.
inline constexpr const char* kWebpDemuxSoname = "libwebpdemux.so.2";
inline constexpr const char* kHeifSoname = "libheif.so.1";

} // namespace vellumark::photolibs
