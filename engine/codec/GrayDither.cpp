#include "engine/codec/GrayDither.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace vellumark {

namespace {

constexpr int kMaxSample = 255;

// The library's level j of maxLevel + 1, and the largest sample that maps to it.
int LevelValue(int j, int maxLevel) { return (j * kMaxSample + maxLevel / 2) / maxLevel; }
int LargestInput(int j, int maxLevel) { return ((2 * j + 1) * kMaxSample + maxLevel) / (2 * maxLevel); }

} // namespace

GrayDither::GrayDither(int width, int levels)
    : width_(width), levels_(static_cast<size_t>(levels)), errors_(static_cast<size_t>(width) + 2, 0)
{
    const int maxLevel = levels - 1;
    for (int j = 0; j < levels; ++j)
        levels_[static_cast<size_t>(j)] = static_cast<uint8_t>(LevelValue(j, maxLevel));
    uint8_t index[kMaxSample + 1];
    int level = 0;
    int largest = LargestInput(0, maxLevel);
    for (int i = 0; i <= kMaxSample; ++i) {
        while (i > largest)
            largest = LargestInput(++level, maxLevel);
        index[i] = static_cast<uint8_t>(level);
    }
    for (int v = 0; v <= kMaxSample; ++v)
        exact_ = exact_ && std::abs(v - levels_[index[v]]) <= 1;
    if (!exact_)
        return;
    // An error of at most 1 each way makes a pixel's sum (seven sixteenths of
    // the last error and the row above's share) -16..16, and its rounded
    // correction -1, 0 or 1.
    steps_.resize(static_cast<size_t>(kMaxSample + 1) * kSums);
    for (int v = 0; v <= kMaxSample; ++v) {
        for (int sum = -8; sum <= 24; ++sum) {
            const int corrected = std::clamp(v + (sum >> 4), 0, kMaxSample);
            const uint8_t code = index[corrected];
            const int error = corrected - levels_[code];
            steps_[static_cast<size_t>(v) * kSums + static_cast<size_t>(sum + 8)] =
                static_cast<Step>(code | ((error + 1) * 16) << 8);
        }
    }
}

void GrayDither::QuantizeRow(uint8_t* samples)
{
    // The library's loop, names and order kept; errorAt points at the entry
    // of the column before the pixel in the direction of travel.
    int dir = 1;
    uint8_t* at = samples;
    int16_t* errorAt = errors_.data();
    if (oddRow_) {
        dir = -1;
        at = samples + (width_ - 1);
        errorAt = errors_.data() + (width_ + 1);
    }
    const Step* steps = steps_.data();
    // The library's sum is 7 * error + errorAt[dir] + 8 with the last error
    // -1, 0 or 1: the three steps lie 7 apart, packed 16 bits each, and the
    // last step's shift picks one. It starts at 16, no error.
    unsigned shift = 16;
    int belowErr = 0;
    int bPrevErr = 0;
    for (int col = width_; col > 0; --col) {
        const Step* middle = steps + static_cast<ptrdiff_t>(*at) * kSums + (errorAt[dir] + 16);
        const uint64_t three = uint64_t {middle[-7]} | uint64_t {middle[0]} << 16 | uint64_t {middle[7]} << 32;
        const auto step = static_cast<unsigned>(three >> shift) & 0xFFFFu;
        *at = static_cast<uint8_t>(step);
        shift = step >> 8;
        const int cur = static_cast<int>(shift >> 4) - 1; // the error
        // The next row's sums, shifted along by a column, as the library keeps them.
        errorAt[0] = static_cast<int16_t>(bPrevErr + 3 * cur);
        bPrevErr = belowErr + 5 * cur;
        belowErr = cur;
        at += dir;
        errorAt += dir;
    }
    errorAt[0] = static_cast<int16_t>(bPrevErr);
    oddRow_ = !oddRow_;
}

} // namespace vellumark
