#pragma once
// libjpeg-turbo's one-pass Floyd-Steinberg quantizer for one component, as the
// library runs it on a grayscale source: the same evenly spaced levels, the
// same serpentine order and the same integer error terms, so the indices come
// out byte for byte as the library's. The library looks up three tables one
// after another for each pixel (range limit, level index, level value); with
// this many levels every error is -1, 0 or 1, so the terms a pixel can meet
// are few and one table holds the level and the error for each of them: a
// pixel's three possible steps are looked up before the last error is known,
// which then only picks one of them.

#include <cstdint>
#include <vector>

namespace vellumark {

class GrayDither {
public:
    // A quantizer for rows of width samples to levels levels (2 to 256).
    GrayDither(int width, int levels);

    // False when the levels lie so far apart that an error can leave -1..1;
    // the library's own quantizer is then the one to use.
    bool Exact() const { return exact_; }
    // The gray value of each level, the library's colour map.
    const std::vector<uint8_t>& Levels() const { return levels_; }
    // The next row of the picture, gray samples in, level indices out.
    void QuantizeRow(uint8_t* samples);

private:
    // A step: the level's index in the low byte, and (error + 1) * 16 above
    // it, the shift that picks the next pixel's step among three (see
    // QuantizeRow).
    using Step = uint16_t;
    // Error sums run from -8 to 24 after the rounding constant: 33 per sample.
    static constexpr int kSums = 33;

    int width_;
    bool exact_ = true;
    bool oddRow_ = false;
    std::vector<uint8_t> levels_;
    std::vector<Step> steps_; // [sample * kSums + sum + 8]
    std::vector<int16_t> errors_; // the next row's error sums, a spare column at each end
};

} // namespace vellumark
