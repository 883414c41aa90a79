#pragma once
// Which kind of picture file a photo is, told by its first bytes alone: a
// name's extension says what the file was meant to be, its bytes what it is.

#include <cstddef>
#include <cstdint>

namespace vellumark {

enum class PhotoFormat { Jpeg, Png, Tiff, Webp, Heif, Unknown };

// Jpeg for a stream that begins with FF D8; Unknown for one that begins like
// none of the formats (an empty one included).
PhotoFormat PhotoFormatOf(const uint8_t* data, size_t size);

// "JPEG", "PNG", "TIFF", "WebP", "HEIF"; "unknown" for Unknown.
const char* PhotoFormatName(PhotoFormat format);

} // namespace vellumark
