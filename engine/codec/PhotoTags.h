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
    std::string artist;
    std::string copyright;
    std::string lensModel;
    // Numerator and denominator as stored; a zero denominator means unknown.
    uint32_t exposureNumerator = 0, exposureDenominator = 0; // seconds
    uint32_t fNumberNumerator = 0, fNumberDenominator = 0;
    uint32_t focalNumerator = 0, focalDenominator = 0; // millimetres
    uint32_t iso = 0; // 0 when not given
};

// The tags of the first APP1 EXIF block among the markers before the first
// scan. Bounded by the stream: a broken stream or block gives what was found.
PhotoTags ReadPhotoTags(const uint8_t* jpeg, size_t size);

} // namespace vellumark
