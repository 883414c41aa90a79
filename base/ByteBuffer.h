#pragma once
// Bytes that are written whole right after they are had: a file read into
// memory, an encoder's output. A std::vector whose resize leaves the new
// bytes as the allocation gives them, where std::allocator's would zero them
// first, a pass over memory that the read or the encoder makes again.
// Whoever grows one writes every byte up to its size, or shrinks it to what
// was written.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vellumark {

template <class T> class DefaultInitAllocator : public std::allocator<T> {
public:
    DefaultInitAllocator() noexcept = default;
    template <class U> DefaultInitAllocator(const DefaultInitAllocator<U>& other) noexcept : std::allocator<T>(other) {}

    // An element made without a value is default-initialised: a byte keeps
    // what the memory held. The names are the allocator interface's.
    template <class U>
    // NOLINTNEXTLINE(readability-identifier-naming)
    void construct(U* where) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(where)) U;
    }
    template <class U, class... Args>
    // NOLINTNEXTLINE(readability-identifier-naming)
    void construct(U* where, Args&&... args)
    {
        ::new (static_cast<void*>(where)) U(std::forward<Args>(args)...);
    }
};

class ByteBuffer : public std::vector<uint8_t, DefaultInitAllocator<uint8_t>> {
public:
    using std::vector<uint8_t, DefaultInitAllocator<uint8_t>>::vector;

    // A copy in a plain vector, for code that keeps its bytes in one.
    operator std::vector<uint8_t>() const { return std::vector<uint8_t>(begin(), end()); }
};

// The same bytes, whichever kind of vector holds them (either way round).
inline bool operator==(const ByteBuffer& a, const std::vector<uint8_t>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
inline bool operator==(const ByteBuffer& a, const ByteBuffer& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace vellumark
