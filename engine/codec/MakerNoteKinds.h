#pragma once
// The kinds of maker note whose layout is known well enough to take their
// preview pictures out: where each keeps its IFD, what its offsets count
// from, its byte order, and the tags that hold or point to a picture.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vellumark {

// A tag of a maker note's IFD that holds or points to a picture of the photo.
struct PreviewTag {
    enum class Form {
        None,
        // `tag` holds the picture's offset and `lengthTag` its length.
        Offset,
        // The entry's value is the picture.
        Value,
        // A LONG array: the offset is element `offsetIndex`, the length `lengthIndex`.
        Array,
        // An IFD of the preview alone, its offset and length under 0x0201 and 0x0202.
        PreviewIfd,
        // An IFD of settings among which `lengthTag`'s neighbours: the offset
        // under lengthTag - 1 and the length under lengthTag, and a validity
        // flag under lengthTag - 2.
        SettingsIfd,
    };
    Form form = Form::None;
    uint16_t tag = 0;
    uint16_t lengthTag = 0;
    uint8_t offsetIndex = 0;
    uint8_t lengthIndex = 0;
};

enum class NoteBase {
    Tiff, // offsets count from the EXIF block's TIFF header
    Note, // from the maker note's first byte
    NoteTiff, // from a TIFF header of the note's own, at its byte 10
};

struct MakerNoteKind {
    std::string_view name;
    // What the note begins with; empty when only the camera's make tells it.
    std::string_view signature;
    // The make (IFD0's Make) that the kind needs, as a prefix, compared without case.
    std::string_view make;
    NoteBase base = NoteBase::Tiff;
    // The IFD's offset from the note's first byte.
    size_t ifdAt = 0;
    // Where the note spells its byte order ("II" or "MM"); none: the EXIF
    // block's, or little-endian whatever the block's when alwaysLittle.
    std::optional<size_t> orderAt;
    PreviewTag previews[5];
    // Canon's notes hold an offset from the file's start, and one into a
    // trailer of the file (see MakerNoteEditing.cpp).
    bool fileOffsets = false;
    bool alwaysLittle = false;
};

// The kind of the note that begins at `note`; none when it is of no known kind.
const MakerNoteKind* KindOfMakerNote(const uint8_t* note, size_t size, std::string_view make);

} // namespace vellumark
