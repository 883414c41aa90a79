#pragma once
// libjpeg-turbo called bare, as the test fixtures, the benchmarks' reference
// and the fuzzers call it: the error manager and its jump back, in one place.
// Links libjpeg-turbo alone, so that benchmarks and fuzzers can use it.
//
// libjpeg reports a fatal error through error_exit, which must not return and
// must not throw through the library's C frames. Here it longjmps back to the
// frame that made the library struct, which destroys it and reports the
// failure. The jump passes over the frames of the work function: whatever
// owns memory is kept outside it (captured by reference), so that the jump
// skips no destructor.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace vellumark::barejpeg {

// What a compressor wrote to memory: the library's buffer, freed with the object.
class CompressedStream {
public:
    CompressedStream() = default;
    CompressedStream(CompressedStream&& other) noexcept;
    CompressedStream(const CompressedStream&) = delete;
    CompressedStream& operator=(const CompressedStream&) = delete;
    CompressedStream& operator=(CompressedStream&&) = delete;
    ~CompressedStream();

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(data_, data_ + size_); }

private:
    friend CompressedStream Compress(const char* failure, const std::function<void(jpeg_compress_struct&)>& work);

    unsigned char* data_ = nullptr;
    unsigned long size_ = 0;
};

// Runs work on a fresh compressor whose destination is memory; work sets the
// parameters, starts, writes every row and finishes. An error of the library
// throws std::runtime_error(failure).
CompressedStream Compress(const char* failure, const std::function<void(jpeg_compress_struct&)>& work);

// Runs work on a fresh decompressor that reads the size bytes at data, with
// the library's warnings silenced; work reads the header and whatever else it
// needs. False when the library reported an error.
bool TryDecompress(const uint8_t* data, size_t size, const std::function<void(jpeg_decompress_struct&)>& work);
// The same on a whole stream; an error throws std::runtime_error(failure).
void Decompress(
    const std::vector<uint8_t>& jpeg, const char* failure, const std::function<void(jpeg_decompress_struct&)>& work);

} // namespace vellumark::barejpeg
