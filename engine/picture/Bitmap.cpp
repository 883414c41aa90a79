/*
 * Manages pixel memory that several bitmaps may hold through one shared pointer. Allocation and
 * filling mostly happen on a local buffer, which Adopt then installs together with the size,
 * layout and stride, so that these always agree. Sharing is judged by the pointer's use count: a
 * writer that is not the sole holder copies the pixels first. A size without pixels ends in Clear.
 */
#include "engine/picture/Bitmap.h"

#include "base/Errors.h"

#include <cstring>

namespace vellumark {

namespace {

size_t BytesFor(int width, int height, PixelLayout layout)
{
    // Callers have passed HoldsPixels or hold a valid picture, so neither cast meets a negative
    // number.
    return Bitmap::StrideFor(width, layout) * static_cast<size_t>(height);
}

std::shared_ptr<PixelMemory> AllocatePixels(int width, int height, PixelLayout layout)
{
    std::shared_ptr<PixelMemory> pixels = PixelMemory::Allocate(BytesFor(width, height, layout));
    if (!pixels)
        throw EOutOfMemory(FormatMessage("Not enough memory for a picture of %d x %d pixels", width, height));
    return pixels;
}

bool HoldsPixels(int width, int height, PixelLayout layout)
{
    // A picture without pixels in either direction holds nothing.
    return layout != PixelLayout::None && width > 0 && height > 0;
}

} // namespace

size_t Bitmap::StrideFor(int width, PixelLayout layout)
{
    const size_t bpp = layout == PixelLayout::Rgb24 ? 3 : 1;
    // Rounds up to a multiple of 4: five Rgb24 pixels take 15 bytes, and (15 + 3) with the low two
    // bits cleared gives 16.
    return (static_cast<size_t>(width) * bpp + 3) & ~static_cast<size_t>(3);
}

Bitmap::Bitmap(const Bitmap& other) { *this = other; }

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    if (this == &other)
        return *this;
    // Copied first, so that a failure (memory) leaves this bitmap as it was.
    Bitmap copy = other.SharedCopy();
    // The shared copy and other both hold the pixels here, so the use count is at least 2 and
    // Detach makes real copies.
    copy.Detach();
    *this = std::move(copy);
    return *this;
}

Bitmap Bitmap::SharedCopy() const
{
    Bitmap shared;
    shared.width_ = width_;
    shared.height_ = height_;
    shared.layout_ = layout_;
    shared.stride_ = stride_;
    shared.pixels_ = pixels_;
    // Only the pixels are shared; the palette is a copy from the start, so SetPalette needs no
    // Detach.
    shared.palette_ = palette_;
    return shared;
}

// Takes over a buffer that must hold at least StrideFor(width, layout) * height bytes. It
// allocates nothing, so callers do whatever can throw beforehand. The palette is dropped, so an
// indexed picture needs SetPalette after a reset.
void Bitmap::Adopt(std::shared_ptr<PixelMemory> pixels, int width, int height, PixelLayout layout)
{
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    layout_ = layout;
    stride_ = StrideFor(width, layout);
    palette_.clear();
}

void Bitmap::Reset(int width, int height, PixelLayout layout)
{
    if (!HoldsPixels(width, height, layout)) {
        Clear();
        return;
    }
    std::shared_ptr<PixelMemory> pixels = AllocatePixels(width, height, layout);
    std::memset(pixels->Data(), 0, BytesFor(width, height, layout));
    Adopt(std::move(pixels), width, height, layout);
}

void Bitmap::ResetForOverwrite(int width, int height, PixelLayout layout)
{
    if (!HoldsPixels(width, height, layout)) {
        Clear();
        return;
    }
    // A use count above 1 means a shared copy still reads this memory, so overwriting it would
    // change that picture too.
    const bool reusable = pixels_ && pixels_.use_count() == 1 && pixels_->Capacity() >= BytesFor(width, height, layout);
    if (reusable) {
        // The move empties pixels_ into Adopt's parameter, which hands the same memory back with
        // the new dimensions.
        Adopt(std::move(pixels_), width, height, layout);
    } else {
        // The old pixels go first, so that a large picture is never held twice.
        Clear();
        Adopt(AllocatePixels(width, height, layout), width, height, layout);
    }
    ZeroRowPadding();
}

void Bitmap::ZeroRowPadding()
{
    // The padding is never drawn or encoded, but a wrapped QImage or a
    // checker may read whole rows; it is kept defined.
    const size_t used = static_cast<size_t>(width_) * static_cast<size_t>(BytesPerPixel());
    if (used == stride_)
        return;
    uint8_t* bits = pixels_->Data();
    for (int y = 0; y < height_; ++y)
        std::memset(bits + static_cast<size_t>(y) * stride_ + used, 0, stride_ - used);
}

void Bitmap::ResetWhite(int width, int height)
{
    if (!HoldsPixels(width, height, PixelLayout::Rgb24)) {
        Clear();
        return;
    }
    std::shared_ptr<PixelMemory> pixels = AllocatePixels(width, height, PixelLayout::Rgb24);
    // 0xFF in all three channels is white; the row padding is filled along with them.
    std::memset(pixels->Data(), 0xFF, BytesFor(width, height, PixelLayout::Rgb24));
    Adopt(std::move(pixels), width, height, PixelLayout::Rgb24);
}

void Bitmap::Clear()
{
    pixels_.reset();
    palette_.clear();
    width_ = height_ = 0;
    stride_ = 0;
    layout_ = PixelLayout::None;
}

void Bitmap::CopyPixels()
{
    // Allocated before pixels_ is replaced, so a failure leaves the bitmap sharing as before. The
    // other holders keep the old memory. Detach calls this only when pixels_ is set.
    std::shared_ptr<PixelMemory> own = AllocatePixels(width_, height_, layout_);
    std::memcpy(own->Data(), pixels_->Data(), stride_ * static_cast<size_t>(height_));
    pixels_ = std::move(own);
}

// x and y must lie inside the picture; neither is checked. Red 10, green 20, blue 30 gives 10 +
// 5120 + 1966080 = 1971210.
uint32_t Bitmap::PixelColor(int x, int y) const
{
    const uint8_t* row = Row(y);
    if (layout_ == PixelLayout::Rgb24) {
        const uint8_t* p = row + static_cast<size_t>(x) * 3;
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    const uint8_t index = row[x];
    if (index >= palette_.size())
        return 0;
    const PaletteEntry& e = palette_[index];
    return e.red | (e.green << 8) | (e.blue << 16);
}

void Bitmap::RowAsRgb(int y, uint8_t* out) const
{
    // The const Row, which does not detach, so reading a shared picture copies nothing.
    const uint8_t* row = Row(y);
    if (layout_ == PixelLayout::Rgb24) {
        std::memcpy(out, row, static_cast<size_t>(width_) * 3);
        return;
    }
    for (int x = 0; x < width_; ++x, out += 3) {
        const PaletteEntry e = row[x] < palette_.size() ? palette_[row[x]] : PaletteEntry {};
        out[0] = e.red;
        out[1] = e.green;
        out[2] = e.blue;
    }
}

void Bitmap::PromoteToRgb24()
{
    if (layout_ != PixelLayout::Indexed8)
        return;
    // Built apart and moved in last, because RowAsRgb still reads this bitmap's indices and
    // palette for every row. The move then replaces both, leaving the palette empty.
    Bitmap rgb;
    rgb.Reset(width_, height_, PixelLayout::Rgb24);
    for (int y = 0; y < height_; ++y)
        RowAsRgb(y, rgb.Row(y));
    *this = std::move(rgb);
}

} // namespace vellumark
