#pragma once
// Taking a large block's pages in one call instead of one fault for each page
// as it is first written: the same memory, in far fewer trips into the
// kernel. Only for memory that is written whole right after, so that nothing
// is made resident that would not be anyway.

#include <cstddef>

namespace vellumark {

// Advice only, for blocks of 1 MiB and more: a kernel without it faults the
// pages in as they are written.
void PrefaultPages(void* data, size_t bytes) noexcept;

} // namespace vellumark
