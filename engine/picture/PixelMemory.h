#pragma once
// The memory that holds a picture's pixels. It is not zeroed: a decoder
// writes every pixel anyway, and zeroing tens of megabytes first would be a
// second pass over memory that is about to be filled.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vellumark {

class PixelMemory {
public:
    // At least bytes bytes, contents unspecified; null when the memory cannot
    // be had.
    static std::shared_ptr<PixelMemory> Allocate(size_t bytes) noexcept;

    PixelMemory(uint8_t* data, size_t capacity) : data_(data), capacity_(capacity) {}
    ~PixelMemory();
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    uint8_t* Data() const { return data_; }
    // The usable bytes, at least what was asked for.
    size_t Capacity() const { return capacity_; }

private:
    uint8_t* data_;
    size_t capacity_;
};

} // namespace vellumark
