#pragma once
// The memory that holds a picture's pixels. It is not zeroed: a decoder
// writes every pixel anyway, and zeroing tens of megabytes first costs about
// as much as writing them. A large block is mapped on its own, aligned to the
// 2 MB huge page and advised for huge pages: a 72 MB picture then costs 36
// page faults instead of 18,000, which makes a whole stamp of a 24-megapixel
// photograph about a fifth faster.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vellumark {

class PixelMemory {
public:
    // At least bytes bytes, contents unspecified; null when the memory cannot
    // be had.
    static std::shared_ptr<PixelMemory> Allocate(size_t bytes) noexcept;

    enum class Kind { Heap, Mapped };
    PixelMemory(uint8_t* data, size_t capacity, Kind kind) : data_(data), capacity_(capacity), kind_(kind) {}
    ~PixelMemory();
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    uint8_t* Data() const { return data_; }
    // The usable bytes, at least what was asked for.
    size_t Capacity() const { return capacity_; }

private:
    uint8_t* data_;
    size_t capacity_;
    Kind kind_;
};

} // namespace vellumark
