#include "engine/picture/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using namespace vellumark;

namespace {

// A 24-bit picture whose every byte tells its place.
Bitmap Numbered(int width, int height)
{
    Bitmap b;
    b.Reset(width, height, PixelLayout::Rgb24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            b.Row(y)[x] = static_cast<uint8_t>(y * 31 + x);
    return b;
}

bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Layout() != b.Layout())
        return false;
    for (int y = 0; y < a.Height(); ++y) {
        if (std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(a.Width()) * a.BytesPerPixel()) != 0)
            return false;
    }
    return true;
}

} // namespace

TEST(Bitmap, SharedCopiesShareTheirPixelsUntilOneIsWritten)
{
    const Bitmap reference = Numbered(5, 3);
    Bitmap original = Numbered(5, 3);
    original.SetPalette({{1, 2, 3}});
    Bitmap shared = original.SharedCopy();
    EXPECT_EQ(std::as_const(shared).Bits(), std::as_const(original).Bits()); // no second picture in memory

    shared.Row(1)[4] ^= 0xFF;
    shared.SetPalette({{9, 9, 9}});
    EXPECT_TRUE(SamePixels(original, reference));
    EXPECT_EQ(original.Palette(), (std::vector<PaletteEntry> {{1, 2, 3}}));
    EXPECT_FALSE(SamePixels(shared, reference));

    // The other way round: the writer may be the one that was copied from.
    Bitmap second = shared.SharedCopy();
    shared.Row(0)[0] ^= 0xFF;
    EXPECT_NE(second.PixelColor(0, 0), shared.PixelColor(0, 0));
    EXPECT_EQ(second.PixelColor(4, 1), shared.PixelColor(4, 1));
}

TEST(Bitmap, PlainCopiesHoldPixelsOfTheirOwn)
{
    const Bitmap original = Numbered(5, 3);
    Bitmap copy = original;
    EXPECT_NE(std::as_const(copy).Bits(), original.Bits());
    EXPECT_TRUE(SamePixels(copy, original));
    Bitmap assigned;
    assigned = original;
    EXPECT_NE(std::as_const(assigned).Bits(), original.Bits());
    EXPECT_TRUE(SamePixels(assigned, original));
}

TEST(Bitmap, ResetForOverwriteReusesOnlyMemoryItAloneHolds)
{
    Bitmap b;
    b.ResetForOverwrite(40, 30, PixelLayout::Rgb24);
    const uint8_t* first = std::as_const(b).Bits();
    std::memset(b.Bits(), 0xAB, b.Stride() * static_cast<size_t>(b.Height()));

    // Smaller, and an odd width whose rows are padded: the same memory, with
    // the padding bytes zeroed and the pixels left as they were.
    b.ResetForOverwrite(7, 20, PixelLayout::Rgb24);
    ASSERT_EQ(b.Stride(), 24u);
    EXPECT_EQ(std::as_const(b).Bits(), first);
    EXPECT_EQ(b.Width(), 7);
    EXPECT_EQ(b.Layout(), PixelLayout::Rgb24);
    for (int y = 0; y < b.Height(); ++y) {
        EXPECT_EQ(std::as_const(b).Row(y)[20], 0xAB);
        EXPECT_EQ(std::as_const(b).Row(y)[21], 0);
        EXPECT_EQ(std::as_const(b).Row(y)[23], 0);
    }

    // Memory a shared copy still holds is left to it.
    const Bitmap kept = b.SharedCopy();
    b.ResetForOverwrite(7, 20, PixelLayout::Indexed8);
    EXPECT_NE(std::as_const(b).Bits(), std::as_const(kept).Bits());
    std::memset(b.Bits(), 0, b.Stride() * static_cast<size_t>(b.Height()));
    EXPECT_EQ(std::as_const(kept).Row(3)[5], 0xAB);

    // Larger than what is held: new memory.
    Bitmap alone;
    alone.ResetForOverwrite(4, 4, PixelLayout::Indexed8);
    const uint8_t* small = std::as_const(alone).Bits();
    alone.ResetForOverwrite(400, 300, PixelLayout::Rgb24);
    EXPECT_NE(std::as_const(alone).Bits(), small);
    EXPECT_EQ(alone.Height(), 300);
}

TEST(Bitmap, ResetZeroesAndResetWhiteWhitensEvenWhereMemoryWasShared)
{
    Bitmap b = Numbered(6, 4);
    const Bitmap kept = b.SharedCopy();
    b.Reset(6, 4, PixelLayout::Rgb24);
    EXPECT_EQ(b.PixelColor(5, 3), 0u);
    b.ResetWhite(6, 4);
    EXPECT_EQ(b.PixelColor(2, 2), 0xFFFFFFu);
    EXPECT_TRUE(SamePixels(kept, Numbered(6, 4)));
}
