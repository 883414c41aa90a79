#pragma once
// What the XMP properties an output takes over mean to the editor, known by
// their namespace URI and local name (never by the prefix a packet happens to
// bind): where the photo was taken, a picture of the photo, the orientation.

#include <string_view>

namespace vellumark {

enum class XmpPropertyKind {
    Other,
    // The position or the place names (GPS, city, country, location shown…).
    Location,
    // A picture of the photo, or a pointer to one that an output cannot carry:
    // thumbnails, Google's image and depth data, extended XMP, motion photos.
    Picture,
    // tiff:Orientation, which must say 1 once the picture stands upright.
    Orientation,
};

XmpPropertyKind KindOfXmpProperty(std::string_view namespaceUri, std::string_view localName);

// A value that is a picture written in base64: a JPEG or a PNG stream.
bool IsBase64Picture(std::string_view value);

} // namespace vellumark
