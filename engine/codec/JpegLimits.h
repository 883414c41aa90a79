#pragma once
// What a JPEG may ask of the decoder before it is refused. A header can
// declare up to 65500 x 65500 pixels in a few bytes, and a progressive stream
// can repeat near-empty scans that each cost a pass over the whole picture;
// these caps keep such files from exhausting memory or time, while leaving
// room for every ordinary photograph and panorama.

#include <cstdint>

namespace vellumark {

// 2^28 pixels (about 268 megapixels): 768 MB as a 24-bit picture, plus what
// the library keeps for a progressive source.
constexpr uint64_t kMaxJpegPixels = uint64_t {1} << 28;

// A file no picture within the pixel limit can need is refused before it is
// read, so a sparse or runaway file cannot take memory and seconds for
// nothing. The densest files ordinary encoders write, random noise at
// quality 100 without chroma subsampling, take under 5 bytes per pixel
// (measured 4.7 for RGB written as is, 4.1 as YCbCr, 2.9 progressive);
// photographs at quality 100 take 1 to 2. Twice the 24-bit picture at the
// pixel limit, 6 bytes per pixel or 1.5 GiB, leaves room for all of them.
constexpr uint64_t kMaxJpegFileBytes = kMaxJpegPixels * 3 * 2;

// Ordinary encoders write about ten scans; libjpeg-turbo's own fuzzers stop at 500.
constexpr int kMaxJpegScans = 500;

// Each scan costs a pass over the whole picture, so a count alone lets a large
// picture with a few hundred near-empty scans freeze the window for minutes.
// The allowance therefore shrinks with the picture: about 2^28 pixel-passes
// (a few seconds of decoding), never below 32 scans, never above 500.
constexpr uint64_t kMaxJpegScanWork = uint64_t {1} << 28;
constexpr int kMinJpegScans = 32;

// An 8-bit picture (a grayscale source, or 8 bits asked for) holds at most this
// many palette colours: a 256-colour display's palette less the 20 colours the
// desktop keeps for itself.
constexpr int kQuantizedColors = 236;

constexpr int MaxJpegScansFor(uint64_t pixels)
{
    const uint64_t byWork = pixels == 0 ? kMaxJpegScans : kMaxJpegScanWork / pixels;
    if (byWork < static_cast<uint64_t>(kMinJpegScans))
        return kMinJpegScans;
    if (byWork > static_cast<uint64_t>(kMaxJpegScans))
        return kMaxJpegScans;
    return static_cast<int>(byWork);
}

} // namespace vellumark
