#include "engine/JpegImage.h"

#include "base/Errors.h"
#include "engine/ExifOrientation.h"
#include "base/FileCloser.h"
#include "engine/JpegLimits.h"
#include "engine/MetadataMarkers.h"
#include "base/SafeFileWriter.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports fatal errors through error_exit, which must not return and
// must not throw through the library's C frames. Each operation therefore
// calls setjmp in a frame that holds only the library structs and a guard
// that destroys them; error_exit longjmps back there, and the exception is
// thrown from that frame. Everything with a destructor lives in a job object
// owned by the caller, so a longjmp skips no C++ destructor.

namespace vellumark {

namespace {

constexpr const char* kStreamMemoryMessage = "Out of memory while expanding memory stream";

enum class Failure { Library, TooManyScans, StreamMemory };

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    Failure failure;
    int scanLimit; // the allowance that a TooManyScans failure exceeded
};

ErrorManager& ErrorsOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void Abandon(j_common_ptr cinfo, Failure failure)
{
    ErrorManager& err = ErrorsOf(cinfo);
    err.failure = failure;
    longjmp(err.jump, 1);
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) { Abandon(cinfo, Failure::Library); }
// Warnings and trace messages are neither shown nor counted: a damaged or cut
// off stream decodes as far as the library can take it.
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}
void FormatNothing(j_common_ptr, char*) {}

jpeg_error_mgr* InitErrors(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
    err.pub.format_message = FormatNothing;
    err.failure = Failure::Library;
    return &err.pub;
}

// The numbers users meet with real files are those of libjpeg release 6a;
// libjpeg-turbo has renumbered its messages, so they are found by name.
int ShownNumber(int code)
{
    switch (code) {
    case JERR_ARITH_NOTIMPL:
        return 1;
    case JERR_BAD_PRECISION:
        return 13;
    case JERR_IMAGE_TOO_BIG:
        return 40;
    case JERR_INPUT_EMPTY:
        return 41;
    case JERR_NO_IMAGE:
        return 50;
    case JERR_NO_SOI:
        return 52;
    case JERR_SOF_NO_SOS:
        return 58;
    default:
        return code;
    }
}

// memoryMessage says what could not be done when the library runs out of
// memory for its own buffers, which its bare number would not tell the user.
[[noreturn]] void ThrowFailure(const ErrorManager& err, const char* memoryMessage)
{
    switch (err.failure) {
    case Failure::TooManyScans:
        throw EJPEG(0, FormatMessage("Damaged JPEG file: more than %d scans", err.scanLimit));
    case Failure::StreamMemory:
        throw EStreamError(kStreamMemoryMessage);
    case Failure::Library:
        break;
    }
    if (err.pub.msg_code == JERR_OUT_OF_MEMORY)
        throw EOutOfMemory(memoryMessage);
    throw EJPEG(ShownNumber(err.pub.msg_code));
}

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

// ---- reading the file ------------------------------------------------------

std::vector<uint8_t> ReadWholeFile(const std::string& path, timespec& modified)
{
    // Non-blocking, so that a named pipe cannot hang the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EFOpenError(path);
    FileCloser closer(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        throw EFOpenError(path);
    modified = st.st_mtim;
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxJpegFileBytes) {
        throw EJPEG(40, FormatMessage("File too large to open: %llu bytes (the limit is %llu MB)",
                                      static_cast<unsigned long long>(st.st_size),
                                      static_cast<unsigned long long>(kMaxJpegFileBytes / 1000000)));
    }
    const size_t size = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::exception&) {
        throw EStreamError(kStreamMemoryMessage);
    }
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got < size)
        throw EReadError();
    return bytes;
}

// ---- decoding --------------------------------------------------------------

struct ScanLimit {
    jpeg_progress_mgr pub;
    int maxScans;
};

// The library calls this between steps of absorbing input, so a stream of
// endless scans is stopped before it has cost more than the limit's passes.
void CheckScanCount(j_common_ptr cinfo)
{
    const auto* limit = reinterpret_cast<const ScanLimit*>(cinfo->progress);
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > limit->maxScans) {
        ErrorsOf(cinfo).scanLimit = limit->maxScans;
        Abandon(cinfo, Failure::TooManyScans);
    }
}

struct DecodeJob {
    const std::vector<uint8_t>& stream;
    bool eightBit;
    Bitmap image;
    std::vector<JSAMPROW> rows;
    std::vector<uint8_t> samples; // one library row, when it cannot go straight into the picture
    JpegMetadata metadata;
};

void ParseHeaderSteps(jpeg_decompress_struct& cinfo, const std::vector<uint8_t>& stream)
{
    jpeg_mem_src(&cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&cinfo, TRUE);
}

void ParseHeader(const std::vector<uint8_t>& stream)
{
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    cinfo.err = InitErrors(err);
    DecompressGuard guard(cinfo);
    if (setjmp(err.jump))
        ThrowFailure(err, kReadMemoryMessage);
    jpeg_create_decompress(&cinfo);
    ParseHeaderSteps(cinfo, stream);
}

int OrientationOf(const jpeg_decompress_struct& cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return ExifOrientation(m->data, m->data_length);
    }
    return 1;
}

uint8_t MulDiv255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// One library row into the picture at its upright places. CMYK samples become
// RGB: Adobe writes them inverted (0 = full ink), others as ink amounts.
void PlaceRow(const uint8_t* samples, int width, int y, int components, bool adobeInverted, uint8_t* bits,
              const UprightPlacement& at, int bytesPerPixel)
{
    uint8_t* dst = bits + at.origin + static_cast<ptrdiff_t>(y) * at.stepY;
    if (components == 4) {
        for (int x = 0; x < width; ++x, samples += 4, dst += at.stepX) {
            const unsigned k = adobeInverted ? samples[3] : 255u - samples[3];
            for (int c = 0; c < 3; ++c)
                dst[c] = MulDiv255(adobeInverted ? samples[c] : 255u - samples[c], k);
        }
        return;
    }
    if (bytesPerPixel == 1) {
        for (int x = 0; x < width; ++x, dst += at.stepX)
            *dst = samples[x];
        return;
    }
    for (int x = 0; x < width; ++x, samples += 3, dst += at.stepX) {
        dst[0] = samples[0];
        dst[1] = samples[1];
        dst[2] = samples[2];
    }
}

void DecodeSteps(jpeg_decompress_struct& cinfo, ScanLimit& scanLimit, DecodeJob& job)
{
    jpeg_mem_src(&cinfo, job.stream.data(), static_cast<unsigned long>(job.stream.size()));
    SaveMetadataMarkers(cinfo);
    jpeg_read_header(&cinfo, TRUE);
    ReadMetadataMarkers(cinfo, job.metadata);

    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    cinfo.do_block_smoothing = TRUE;

    const bool cmyk = cinfo.out_color_space == JCS_CMYK;
    if (cinfo.out_color_space != JCS_GRAYSCALE && cinfo.out_color_space != JCS_RGB && !cmyk) {
        // Two or more than four components fit neither picture format; asking
        // for RGB lets the library refuse them with its own error.
        cinfo.out_color_space = JCS_RGB;
    }
    // The quantizers take one or three components only, so CMYK stays 24-bit.
    const bool indexed = !cmyk && (cinfo.out_color_space == JCS_GRAYSCALE || job.eightBit);
    if (indexed) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = 236;
    }

    if (static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height > kMaxJpegPixels) {
        throw EJPEG(40, FormatMessage("Picture too large to open: %u x %u pixels (the limit is %u megapixels)",
                                      cinfo.image_width, cinfo.image_height,
                                      static_cast<unsigned>(kMaxJpegPixels / 1000000)));
    }
    scanLimit.pub.progress_monitor = CheckScanCount;
    scanLimit.maxScans = MaxJpegScansFor(static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height);
    cinfo.progress = &scanLimit.pub;

    jpeg_start_decompress(&cinfo);

    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    const int orientation = OrientationOf(cinfo);
    const bool swap = OrientationSwapsSides(orientation);
    job.image.Reset(swap ? height : width, swap ? width : height, indexed ? PixelLayout::Indexed8 : PixelLayout::Rgb24);

    if (indexed) {
        std::vector<PaletteEntry> palette(static_cast<size_t>(cinfo.actual_number_of_colors));
        const bool gray = cinfo.out_color_components == 1;
        for (size_t i = 0; i < palette.size(); ++i) {
            palette[i].red = cinfo.colormap[0][i];
            palette[i].green = cinfo.colormap[gray ? 0 : 1][i];
            palette[i].blue = cinfo.colormap[gray ? 0 : 2][i];
        }
        job.image.SetPalette(std::move(palette));
    }

    if (orientation == 1 && !cmyk) {
        // The library writes straight into the picture's rows.
        job.rows.resize(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            job.rows[static_cast<size_t>(y)] = job.image.Row(y);
        while (cinfo.output_scanline < cinfo.output_height) {
            jpeg_read_scanlines(&cinfo, job.rows.data() + cinfo.output_scanline,
                                cinfo.output_height - cinfo.output_scanline);
        }
    } else {
        const int bpp = job.image.BytesPerPixel();
        const UprightPlacement at = PlaceUpright(orientation, width, height, job.image.Stride(), bpp);
        const int components = cinfo.output_components;
        job.samples.resize(static_cast<size_t>(width) * static_cast<size_t>(components));
        JSAMPROW row[1] = {job.samples.data()};
        const bool adobeInverted = cinfo.saw_Adobe_marker;
        while (cinfo.output_scanline < cinfo.output_height) {
            const int y = static_cast<int>(cinfo.output_scanline);
            jpeg_read_scanlines(&cinfo, row, 1);
            PlaceRow(job.samples.data(), width, y, components, adobeInverted, job.image.Bits(), at, bpp);
        }
    }
    jpeg_finish_decompress(&cinfo);
}

void Decode(DecodeJob& job)
{
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    ScanLimit scanLimit {};
    cinfo.err = InitErrors(err);
    DecompressGuard guard(cinfo);
    if (setjmp(err.jump))
        ThrowFailure(err, kDecodeMemoryMessage);
    jpeg_create_decompress(&cinfo);
    DecodeSteps(cinfo, scanLimit, job);
}

// ---- encoding --------------------------------------------------------------

// A destination that gathers the output in a vector, doubling it when full.
struct VectorDestination {
    jpeg_destination_mgr pub;
    std::vector<uint8_t>* out;
};

constexpr size_t kFirstOutputSize = 64 * 1024;

bool GrowOutput(std::vector<uint8_t>& out) noexcept
{
    try {
        out.resize(out.empty() ? kFirstOutputSize : out.size() * 2);
        return true;
    } catch (...) {
        return false;
    }
}

VectorDestination& DestinationOf(j_compress_ptr cinfo) { return *reinterpret_cast<VectorDestination*>(cinfo->dest); }

void InitDestination(j_compress_ptr cinfo)
{
    std::vector<uint8_t>& out = *DestinationOf(cinfo).out;
    out.clear();
    if (!GrowOutput(out))
        Abandon(reinterpret_cast<j_common_ptr>(cinfo), Failure::StreamMemory);
    cinfo->dest->next_output_byte = out.data();
    cinfo->dest->free_in_buffer = out.size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    // The library hands back the whole buffer as full, whatever free_in_buffer says.
    std::vector<uint8_t>& out = *DestinationOf(cinfo).out;
    const size_t used = out.size();
    if (!GrowOutput(out))
        Abandon(reinterpret_cast<j_common_ptr>(cinfo), Failure::StreamMemory);
    cinfo->dest->next_output_byte = out.data() + used;
    cinfo->dest->free_in_buffer = out.size() - used;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    std::vector<uint8_t>& out = *DestinationOf(cinfo).out;
    out.resize(out.size() - cinfo->dest->free_in_buffer);
}

struct EncodeJob {
    const Bitmap& image;
    int quality;
    bool grayscale;
    bool progressive;
    std::vector<uint8_t> out;
    std::vector<JSAMPROW> rows;
    std::vector<uint8_t> rgbRow; // an indexed row in 24-bit form
    OutputMetadata metadata;
};

void EncodeSteps(jpeg_compress_struct& cinfo, VectorDestination& dest, EncodeJob& job)
{
    dest.out = &job.out;
    dest.pub.init_destination = InitDestination;
    dest.pub.empty_output_buffer = EmptyOutputBuffer;
    dest.pub.term_destination = TermDestination;
    cinfo.dest = &dest.pub;

    const Bitmap& image = job.image;
    const int width = image.Width();
    const int height = image.Height();
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job.quality, TRUE);
    if (job.grayscale)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (job.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    WriteMetadataMarkers(cinfo, job.metadata);

    if (image.Layout() == PixelLayout::Indexed8) {
        // Only an indexed picture needs its colours looked up, one row at a time.
        job.rgbRow.resize(static_cast<size_t>(width) * 3);
        JSAMPROW row[1] = {job.rgbRow.data()};
        while (cinfo.next_scanline < cinfo.image_height) {
            image.RowAsRgb(static_cast<int>(cinfo.next_scanline), job.rgbRow.data());
            jpeg_write_scanlines(&cinfo, row, 1);
        }
    } else {
        // A 24-bit row already holds red, green and blue in the library's order.
        job.rows.resize(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            job.rows[static_cast<size_t>(y)] = const_cast<uint8_t*>(image.Row(y));
        while (cinfo.next_scanline < cinfo.image_height) {
            jpeg_write_scanlines(&cinfo, job.rows.data() + cinfo.next_scanline,
                                 cinfo.image_height - cinfo.next_scanline);
        }
    }
    jpeg_finish_compress(&cinfo);
}

void Encode(EncodeJob& job)
{
    jpeg_compress_struct cinfo {};
    ErrorManager err {};
    VectorDestination dest {};
    cinfo.err = InitErrors(err);
    CompressGuard guard(cinfo);
    if (setjmp(err.jump))
        ThrowFailure(err, kEncodeMemoryMessage);
    jpeg_create_compress(&cinfo);
    EncodeSteps(cinfo, dest, job);
}

} // namespace

TJPEGImage::TJPEGImage(uint8_t defaultPixelFormat) : pixelFormat_(defaultPixelFormat) {}

void TJPEGImage::LoadJpegFile(const std::string& path)
{
    timespec modified {};
    std::vector<uint8_t> bytes = ReadWholeFile(path, modified);
    metadata_ = {};
    sourceTime_ = modified;
    image_.Clear();
    hasImage_ = false;
    stream_ = std::move(bytes);
    hasStream_ = true;
    state_ = JpegState::Loaded;
    // The library itself refuses an empty source, so an empty file fails only
    // when it is decoded.
    if (!stream_.empty())
        ParseHeader(stream_);
}

const Bitmap& TJPEGImage::DecodeJpeg()
{
    if (hasImage_)
        return image_;
    DecodeJob job {stream_, pixelFormat_ == 1, {}, {}, {}, {}};
    try {
        Decode(job);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kDecodeMemoryMessage);
    }
    image_ = std::move(job.image);
    metadata_ = std::move(job.metadata);
    hasImage_ = true;
    state_ = JpegState::Decoded;
    return image_;
}

int TJPEGImage::Width() const { return hasImage_ ? image_.Width() : 0; }

int TJPEGImage::Height() const { return hasImage_ ? image_.Height() : 0; }

void TJPEGImage::ReplaceImage(const Bitmap& image)
{
    if (&image != &image_) {
        const bool sameShape = hasImage_ && image_.Layout() == image.Layout() && image_.Width() == image.Width() &&
                               image_.Height() == image.Height() && !image.Empty();
        if (sameShape) {
            // The stamped picture usually has the decoded one's shape: reusing
            // its memory spares a fresh full-size allocation.
            std::memcpy(image_.Bits(), image.Bits(), image.Stride() * static_cast<size_t>(image.Height()));
            image_.SetPalette(image.Palette());
        } else {
            Bitmap copy(image);
            image_ = std::move(copy);
        }
    }
    hasImage_ = true;
    stream_.clear();
    stream_.shrink_to_fit();
    hasStream_ = false;
    state_ = JpegState::Replaced;
}

void TJPEGImage::SaveJpegFile(const std::string& path)
{
    // A target that cannot be written fails before the work of encoding. The
    // output replaces the name itself, never what a link there points to.
    CheckTargetWritable(path, LinkHandling::ReplaceLink);
    if (!hasStream_)
        EncodeJpeg();
    const bool keepTime = metadataChoices_.keepModificationTime && sourceTime_;
    WriteFileSafely(
        path, stream_.data(), stream_.size(), LinkHandling::ReplaceLink, keepTime ? &*sourceTime_ : nullptr);
}

void TJPEGImage::EncodeJpeg()
{
    EncodeJob job {image_, compressionQuality_, grayscale_ != 0, progressiveEncoding_ != 0, {}, {}, {}, {}};
    try {
        job.metadata = MetadataForOutput(metadata_, metadataChoices_, grayscale_ != 0);
        Encode(job);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(kEncodeMemoryMessage);
    }
    stream_ = std::move(job.out);
    hasStream_ = true;
    state_ = JpegState::Encoded;
}

} // namespace vellumark
