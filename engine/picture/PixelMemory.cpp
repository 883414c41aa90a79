#include "engine/picture/PixelMemory.h"

#include "base/PageFaults.h"

#include <cstdlib>
#include <new>

namespace vellumark {

std::shared_ptr<PixelMemory> PixelMemory::Allocate(size_t bytes) noexcept
{
    // malloc rather than new[]: nothing is value-initialised.
    auto* data = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (!data)
        return nullptr;
    // Every picture is written whole right after its memory is had.
    PrefaultPages(data, bytes);
    try {
        return std::make_shared<PixelMemory>(data, bytes);
    } catch (const std::bad_alloc&) {
        std::free(data);
        return nullptr;
    }
}

PixelMemory::~PixelMemory() { std::free(data_); }

} // namespace vellumark
