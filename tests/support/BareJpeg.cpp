#include "tests/support/BareJpeg.h"

#include <csetjmp>
#include <cstdlib>
#include <stdexcept>

namespace vellumark::barejpeg {

namespace {

struct JumpingErrors {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

[[noreturn]] void JumpBack(j_common_ptr cinfo) { longjmp(reinterpret_cast<JumpingErrors*>(cinfo->err)->jump, 1); }

} // namespace

CompressedStream::CompressedStream(CompressedStream&& other) noexcept : data_(other.data_), size_(other.size_)
{
    other.data_ = nullptr;
    other.size_ = 0;
}

CompressedStream::~CompressedStream() { std::free(data_); }

CompressedStream Compress(const char* failure, const std::function<void(jpeg_compress_struct&)>& work)
{
    CompressedStream stream;
    jpeg_compress_struct cinfo {};
    JumpingErrors err {};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JumpBack;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        throw std::runtime_error(failure);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &stream.data_, &stream.size_);
    try {
        work(cinfo);
    } catch (...) {
        jpeg_destroy_compress(&cinfo);
        throw;
    }
    jpeg_destroy_compress(&cinfo);
    return stream;
}

bool TryDecompress(const uint8_t* data, size_t size, const std::function<void(jpeg_decompress_struct&)>& work)
{
    jpeg_decompress_struct cinfo {};
    JumpingErrors err {};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JumpBack;
    err.mgr.emit_message = [](j_common_ptr, int) {};
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    try {
        work(cinfo);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

void Decompress(
    const std::vector<uint8_t>& jpeg, const char* failure, const std::function<void(jpeg_decompress_struct&)>& work)
{
    if (!TryDecompress(jpeg.data(), jpeg.size(), work))
        throw std::runtime_error(failure);
}

} // namespace vellumark::barejpeg
