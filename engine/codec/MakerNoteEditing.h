#pragma once
// What becomes of an EXIF block's maker note, the camera maker's own data,
// when the block goes on to an output (see ExifEditing.h). Notes of the
// kinds in MakerNoteKinds.h lose their preview pictures and every entry that
// points to one; a note that may still show the photo, where the location
// goes, or whose picture was turned, is left out whole.

#include "engine/codec/TiffReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumark {

// Where the EXIF payload lies in the source file and will lie in the output,
// for the offsets some notes count from the file's start; 0 when unknown.
struct ExifPlacement {
    size_t sourceAt = 0;
    size_t outputAt = 0;
};

struct MakerNoteEdit {
    bool keep = false;
    // Ranges of the TIFF (offset, bytes) that hold the note's pictures or
    // what only they used: cleared, inside the note or out of it.
    std::vector<std::pair<size_t, size_t>> cut;
    // Ranges outside the note that its kept entries' values take: kept with it.
    std::vector<std::pair<size_t, size_t>> outside;
    // Bytes written over the TIFF's at an offset: the note's IFDs without
    // the entries that went, offsets made to point where they now must.
    std::vector<std::pair<size_t, std::vector<uint8_t>>> patches;
};

struct MakerNoteContext {
    std::string_view make;
    bool dropLocation = false;
    // The picture was turned upright: the note's own hints and positions
    // (rotation, focus points, faces) describe it as it was.
    bool turned = false;
    ExifPlacement placement;
};

// The note is the value of the Exif IFD's MakerNote entry, `size` bytes at
// the TIFF offset `at`, inside the block. A note of unknown kind is kept as
// it is (its bytes are then checked for a picture by the caller).
MakerNoteEdit EditMakerNote(const TiffReader& tiff, size_t at, size_t size, const MakerNoteContext& context);

} // namespace vellumark
