// The picture sizes a HEIF file declares for itself, read from its boxes
// before libheif decodes anything: libheif sizes a grid's or overlay's canvas
// by the grid box alone, which may say far more than the item's ispe, so a
// few hundred bytes could otherwise ask for gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumark {

struct HeifDeclaredSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Every size the first meta box declares: each item's ispe and each grid's
// and overlay's output canvas. Boxes that do not read whole are passed over
// (libheif judges those); the list is empty for bytes that are no HEIF.
std::vector<HeifDeclaredSize> HeifDeclaredSizes(const uint8_t* data, size_t size);

} // namespace vellumark
