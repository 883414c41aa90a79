#pragma once
// A picture in memory: 24-bit RGB (bytes red, green, blue) or 8-bit indexed
// with a palette. Rows are 4-byte aligned so that the window can wrap the
// pixels in a QImage without a copy.

#include <cstdint>
#include <memory>
#include <vector>

namespace vellumark {

enum class PixelLayout { None, Rgb24, Indexed8 };

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const PaletteEntry&) const = default;
};

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

    // Makes the bitmap width x height pixels of the given layout, pixels zeroed.
    // Throws EOutOfMemory when the memory cannot be had; the bitmap is then unchanged.
    void Reset(int width, int height, PixelLayout layout);
    // A white 24-bit picture of the given size.
    void ResetWhite(int width, int height);
    void Clear();

    bool Empty() const { return layout_ == PixelLayout::None; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelLayout Layout() const { return layout_; }
    int BytesPerPixel() const { return layout_ == PixelLayout::Rgb24 ? 3 : 1; }
    // Bytes from one row to the next, a multiple of 4.
    size_t Stride() const { return stride_; }

    uint8_t* Bits() { return pixels_.get(); }
    const uint8_t* Bits() const { return pixels_.get(); }
    uint8_t* Row(int y) { return pixels_.get() + static_cast<size_t>(y) * stride_; }
    const uint8_t* Row(int y) const { return pixels_.get() + static_cast<size_t>(y) * stride_; }

    const std::vector<PaletteEntry>& Palette() const { return palette_; }
    void SetPalette(std::vector<PaletteEntry> palette) { palette_ = std::move(palette); }

    // The colour of a pixel as a colour value (red + 256 * green + 65536 * blue).
    uint32_t PixelColor(int x, int y) const;

    // Row y as red, green and blue bytes, Width() * 3 of them, into out; an
    // index past the palette's end gives black, as PixelColor has it.
    void RowAsRgb(int y, uint8_t* out) const;
    // Makes an indexed picture 24-bit, each pixel its palette colour; a
    // 24-bit or empty picture stays as it is. Throws EOutOfMemory when the
    // memory cannot be had; the bitmap is then unchanged.
    void PromoteToRgb24();

    static size_t StrideFor(int width, PixelLayout layout);

private:
    int width_ = 0;
    int height_ = 0;
    PixelLayout layout_ = PixelLayout::None;
    size_t stride_ = 0;
    std::unique_ptr<uint8_t[]> pixels_;
    std::vector<PaletteEntry> palette_;
};

} // namespace vellumark
