#pragma once
// Metadata blocks for the codec's tests, made byte by byte: a colour profile,
// an EXIF block laid out as cameras write it, an XMP packet and Photoshop's
// IPTC block; and readers of what a stream carries.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vellumark::test {

// A profile of `size` bytes (128 at least) whose header names the colour
// space ("RGB ", "GRAY", "CMYK"); the rest is a pattern.
std::vector<uint8_t> MakeIccProfile(const char* colorSpace, size_t size = 3144);

// Where a maker note and the bytes after the block's last structure land,
// as offsets into the TIFF, for notes that point at either.
struct NotePlace {
    size_t noteAt = 0;
    size_t trailerAt = 0;
};

struct ExifFixture {
    bool bigEndian = false;
    int orientation = 6; // 0: no Orientation entry
    bool gps = true;
    bool thumbnail = true;
    // IFD1 and its thumbnail before the Exif IFD instead of at the end.
    bool thumbnailFirst = false;
    // IFD0's Make.
    std::string make = "Vellumark Test Camera";
    // The maker note, made for where it lands (the same size wherever that
    // is); none: a small note that points into itself, as Canon's do.
    std::function<std::vector<uint8_t>(const NotePlace&)> makerNote;
    // Bytes after everything else, which a maker note may point into.
    std::vector<uint8_t> trailer;
    // Extra IFD0 entries: {tag, type, count, value} with the value as stored.
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, std::vector<uint8_t>>> ifd0Extra;
};

// The APP1 payload and where its parts lie, as offsets into the TIFF (the
// payload without its six-byte "Exif\0\0").
struct ExifBlock {
    std::vector<uint8_t> app1;
    std::vector<uint8_t> thumbnail; // a whole JPEG
    size_t ifd0 = 0;
    size_t exifIfd = 0;
    size_t gpsIfd = 0;
    size_t ifd1 = 0;
    size_t thumbnailAt = 0;
    // Out-of-line values and their offsets: Make, DateTimeOriginal, the maker
    // note (which holds an offset of its own, as Canon's do) and the latitude.
    std::vector<std::pair<size_t, std::vector<uint8_t>>> values;
    size_t latitudeAt = 0;
    std::vector<uint8_t> latitude;
    NotePlace note;
    size_t noteSize = 0;
};
ExifBlock MakeExif(const ExifFixture& fixture);

// An IFD as a maker note holds it: the entries, then the values that do not
// fit in them, in the byte order given. `at` is the IFD's offset as the
// note's offsets count; an entry's value is written as stored (four bytes
// at most go in the entry, longer ones after the IFD).
struct IfdEntryFixture {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> value;
};
std::vector<uint8_t> MakeIfd(bool bigEndian, size_t at, const std::vector<IfdEntryFixture>& entries);
// An APP1 payload that states its picture's size in IFD0 (ImageWidth as a
// SHORT, ImageLength as a LONG) and in its Exif IFD (PixelXDimension as a
// SHORT, PixelYDimension as a LONG), with the Orientation between them.
std::vector<uint8_t> MakeSizedExif(bool bigEndian, uint16_t width, uint16_t height, uint16_t orientation = 1);
// Numbers in a byte order.
std::vector<uint8_t> Bytes16(bool bigEndian, uint16_t value);
std::vector<uint8_t> Bytes32(bool bigEndian, uint32_t value);
// A small JPEG whose pixels come from the seed: each seed gives other bytes.
std::vector<uint8_t> PreviewJpeg(int seed);

// "http://ns.adobe.com/xap/1.0/\0" and an XMP packet around the description's
// attributes and body.
std::vector<uint8_t> MakeXmp(const std::string& attributes, const std::string& body = "");

// One Photoshop image resource ("8BIM", its id, an empty name, its data,
// padded to even sizes), and the APP13 payload of the resources given.
std::vector<uint8_t> PhotoshopResource(uint16_t id, const std::vector<uint8_t>& data);
std::vector<uint8_t> MakePhotoshopBlock(const std::vector<std::vector<uint8_t>>& resources);
// An IPTC-NAA record with a caption and a keyword.
std::vector<uint8_t> IptcRecord(const std::string& caption);

// The markers of a stream before its first scan: code and payload.
std::vector<std::pair<int, std::vector<uint8_t>>> MarkersOf(const std::vector<uint8_t>& jpeg);
// The payload of the first marker of that code whose payload begins with
// the signature (its NUL included); empty when there is none.
std::vector<uint8_t> MarkerPayload(const std::vector<uint8_t>& jpeg, int code, const std::string& signature);
// The stream without its markers of that code.
std::vector<uint8_t> WithoutMarkers(const std::vector<uint8_t>& jpeg, int code);

// Offset of needle in haystack, or npos.
size_t Find(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle);

} // namespace vellumark::test
