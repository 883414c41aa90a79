#pragma once
// The EXIF block of a TIFF photo. A TIFF keeps its photo's information in the
// picture's own directory, among the tags that describe the pixels, so the
// block is made anew: the first directory's photo tags (description, camera,
// date, artist, copyright, orientation, resolution) and its EXIF and GPS
// directories, each value copied whole, in a small TIFF structure of the
// file's byte order behind the "Exif\0\0" signature, as a JPEG's APP1
// payload holds it. A maker note is left out: it counts its offsets from
// where it lay in the file, and nothing there follows it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumark {

// Empty when the file has no such tags, its first directory cannot be read,
// or the block would not fit one JPEG marker.
std::vector<uint8_t> ExifBlockOfTiff(const uint8_t* file, size_t size);

} // namespace vellumark
