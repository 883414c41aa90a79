#pragma once
// The XMP packet that an output takes over from its source, made to agree
// with the output as its EXIF block is (see ExifEditing.h): the picture is
// upright, and without the location nothing may still tell where it was taken.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumark {

// app1 is an APP1 payload that begins with "http://ns.adobe.com/xap/1.0/\0".
// Every tiff:Orientation property says 1; with dropLocation every exif:GPS…
// property, as an attribute or as an element, is cut out. Empty when the
// block is not XMP, or when a GPS property cannot be cut out cleanly: then
// the packet is left out rather than kept with the location in it.
std::vector<uint8_t> XmpForOutput(const uint8_t* app1, size_t length, bool dropLocation);

} // namespace vellumark
