#include "base/PageFaults.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace vellumark {

namespace {

constexpr size_t kPrefaultFrom = size_t {1} << 20;

} // namespace

void PrefaultPages(void* data, size_t bytes) noexcept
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

} // namespace vellumark
