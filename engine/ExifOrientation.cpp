#include "engine/ExifOrientation.h"

#include <cstring>

namespace vellumark {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;

class TiffReader {
public:
    TiffReader(const uint8_t* data, size_t size, bool littleEndian)
        : data_(data), size_(size), little_(littleEndian)
    {
    }
    bool Has(size_t offset, size_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }
    uint16_t U16(size_t at) const
    {
        return little_ ? static_cast<uint16_t>(data_[at] | data_[at + 1] << 8)
                       : static_cast<uint16_t>(data_[at] << 8 | data_[at + 1]);
    }
    uint32_t U32(size_t at) const
    {
        const uint32_t a = U16(at), b = U16(at + 2);
        return little_ ? (b << 16 | a) : (a << 16 | b);
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool little_;
};

} // namespace

int ExifOrientation(const uint8_t* app1, size_t length)
{
    static const uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (!app1 || length < sizeof kExifId + 8 || std::memcmp(app1, kExifId, sizeof kExifId) != 0)
        return 1;
    const uint8_t* tiff = app1 + sizeof kExifId;
    const size_t size = length - sizeof kExifId;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return 1;
    const TiffReader r(tiff, size, little);
    if (r.U16(2) != 42)
        return 1;
    const size_t ifd = r.U32(4);
    if (!r.Has(ifd, 2))
        return 1;
    const unsigned count = r.U16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + static_cast<size_t>(i) * 12;
        if (!r.Has(entry, 12))
            return 1;
        if (r.U16(entry) != kOrientationTag)
            continue;
        const uint16_t type = r.U16(entry + 2);
        if (r.U32(entry + 4) < 1)
            return 1;
        uint32_t value = 0;
        if (type == kTypeShort)
            value = r.U16(entry + 8);
        else if (type == kTypeLong)
            value = r.U32(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

UprightPlacement PlaceUpright(int orientation, int storedWidth, int storedHeight, size_t stride,
                              int bytesPerPixel)
{
    const ptrdiff_t px = bytesPerPixel;
    const ptrdiff_t row = static_cast<ptrdiff_t>(stride);
    const ptrdiff_t lastX = storedWidth - 1;
    const ptrdiff_t lastY = storedHeight - 1;
    // Each case writes the upright position (ux, uy) of stored (x, y) as
    // origin + x * stepX + y * stepY, with offset(ux, uy) = ux * px + uy * row.
    switch (orientation) {
    case 2: // mirrored left to right: ux = lastX - x, uy = y
        return {lastX * px, -px, row};
    case 3: // turned half round: ux = lastX - x, uy = lastY - y
        return {lastX * px + lastY * row, -px, -row};
    case 4: // mirrored top to bottom: ux = x, uy = lastY - y
        return {lastY * row, px, -row};
    case 5: // mirrored across the diagonal: ux = y, uy = x
        return {0, row, px};
    case 6: // needs a quarter turn clockwise: ux = lastY - y, uy = x
        return {lastY * px, row, -px};
    case 7: // the other diagonal: ux = lastY - y, uy = lastX - x
        return {lastY * px + lastX * row, -row, -px};
    case 8: // needs a quarter turn anticlockwise: ux = y, uy = lastX - x
        return {lastX * row, -row, px};
    default:
        return {0, px, row};
    }
}

} // namespace vellumark
