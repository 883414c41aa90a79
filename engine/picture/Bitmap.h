#pragma once
// A picture in memory: 24-bit RGB (bytes red, green, blue) or 8-bit indexed
// with a palette. Rows are 4-byte aligned so that the window can wrap the
// pixels in a QImage without a copy.
//
// A copy holds pixels of its own. A shared copy (SharedCopy) costs nothing:
// it shares the pixels until either bitmap is written to, and a writing
// access (a non-const Bits, Row or Detach) first gives the writer pixels of
// its own. Either way a change to one bitmap never reaches another.

#include "engine/picture/PixelMemory.h"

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
    // Throws EOutOfMemory when the memory cannot be had.
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

    // A copy that shares these pixels until either bitmap is written to.
    Bitmap SharedCopy() const;

    // Makes the bitmap width x height pixels of the given layout, pixels zeroed.
    // Throws EOutOfMemory when the memory cannot be had; the bitmap is then unchanged.
    void Reset(int width, int height, PixelLayout layout);
    // As Reset, but the pixels are left for the caller to write; only the
    // bytes that pad each row are zeroed. Memory the bitmap alone holds is
    // reused when it is large enough. Throws EOutOfMemory; the bitmap is then
    // empty.
    void ResetForOverwrite(int width, int height, PixelLayout layout);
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

    // Reading access. The pointer stays valid until this bitmap next
    // changes: a writing access, Reset, ResetForOverwrite, Clear, assignment.
    const uint8_t* Bits() const { return pixels_ ? pixels_->Data() : nullptr; }
    const uint8_t* Row(int y) const { return Bits() + static_cast<size_t>(y) * stride_; }
    // Writing access: the pixels are this bitmap's own from here on (Detach).
    // The pointer stays valid, and what is written through it private, until
    // a shared copy is made of this bitmap or it is assigned, reset or cleared.
    uint8_t* Bits()
    {
        Detach();
        return pixels_ ? pixels_->Data() : nullptr;
    }
    uint8_t* Row(int y) { return Bits() + static_cast<size_t>(y) * stride_; }
    // Gives the bitmap pixels of its own when it shares them with a shared
    // copy, so that the writes that follow allocate nothing. Throws
    // EOutOfMemory.
    void Detach()
    {
        if (pixels_ && pixels_.use_count() > 1)
            CopyPixels();
    }

    // Valid until the palette or the bitmap next changes.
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
    void CopyPixels();
    void Adopt(std::shared_ptr<PixelMemory> pixels, int width, int height, PixelLayout layout);
    void ZeroRowPadding();

    int width_ = 0;
    int height_ = 0;
    PixelLayout layout_ = PixelLayout::None;
    size_t stride_ = 0;
    std::shared_ptr<PixelMemory> pixels_;
    std::vector<PaletteEntry> palette_;
};

} // namespace vellumark
