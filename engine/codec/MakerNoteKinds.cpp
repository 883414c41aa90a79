#include "engine/codec/MakerNoteKinds.h"

#include <cctype>

namespace vellumark {

namespace {

using Form = PreviewTag::Form;

// Signatures are compared with their NULs, so they are written as arrays.
constexpr std::string_view Sig(const char* text, size_t size) { return {text, size}; }

const MakerNoteKind kKinds[] = {
    // A TIFF of its own after "Nikon\0\2\x10\0\0" (its IFD where its header
    // says, 8 in every camera's); the preview IFD (0x0011).
    {"Nikon", Sig("Nikon\0\x02", 7), "", NoteBase::NoteTiff, 18, 10, {{Form::PreviewIfd, 0x0011}}},
    {"Nikon (old)", Sig("Nikon\0\x01", 7), "", NoteBase::Tiff, 8, std::nullopt, {}},
    // Olympus and its successors: the preview's offset and length, the
    // thumbnail itself, and the camera settings IFD (0x2020) with the
    // preview's offset and length at 0x0101 and 0x0102.
    {"Olympus", Sig("OLYMP\0", 6), "", NoteBase::Tiff, 8, std::nullopt,
        {{Form::Offset, 0x0088, 0x0089}, {Form::Value, 0x0081}, {Form::Value, 0x0100}, {Form::Offset, 0x1036, 0x1037},
            {Form::SettingsIfd, 0x2020, 0x0102}}},
    {"Epson", Sig("EPSON\0", 6), "", NoteBase::Tiff, 8, std::nullopt,
        {{Form::Offset, 0x0088, 0x0089}, {Form::Value, 0x0081}, {Form::Value, 0x0100}, {Form::Offset, 0x1036, 0x1037},
            {Form::SettingsIfd, 0x2020, 0x0102}}},
    {"Olympus (new)", Sig("OLYMPUS\0", 8), "", NoteBase::Note, 12, 8,
        {{Form::Offset, 0x0088, 0x0089}, {Form::Value, 0x0081}, {Form::Value, 0x0100}, {Form::Offset, 0x1036, 0x1037},
            {Form::SettingsIfd, 0x2020, 0x0102}}},
    {"OM System", Sig("OM SYSTEM\0\0\0", 12), "", NoteBase::Note, 16, 12,
        {{Form::Offset, 0x0088, 0x0089}, {Form::Value, 0x0081}, {Form::Value, 0x0100}, {Form::Offset, 0x1036, 0x1037},
            {Form::SettingsIfd, 0x2020, 0x0102}}},
    // Pentax: the preview's length (0x0003) and offset (0x0004).
    {"Pentax", Sig("AOC\0", 4), "", NoteBase::Tiff, 6, 4, {{Form::Offset, 0x0004, 0x0003}}},
    {"Pentax (new)", Sig("PENTAX \0", 8), "", NoteBase::Note, 10, 8, {{Form::Offset, 0x0004, 0x0003}}},
    // Casio's second kind: the preview by offset and length, and again as a value.
    {"Casio", Sig("QVC\0", 4), "", NoteBase::Tiff, 6, std::nullopt,
        {{Form::Offset, 0x0004, 0x0003}, {Form::Value, 0x2000}}},
    {"Casio", Sig("DCI\0", 4), "", NoteBase::Tiff, 6, std::nullopt,
        {{Form::Offset, 0x0004, 0x0003}, {Form::Value, 0x2000}}},
    // Sony: the HD preview (0x2001), and the small one of its phones.
    {"Sony", Sig("SONY DSC \0\0\0", 12), "", NoteBase::Tiff, 12, std::nullopt,
        {{Form::Value, 0x2001}, {Form::Offset, 0x0201, 0x0202}}},
    {"Sony", Sig("SONY CAM \0\0\0", 12), "", NoteBase::Tiff, 12, std::nullopt,
        {{Form::Value, 0x2001}, {Form::Offset, 0x0201, 0x0202}}},
    {"Sony", Sig("SONY MOBILE\0", 12), "", NoteBase::Tiff, 12, std::nullopt,
        {{Form::Value, 0x2001}, {Form::Offset, 0x0201, 0x0202}}},
    {"Panasonic", Sig("Panasonic\0\0\0", 12), "", NoteBase::Tiff, 12, std::nullopt, {}},
    // Fujifilm's offsets count from the note, always little-endian; its IFD
    // follows the header (at the offset its bytes 8 to 11 give, 12 in every camera's).
    {"Fujifilm", Sig("FUJIFILM\x0C\0\0\0", 12), "", NoteBase::Note, 12, std::nullopt, {}, false, true},
    // Without a signature: Canon's preview information (0x00b6, the offset
    // at element 5 and the length at 2), Minolta's thumbnail and preview.
    {"Canon", "", "Canon", NoteBase::Tiff, 0, std::nullopt, {{Form::Array, 0x00b6, 0, 5, 2}}, true},
    {"Minolta", "", "Minolta", NoteBase::Tiff, 0, std::nullopt,
        {{Form::Value, 0x0081}, {Form::Offset, 0x0088, 0x0089}}},
    {"Minolta", "", "Konica Minolta", NoteBase::Tiff, 0, std::nullopt,
        {{Form::Value, 0x0081}, {Form::Offset, 0x0088, 0x0089}}},
};

bool BeginsWithoutCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

} // namespace

const MakerNoteKind* KindOfMakerNote(const uint8_t* note, size_t size, std::string_view make)
{
    const std::string_view bytes(reinterpret_cast<const char*>(note), size);
    for (const MakerNoteKind& kind : kKinds) {
        if (!kind.signature.empty() ? bytes.substr(0, kind.signature.size()) == kind.signature
                                    : BeginsWithoutCase(make, kind.make))
            return &kind;
    }
    return nullptr;
}

} // namespace vellumark
