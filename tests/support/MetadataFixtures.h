#pragma once
// Metadata blocks for the codec's tests, made byte by byte: a colour profile,
// an EXIF block laid out as cameras write it, an XMP packet and Photoshop's
// IPTC block; and readers of what a stream carries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vellumark::test {

// A profile of `size` bytes (128 at least) whose header names the colour
// space ("RGB ", "GRAY", "CMYK"); the rest is a pattern.
std::vector<uint8_t> MakeIccProfile(const char* colorSpace, size_t size = 3144);

struct ExifFixture {
    bool bigEndian = false;
    int orientation = 6; // 0: no Orientation entry
    bool gps = true;
    bool thumbnail = true;
    // IFD1 and its thumbnail before the Exif IFD instead of at the end.
    bool thumbnailFirst = false;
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
};
ExifBlock MakeExif(const ExifFixture& fixture);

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
