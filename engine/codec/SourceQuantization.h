#pragma once
// The quantization tables and chroma sampling of a JPEG stream, read from its
// header, so that a picture made from it can be encoded at its own quality
// and size rather than at a chosen quality.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vellumark {

struct SourceQuantization {
    // Each slot's table in natural (row by row) order; a slot no component
    // uses stays absent.
    std::array<std::array<unsigned int, 64>, 4> tables {};
    std::array<bool, 4> present {};
    // 1 (gray) or 3 (YCbCr) components, each with its sampling factors and table slot.
    int components = 0;
    struct Component {
        int h = 1;
        int v = 1;
        int table = 0;
        bool operator==(const Component&) const = default;
    };
    std::array<Component, 3> sampling {};

    bool operator==(const SourceQuantization&) const = default;
};

// The stream's tables and sampling as they stand for its picture turned
// upright by orientation (a quarter turn swaps the rows and columns of both).
// None for a stream whose header does not read, or that is not 8-bit gray or
// YCbCr.
std::optional<SourceQuantization> ReadSourceQuantization(const uint8_t* data, size_t size, int orientation);

} // namespace vellumark
