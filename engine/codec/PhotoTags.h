#pragma once
// What a photo's EXIF block says about when and with what it was taken, read
// from the JPEG file's bytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vellumark {

// Texts as stored, cut at their first NUL; empty when the photo has no such tag.
struct PhotoTags {
    std::string make;
    std::string model;
    // "YYYY:MM:DD HH:MM:SS" in a well-formed file; not checked here.
    std::string dateTimeOriginal;
};

// The tags of the first APP1 EXIF block among the markers before the first
// scan. Bounded by the stream: a broken stream or block gives what was found.
PhotoTags ReadPhotoTags(const uint8_t* jpeg, size_t size);

} // namespace vellumark
