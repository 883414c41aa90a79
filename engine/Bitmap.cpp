#include "engine/Bitmap.h"

#include "base/Errors.h"

#include <cstring>
#include <new>

namespace vellumark {

size_t Bitmap::StrideFor(int width, PixelLayout layout)
{
    const size_t bpp = layout == PixelLayout::Rgb24 ? 3 : 1;
    return (static_cast<size_t>(width) * bpp + 3) & ~static_cast<size_t>(3);
}

Bitmap::Bitmap(const Bitmap& other) { *this = other; }

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    if (this == &other)
        return *this;
    if (other.Empty()) {
        Clear();
        return *this;
    }
    Bitmap copy;
    copy.Reset(other.width_, other.height_, other.layout_);
    std::memcpy(copy.pixels_.get(), other.pixels_.get(), other.stride_ * static_cast<size_t>(other.height_));
    copy.palette_ = other.palette_;
    *this = std::move(copy);
    return *this;
}

void Bitmap::Reset(int width, int height, PixelLayout layout)
{
    if (layout == PixelLayout::None || width <= 0 || height <= 0) {
        // A picture without pixels in either direction holds nothing.
        Clear();
        return;
    }
    const size_t stride = StrideFor(width, layout);
    const size_t bytes = stride * static_cast<size_t>(height);
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
    if (!pixels)
        throw EOutOfMemory(FormatMessage("Not enough memory for a picture of %d x %d pixels", width, height));
    std::memset(pixels.get(), 0, bytes);
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    layout_ = layout;
    stride_ = stride;
    palette_.clear();
}

void Bitmap::ResetWhite(int width, int height)
{
    Reset(width, height, PixelLayout::Rgb24);
    if (pixels_)
        std::memset(pixels_.get(), 0xFF, stride_ * static_cast<size_t>(height_));
}

void Bitmap::Clear()
{
    pixels_.reset();
    palette_.clear();
    width_ = height_ = 0;
    stride_ = 0;
    layout_ = PixelLayout::None;
}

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
    const uint8_t* row = Row(y);
    if (layout_ == PixelLayout::Rgb24) {
        std::memcpy(out, row, static_cast<size_t>(width_) * 3);
        return;
    }
    for (int x = 0; x < width_; ++x, out += 3) {
        const PaletteEntry e = row[x] < palette_.size() ? palette_[row[x]] : PaletteEntry{};
        out[0] = e.red;
        out[1] = e.green;
        out[2] = e.blue;
    }
}

void Bitmap::PromoteToRgb24()
{
    if (layout_ != PixelLayout::Indexed8)
        return;
    Bitmap rgb;
    rgb.Reset(width_, height_, PixelLayout::Rgb24);
    for (int y = 0; y < height_; ++y)
        RowAsRgb(y, rgb.Row(y));
    *this = std::move(rgb);
}

} // namespace vellumark
