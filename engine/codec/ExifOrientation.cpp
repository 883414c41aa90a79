#include "engine/codec/ExifOrientation.h"

#include "engine/codec/TiffReader.h"

namespace vellumark {

int ExifOrientation(const uint8_t* app1, size_t length)
{
    const std::optional<TiffReader> tiff = TiffReader::FromExif(app1, length);
    if (!tiff)
        return 1;
    const std::optional<Ifd> ifd0 = ReadIfd(*tiff, tiff->FirstIfd());
    const IfdEntry* entry = ifd0 ? ifd0->Find(tiff_tag::kOrientation) : nullptr;
    if (!entry || entry->count < 1)
        return 1;
    // Read where the value would sit for a count of one, whatever the count says.
    uint32_t value = 0;
    if (entry->type == tiff_type::kShort)
        value = tiff->U16(entry->at + 8);
    else if (entry->type == tiff_type::kLong)
        value = tiff->U32(entry->at + 8);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

bool SetExifOrientation(std::vector<uint8_t>& app1, int orientation)
{
    const std::optional<TiffReader> tiff = TiffReader::FromExif(app1.data(), app1.size());
    if (!tiff)
        return false;
    const std::optional<Ifd> ifd0 = ReadIfd(*tiff, tiff->FirstIfd());
    const IfdEntry* entry = ifd0 ? ifd0->Find(tiff_tag::kOrientation) : nullptr;
    if (!entry || entry->type != tiff_type::kShort || entry->count != 1)
        return false;
    // The TIFF starts after the six bytes of the signature.
    const size_t at = static_cast<size_t>(tiff->Data() - app1.data()) + entry->at + 8;
    const auto value = static_cast<uint16_t>(orientation);
    app1[at] = static_cast<uint8_t>(tiff->LittleEndian() ? value & 0xFF : value >> 8);
    app1[at + 1] = static_cast<uint8_t>(tiff->LittleEndian() ? value >> 8 : value & 0xFF);
    return true;
}

UprightPlacement PlaceUpright(int orientation, int storedWidth, int storedHeight, size_t stride, int bytesPerPixel)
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
