/*
 * Builds a palette from the picture's colour histogram, then rewrites each pixel as an index into
 * it. MedianCut starts with one box around the filled histogram cells and splits boxes until there
 * are enough or none can be divided; MeanOf turns each box into a palette entry. QuantizeColors
 * then walks the rows top down and left to right, spreading each pixel's colour error to
 * neighbours not yet visited. The histogram is shared by the box functions, which rely on Fit
 * having tightened a box before it is split.
 */
#include "engine/picture/ColorQuantizing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace vellumark {

namespace {

constexpr int kBits = 5;
constexpr int kCells = 1 << (3 * kBits);

// Each channel must be 0 to 255, or the index leaves the table. For example (255, 128, 7) gives
// 31, 16 and 0, so cell 31 * 1024 + 16 * 32 + 0 = 32256.
int CellOf(int r, int g, int b) { return (r >> 3) << (2 * kBits) | (g >> 3) << kBits | (b >> 3); }

// Bounds are inclusive and in cell steps of 0 to 31, not colour values; count means nothing until
// Fit has run.
struct Box {
    std::array<int, 3> low {0, 0, 0};
    std::array<int, 3> high {31, 31, 31};
    uint64_t count = 0;
};

// The box shrunk to the cells it holds, and how many pixels they hold.
void Fit(Box& box, const std::vector<uint32_t>& histogram)
{
    // Starts inside out, so the first filled cell sets both bounds.
    std::array<int, 3> low {31, 31, 31};
    std::array<int, 3> high {0, 0, 0};
    uint64_t count = 0;
    for (int r = box.low[0]; r <= box.high[0]; ++r) {
        for (int g = box.low[1]; g <= box.high[1]; ++g) {
            for (int b = box.low[2]; b <= box.high[2]; ++b) {
                const uint32_t n = histogram[static_cast<size_t>(r << (2 * kBits) | g << kBits | b)];
                if (n == 0)
                    continue;
                count += n;
                const std::array<int, 3> at {r, g, b};
                for (int c = 0; c < 3; ++c) {
                    low[static_cast<size_t>(c)] = std::min(low[static_cast<size_t>(c)], at[static_cast<size_t>(c)]);
                    high[static_cast<size_t>(c)] = std::max(high[static_cast<size_t>(c)], at[static_cast<size_t>(c)]);
                }
            }
        }
    }
    box.count = count;
    // With no pixels the inverted bounds would be useless, so the old ones stay.
    if (count > 0) {
        box.low = low;
        box.high = high;
    }
}

int LongestSide(const Box& box)
{
    int side = 0;
    for (int c = 1; c < 3; ++c) {
        if (box.high[static_cast<size_t>(c)] - box.low[static_cast<size_t>(c)] >
            box.high[static_cast<size_t>(side)] - box.low[static_cast<size_t>(side)])
            side = c;
    }
    return side;
}

// Splits the box at the median of its pixels along its longest side.
Box Split(Box& box, const std::vector<uint32_t>& histogram)
{
    const int side = LongestSide(box);
    const auto s = static_cast<size_t>(side);
    std::vector<uint64_t> slices(static_cast<size_t>(box.high[s] - box.low[s] + 1), 0);
    for (int r = box.low[0]; r <= box.high[0]; ++r)
        for (int g = box.low[1]; g <= box.high[1]; ++g)
            for (int b = box.low[2]; b <= box.high[2]; ++b) {
                const std::array<int, 3> at {r, g, b};
                slices[static_cast<size_t>(at[s] - box.low[s])] +=
                    histogram[static_cast<size_t>(r << (2 * kBits) | g << kBits | b)];
            }
    uint64_t seen = 0;
    int cut = box.low[s];
    // Stops before the last slice so that upper gets at least one. A fitted box has pixels in its
    // first and last slices, so neither half is empty. Slices of 10, 0, 5 and 25 never reach half
    // of 40 early, so the cut falls after the third: 15 pixels against 25.
    for (size_t i = 0; i + 1 < slices.size(); ++i) {
        seen += slices[i];
        cut = box.low[s] + static_cast<int>(i);
        if (seen * 2 >= box.count)
            break;
    }
    Box upper = box;
    upper.low[s] = cut + 1;
    box.high[s] = cut;
    Fit(box, histogram);
    Fit(upper, histogram);
    return upper;
}

// Each cell counts as its centre, so a box holding only cell 31 gives 252. Adding half the count
// rounds to nearest: two pixels at 4 and one at 12 give (20 + 1) / 3 = 7.
PaletteEntry MeanOf(const Box& box, const std::vector<uint32_t>& histogram)
{
    std::array<uint64_t, 3> sums {0, 0, 0};
    uint64_t count = 0;
    for (int r = box.low[0]; r <= box.high[0]; ++r)
        for (int g = box.low[1]; g <= box.high[1]; ++g)
            for (int b = box.low[2]; b <= box.high[2]; ++b) {
                const uint64_t n = histogram[static_cast<size_t>(r << (2 * kBits) | g << kBits | b)];
                count += n;
                sums[0] += n * static_cast<uint64_t>(r * 8 + 4);
                sums[1] += n * static_cast<uint64_t>(g * 8 + 4);
                sums[2] += n * static_cast<uint64_t>(b * 8 + 4);
            }
    if (count == 0)
        return {};
    return {static_cast<uint8_t>((sums[0] + count / 2) / count), static_cast<uint8_t>((sums[1] + count / 2) / count),
        static_cast<uint8_t>((sums[2] + count / 2) / count)};
}

std::vector<PaletteEntry> MedianCut(const Bitmap& picture, int colors)
{
    std::vector<uint32_t> histogram(kCells, 0);
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* p = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x, p += 3)
            ++histogram[static_cast<size_t>(CellOf(p[0], p[1], p[2]))];
    }
    std::vector<Box> boxes(1);
    Fit(boxes[0], histogram);
    while (static_cast<int>(boxes.size()) < colors) {
        // The most populous box that can still be split.
        Box* widest = nullptr;
        for (Box& box : boxes) {
            // A box of a single cell cannot be divided, however many pixels it has; when only such
            // boxes remain, the palette ends up shorter than colors.
            if (box.low != box.high && (!widest || box.count > widest->count))
                widest = &box;
        }
        if (!widest)
            break;
        // Split shrinks the chosen box in place and must finish before push_back, which may move
        // the boxes and leave widest dangling.
        Box upper = Split(*widest, histogram);
        boxes.push_back(upper);
    }
    std::vector<PaletteEntry> palette;
    for (const Box& box : boxes)
        palette.push_back(MeanOf(box, histogram));
    return palette;
}

int Nearest(const std::vector<PaletteEntry>& palette, int r, int g, int b)
{
    int best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].red - r, dg = palette[i].green - g, db = palette[i].blue - b;
        // Green differences weigh most and blue least. The largest sum, 6 * 255 * 255 = 390150,
        // stays well below the starting distance; ties keep the lower index.
        const int distance = dr * dr * 2 + dg * dg * 3 + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

} // namespace

void QuantizeColors(Bitmap& picture, int colors)
{
    if (picture.Layout() != PixelLayout::Rgb24)
        return;
    const int width = picture.Width();
    const int height = picture.Height();
    const std::vector<PaletteEntry> palette = MedianCut(picture, std::clamp(colors, 2, 256));
    // The nearest entry for each cell of the histogram, looked up once.
    std::vector<int16_t> nearest(kCells, -1);
    Bitmap indexed;
    indexed.ResetForOverwrite(width, height, PixelLayout::Indexed8);
    // The error carried to this row and the next, a spare pixel at each end.
    std::vector<int> here(static_cast<size_t>(width + 2) * 3, 0);
    std::vector<int> next(here.size(), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = picture.Row(y);
        uint8_t* out = indexed.Row(y);
        // After the swap this buffer still holds errors already spent on the current row's
        // predecessor.
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < width; ++x) {
            int value[3];
            for (int c = 0; c < 3; ++c)
                value[c] = std::clamp(in[x * 3 + c] + here[static_cast<size_t>((x + 1) * 3 + c)] / 16, 0, 255);
            int16_t& cached = nearest[static_cast<size_t>(CellOf(value[0], value[1], value[2]))];
            // The first colour to land in a cell decides the entry for all later ones there.
            if (cached < 0)
                cached = static_cast<int16_t>(Nearest(palette, value[0], value[1], value[2]));
            out[x] = static_cast<uint8_t>(cached);
            const PaletteEntry& got = palette[static_cast<size_t>(cached)];
            // Measured from the clamped value, so error that pushed a channel out of range is
            // dropped, not passed on.
            const int error[3] = {value[0] - got.red, value[1] - got.green, value[2] - got.blue};
            for (int c = 0; c < 3; ++c) {
                // Shares are kept in sixteenths and divided only when read. An error of 16 adds 7
                // to the right, then 3, 5 and 1 below, 16 in total.
                here[static_cast<size_t>((x + 2) * 3 + c)] += error[c] * 7;
                next[static_cast<size_t>(x * 3 + c)] += error[c] * 3;
                next[static_cast<size_t>((x + 1) * 3 + c)] += error[c] * 5;
                next[static_cast<size_t>((x + 2) * 3 + c)] += error[c];
            }
        }
        std::swap(here, next);
    }
    indexed.SetPalette(palette);
    // Replaced only now, since the loop reads the 24-bit rows to the end.
    picture = std::move(indexed);
}

} // namespace vellumark
