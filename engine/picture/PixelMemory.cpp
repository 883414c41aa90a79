#include "engine/picture/PixelMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace vellumark {

namespace {

constexpr size_t kPrefaultFrom = size_t {1} << 20;

// A large block's pages are had in one call instead of one fault for each
// page that the decoder first writes: the same memory, taken in far fewer
// trips into the kernel. Every picture's memory is written whole right after
// it is had, so nothing is made resident that would not be anyway. Advice
// only: a kernel without it faults the pages in as they are written.
void PrefaultPages(uint8_t* data, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (bytes < kPrefaultFrom)
        return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
    if (end > start)
        (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace

std::shared_ptr<PixelMemory> PixelMemory::Allocate(size_t bytes) noexcept
{
    // malloc rather than new[]: nothing is value-initialised.
    auto* data = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (!data)
        return nullptr;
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
