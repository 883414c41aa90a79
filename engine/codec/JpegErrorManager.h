#pragma once
// The error handling that every libjpeg call of the engine shares (the
// codec's files and the run's header read for its memory budget).
//
// libjpeg reports fatal errors through error_exit, which must not return and
// must not throw through the library's C frames. Each operation therefore
// calls setjmp in a frame that holds only the library structs and a guard
// that destroys them; error_exit longjmps back there, and the exception is
// thrown from that frame. Everything with a destructor lives in a job object
// owned by the caller, so a longjmp skips no C++ destructor.

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

namespace vellumark::jpeg {

enum class Failure { Library, TooManyScans, StreamMemory };

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    Failure failure;
    int scanLimit; // the allowance that a TooManyScans failure exceeded
    // The library met damaged or missing picture data and filled it in.
    bool dataDamaged;
};

// Installs the handlers: errors longjmp to err.jump; warnings and trace
// messages are never shown, so a damaged or cut-off stream decodes as far as
// the library can take it, and a warning that picture data was damaged or
// missing sets err.dataDamaged.
jpeg_error_mgr* InitErrors(ErrorManager& err);

ErrorManager& ErrorsOf(j_common_ptr cinfo);

// Ends the operation from inside a library callback.
[[noreturn]] void Abandon(j_common_ptr cinfo, Failure failure);

// Throws what a longjmp back to the operation's frame stands for: EJPEG with
// the familiar number, EStreamError, or EOutOfMemory with memoryMessage, which
// says what could not be done when the library ran out of memory.
[[noreturn]] void ThrowFailure(const ErrorManager& err, const char* memoryMessage);

constexpr const char* kStreamMemoryMessage = "Out of memory while expanding memory stream";
constexpr const char* kReadMemoryMessage = "Not enough memory to read the JPEG file";
constexpr const char* kDecodeMemoryMessage = "Not enough memory to decode the picture";
constexpr const char* kEncodeMemoryMessage = "Not enough memory to encode the picture";

class DecompressGuard {
public:
    explicit DecompressGuard(jpeg_decompress_struct& cinfo) : cinfo_(cinfo) {}
    ~DecompressGuard() { jpeg_destroy_decompress(&cinfo_); }
    DecompressGuard(const DecompressGuard&) = delete;
    DecompressGuard& operator=(const DecompressGuard&) = delete;

private:
    jpeg_decompress_struct& cinfo_;
};

class CompressGuard {
public:
    explicit CompressGuard(jpeg_compress_struct& cinfo) : cinfo_(cinfo) {}
    ~CompressGuard() { jpeg_destroy_compress(&cinfo_); }
    CompressGuard(const CompressGuard&) = delete;
    CompressGuard& operator=(const CompressGuard&) = delete;

private:
    jpeg_compress_struct& cinfo_;
};

} // namespace vellumark::jpeg
