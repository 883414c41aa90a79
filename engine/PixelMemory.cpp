#include "engine/PixelMemory.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace vellumark {

namespace {

constexpr size_t kHugePage = size_t {2} << 20;

size_t RoundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

// A mapping that starts on a huge-page boundary: a larger one is made and the
// parts before the boundary and after the block are given back.
uint8_t* MapAligned(size_t bytes)
{
    const size_t span = bytes + kHugePage;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<uint8_t*>(mapped);
    auto* aligned = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(start), kHugePage));
    if (aligned > start)
        munmap(start, static_cast<size_t>(aligned - start));
    uint8_t* end = aligned + bytes;
    uint8_t* mappedEnd = start + span;
    if (mappedEnd > end)
        munmap(end, static_cast<size_t>(mappedEnd - end));
    // Advice only: without huge pages the block works the same, only slower.
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

} // namespace

std::shared_ptr<PixelMemory> PixelMemory::Allocate(size_t bytes) noexcept
{
    const bool large = bytes >= kHugePage;
    const size_t capacity = large ? RoundUp(bytes, static_cast<size_t>(sysconf(_SC_PAGESIZE))) : bytes;
    // malloc rather than new[] for a small block: nothing is value-initialised.
    auto* data = large ? MapAligned(capacity) : static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (!data)
        return nullptr;
    const Kind kind = large ? Kind::Mapped : Kind::Heap;
    try {
        return std::make_shared<PixelMemory>(data, capacity, kind);
    } catch (const std::bad_alloc&) {
        PixelMemory giveBack(data, capacity, kind); // its destructor returns the block
        return nullptr;
    }
}

PixelMemory::~PixelMemory()
{
    if (kind_ == Kind::Mapped)
        munmap(data_, capacity_);
    else
        std::free(data_);
}

} // namespace vellumark
