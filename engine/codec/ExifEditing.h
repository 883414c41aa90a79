#pragma once
// The EXIF block that an output takes over from its source. The output's
// pixels are already upright and stamped, so what would contradict them goes:
// the Orientation becomes 1, and the pictures of the unstamped photo (the
// thumbnail, the maker note's previews) are removed. With dropLocation the
// GPS data goes too.

#include "engine/codec/MakerNoteEditing.h"
#include "engine/codec/PhotoCredits.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumark {

// True when the payload is EXIF and its IFD0 can be read whole, as editing needs.
bool ExifCanBeEdited(const uint8_t* app1, size_t length);

// app1 is an APP1 payload that begins with "Exif\0\0". The result keeps every
// other byte where it was, since maker notes hold offsets of their own that
// moving them would break: IFD0 loses its link to IFD1 (and, with
// dropLocation, its GPS entry, and its copies of other blocks: XMP, IPTC,
// Photoshop's resources), every byte no kept IFD or value uses is cleared,
// and the block ends after the last byte still in use.
//
// The maker note goes through EditMakerNote (MakerNoteEditing.h): kept
// without its previews, or left out with its entry. Whatever the edit, a
// block that would still hold a JPEG stream loses its maker note, and
// failing that is left out. Empty too when the block is not EXIF or its
// IFD0 cannot be read whole.
//
// The credits go into IFD0 as Artist and Copyright (ASCII entries holding
// the UTF-8 text, as most writers and readers treat them; the tag type
// knows no other encoding). IFD0 then moves to the block's end, so that it
// has room for them while every other byte stays where it was.
std::vector<uint8_t> ExifForOutput(const uint8_t* app1, size_t length, bool dropLocation,
    const ExifPlacement& placement = {}, const PhotoCredits& credits = {});

// The block with its IFD0 moved to its end and given an Orientation entry of
// that value, for a block with no place for one; empty when the block's IFD0
// cannot be read whole.
std::vector<uint8_t> ExifWithOrientation(const std::vector<uint8_t>& app1, int orientation);

// An EXIF block that holds only the credits' Artist and Copyright in IFD0;
// empty when both texts are.
std::vector<uint8_t> CreditsOnlyExif(const PhotoCredits& credits);

// For an output of another size than its source: the picture's width and
// height where the block states them (IFD0's ImageWidth and ImageLength, the
// Exif IFD's PixelXDimension and PixelYDimension), each written in its own
// entry; a SHORT too small for the new value becomes a LONG. Nothing else
// moves; a block that is not EXIF stays as it is.
void SetExifPictureSize(std::vector<uint8_t>& app1, uint32_t width, uint32_t height);

} // namespace vellumark
