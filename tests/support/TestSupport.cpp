#include "tests/support/TestSupport.h"

#include "base/WholeNumber.h"
#include "tests/support/BareJpeg.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace vellumark::test {

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "vellumark-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Read-only folders would stop the removal of what they hold.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

CurrentDirGuard::CurrentDirGuard() : saved_(fs::current_path()) {}
CurrentDirGuard::~CurrentDirGuard()
{
    std::error_code ec;
    fs::current_path(saved_, ec);
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

OutsideFolder::OutsideFolder() : photoBytes_ {5, 4, 3, 2, 1}
{
    WriteBytes(Photo(), photoBytes_);
    fs::permissions(Photo(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    if (mkfifo(Pipe().c_str(), 0666) != 0)
        throw std::runtime_error("mkfifo failed");
    hasDevice_ = mknod(Device().c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

std::string OutsideFolder::Changes() const
{
    std::string changes;
    if (ReadBytes(Photo()) != photoBytes_)
        changes += "photo's bytes; ";
    struct stat st {};
    if (stat(Photo().c_str(), &st) != 0 || (st.st_mode & 07777) != 0640)
        changes += "photo's mode; ";
    if (!fs::is_fifo(Pipe()))
        changes += "pipe; ";
    if (hasDevice_ && !fs::is_character_file(Device()))
        changes += "device; ";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> made = hasDevice_ ? std::vector<std::string> {"null", "photo.jpg", "pipe"}
                                                     : std::vector<std::string> {"photo.jpg", "pipe"};
    if (names != made)
        changes += "names; ";
    return changes;
}

std::vector<uint8_t> MakeJpeg(const JpegFixture& f)
{
    std::vector<uint8_t> row(static_cast<size_t>(f.width) * static_cast<size_t>(f.components));
    return barejpeg::Compress("fixture encoding failed", [&](jpeg_compress_struct& cinfo) {
        cinfo.image_width = static_cast<JDIMENSION>(f.width);
        cinfo.image_height = static_cast<JDIMENSION>(f.height);
        cinfo.input_components = f.components;
        cinfo.in_color_space = f.components == 1 ? JCS_GRAYSCALE : f.components == 4 ? JCS_CMYK : JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, f.quality, TRUE);
        if (f.progressive)
            jpeg_simple_progression(&cinfo);
        cinfo.arith_code = f.arithmetic ? TRUE : FALSE;
        cinfo.restart_interval = static_cast<unsigned int>(f.restartInterval);
        cinfo.density_unit = static_cast<UINT8>(f.densityUnit);
        cinfo.X_density = static_cast<UINT16>(f.xDensity);
        cinfo.Y_density = static_cast<UINT16>(f.yDensity);
        jpeg_start_compress(&cinfo, TRUE);
        for (const auto& [marker, payload] : f.markers)
            jpeg_write_marker(&cinfo, marker, payload.data(), static_cast<unsigned int>(payload.size()));
        if (!f.iccProfile.empty())
            jpeg_write_icc_profile(&cinfo, f.iccProfile.data(), static_cast<unsigned int>(f.iccProfile.size()));
        while (cinfo.next_scanline < cinfo.image_height) {
            const int y = static_cast<int>(cinfo.next_scanline);
            for (int x = 0; x < f.width; ++x) {
                uint8_t* p = row.data() + static_cast<size_t>(x) * static_cast<size_t>(f.components);
                if (f.pixel) {
                    f.pixel(x, y, p);
                } else {
                    for (int c = 0; c < f.components; ++c)
                        p[c] = static_cast<uint8_t>((x * 255 / std::max(1, f.width - 1) + c * 60 + y * 3) & 0xFF);
                }
            }
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_compress(&cinfo);
    }).Bytes();
}

void WriteJpeg(const std::string& path, const JpegFixture& fixture) { WriteBytes(path, MakeJpeg(fixture)); }

size_t FindMarker(const std::vector<uint8_t>& jpeg, uint8_t code)
{
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code)
            return i;
    }
    throw std::runtime_error("marker not found");
}

std::vector<uint8_t> WithFrame(std::vector<uint8_t> jpeg, int precision, int width, int height)
{
    size_t sof = std::string::npos;
    for (size_t i = 0; i + 1 < jpeg.size() && sof == std::string::npos; ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
            sof = i;
    }
    if (sof == std::string::npos || sof + 8 >= jpeg.size())
        throw std::runtime_error("frame header not found");
    jpeg[sof + 4] = static_cast<uint8_t>(precision);
    jpeg[sof + 5] = static_cast<uint8_t>(height >> 8);
    jpeg[sof + 6] = static_cast<uint8_t>(height);
    jpeg[sof + 7] = static_cast<uint8_t>(width >> 8);
    jpeg[sof + 8] = static_cast<uint8_t>(width);
    return jpeg;
}

std::vector<uint8_t> WithRepeatedLastScan(const std::vector<uint8_t>& progressive, int scans)
{
    size_t lastScan = 0;
    for (size_t i = 0; i + 1 < progressive.size(); ++i) {
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA)
            lastScan = i;
    }
    // The scan runs up to the end-of-image marker, which goes after the repeats.
    const std::vector<uint8_t> scan(progressive.begin() + static_cast<ptrdiff_t>(lastScan), progressive.end() - 2);
    std::vector<uint8_t> bomb(progressive.begin(), progressive.end() - 2);
    for (int i = 0; i < scans; ++i)
        bomb.insert(bomb.end(), scan.begin(), scan.end());
    bomb.insert(bomb.end(), {0xFF, 0xD9});
    return bomb;
}

DecodedJpeg DecodeJpegStream(const std::vector<uint8_t>& jpeg)
{
    DecodedJpeg result;
    barejpeg::Decompress(jpeg, "fixture decoding failed", [&](jpeg_decompress_struct& cinfo) {
        jpeg_read_header(&cinfo, TRUE);
        result.progressive = jpeg_has_multiple_scans(&cinfo);
        jpeg_start_decompress(&cinfo);
        result.width = static_cast<int>(cinfo.output_width);
        result.height = static_cast<int>(cinfo.output_height);
        result.components = cinfo.output_components;
        const size_t rowBytes = static_cast<size_t>(result.width) * static_cast<size_t>(result.components);
        result.samples.resize(rowBytes * static_cast<size_t>(result.height));
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[1] = {result.samples.data() + rowBytes * cinfo.output_scanline};
            jpeg_read_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_decompress(&cinfo);
    });
    return result;
}

namespace {

// Reads the stream's header, with the markers of saveCode kept when it is
// not 0, and hands the decompressor to read.
template <typename Read> auto FromHeader(const std::vector<uint8_t>& jpeg, int saveCode, Read read)
{
    decltype(read(std::declval<jpeg_decompress_struct&>())) result {};
    barejpeg::Decompress(jpeg, "fixture header reading failed", [&](jpeg_decompress_struct& cinfo) {
        if (saveCode)
            jpeg_save_markers(&cinfo, saveCode, 0xFFFF);
        jpeg_read_header(&cinfo, TRUE);
        result = read(cinfo);
    });
    return result;
}

} // namespace

int LuminanceDcQuantizer(const std::vector<uint8_t>& jpeg)
{
    return FromHeader(jpeg, 0, [](jpeg_decompress_struct& cinfo) {
        return cinfo.quant_tbl_ptrs[0] ? static_cast<int>(cinfo.quant_tbl_ptrs[0]->quantval[0]) : -1;
    });
}

std::vector<uint8_t> IccProfileOf(const std::vector<uint8_t>& jpeg)
{
    return FromHeader(jpeg, JPEG_APP0 + 2, [](jpeg_decompress_struct& cinfo) {
        JOCTET* data = nullptr;
        unsigned size = 0;
        std::vector<uint8_t> profile;
        if (jpeg_read_icc_profile(&cinfo, &data, &size))
            profile.assign(data, data + size);
        free(data);
        return profile;
    });
}

void WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> MakeCameraExif(const CameraExifFixture& f)
{
    auto put16 = [&](std::vector<uint8_t>& b, size_t at, unsigned v) {
        b[at] = static_cast<uint8_t>(f.bigEndian ? v >> 8 : v);
        b[at + 1] = static_cast<uint8_t>(f.bigEndian ? v : v >> 8);
    };
    auto put32 = [&](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        put16(b, at + (f.bigEndian ? 0 : 2), v >> 16);
        put16(b, at + (f.bigEndian ? 2 : 0), v & 0xFFFF);
    };
    const uint8_t order = f.bigEndian ? 'M' : 'I';
    std::vector<uint8_t> tiff = {order, order, 0, 0, 0, 0, 0, 0};
    put16(tiff, 2, 42);
    put32(tiff, 4, 8);
    struct Entry {
        uint16_t tag;
        std::string text; // ASCII; empty for the others
        uint16_t type = 2; // ASCII, LONG (the directory pointer), SHORT or RATIONAL
        uint32_t numerator = 0;
        uint32_t denominator = 0;
    };
    // A directory at the end of the block, its long values after it; gives
    // the offset of each entry.
    auto addDirectory = [&](const std::vector<Entry>& entries) {
        const size_t at = tiff.size();
        tiff.resize(at + 2 + entries.size() * 12 + 4, 0);
        put16(tiff, at, static_cast<unsigned>(entries.size()));
        std::vector<size_t> slots;
        for (size_t i = 0; i < entries.size(); ++i) {
            const size_t e = at + 2 + i * 12;
            slots.push_back(e);
            put16(tiff, e, entries[i].tag);
            put16(tiff, e + 2, entries[i].type);
            put32(tiff, e + 4, 1);
            if (entries[i].type == 4) // filled in by the caller
                continue;
            if (entries[i].type == 3) {
                put16(tiff, e + 8, entries[i].numerator);
                continue;
            }
            if (entries[i].type == 5) {
                put32(tiff, e + 8, static_cast<uint32_t>(tiff.size()));
                tiff.resize(tiff.size() + 8);
                put32(tiff, tiff.size() - 8, entries[i].numerator);
                put32(tiff, tiff.size() - 4, entries[i].denominator);
                continue;
            }
            const std::string& text = entries[i].text;
            put32(tiff, e + 4, static_cast<uint32_t>(text.size() + 1));
            if (text.size() + 1 <= 4) {
                std::copy(text.begin(), text.end(), tiff.begin() + static_cast<ptrdiff_t>(e + 8));
                continue;
            }
            put32(tiff, e + 8, static_cast<uint32_t>(tiff.size()));
            tiff.insert(tiff.end(), text.begin(), text.end());
            tiff.push_back(0);
        }
        return slots;
    };
    std::vector<Entry> exif;
    if (!f.dateTimeOriginal.empty())
        exif.push_back({0x9003, f.dateTimeOriginal});
    if (f.exposure[1] != 0)
        exif.push_back({0x829A, "", 5, f.exposure[0], f.exposure[1]});
    if (f.fNumber[1] != 0)
        exif.push_back({0x829D, "", 5, f.fNumber[0], f.fNumber[1]});
    if (f.iso != 0)
        exif.push_back({0x8827, "", 3, f.iso, 0});
    if (f.focal[1] != 0)
        exif.push_back({0x920A, "", 5, f.focal[0], f.focal[1]});
    if (!f.lens.empty())
        exif.push_back({0xA434, f.lens});
    std::vector<Entry> ifd0;
    if (!f.make.empty())
        ifd0.push_back({0x010F, f.make});
    if (!f.model.empty())
        ifd0.push_back({0x0110, f.model});
    if (!f.artist.empty())
        ifd0.push_back({0x013B, f.artist});
    if (!f.copyright.empty())
        ifd0.push_back({0x8298, f.copyright});
    if (!exif.empty())
        ifd0.push_back({0x8769, "", 4});
    const std::vector<size_t> slots = addDirectory(ifd0);
    if (!exif.empty()) {
        put32(tiff, slots.back() + 8, static_cast<uint32_t>(tiff.size()));
        addDirectory(exif);
    }
    static const uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    tiff.insert(tiff.begin(), std::begin(kExifId), std::end(kExifId));
    return tiff;
}

void FakeOptions::Log(const char* name)
{
    reads.emplace_back(name);
    if (onRead)
        onRead(name);
}

// Each read logs first and then returns the value current after the hook, so a
// hook can model a change the user makes at that moment.
#define VM_READ(Type, Name, field)                                                                                     \
    Type FakeOptions::Name()                                                                                           \
    {                                                                                                                  \
        Log(#Name);                                                                                                    \
        return field;                                                                                                  \
    }
ExtraOptions FakeOptions::Extras()
{
    extrasReadAt.push_back(reads.size());
    return extras;
}

VM_READ(std::string, StampText, stampText)
VM_READ(std::string, FontName, fontName)
VM_READ(int32_t, TextColor, textColor)
VM_READ(int32_t, BackgroundColor, backgroundColor)
VM_READ(bool, OpaqueBackground, opaqueBackground)
VM_READ(int32_t, OffsetX, offsetX)
VM_READ(int32_t, OffsetY, offsetY)
VM_READ(OffsetUnitKind, OffsetUnit, offsetUnit)
VM_READ(bool, RenameOutput, renameOutput)
VM_READ(bool, OverwriteExisting, overwriteExisting)
VM_READ(bool, FileScopeSelectedFiles, selectedFiles)
VM_READ(bool, FileScopeAllFiles, allFiles)
VM_READ(int32_t, PixelFormat, pixelFormat)
VM_READ(int32_t, Performance, performance)
VM_READ(bool, ProgressiveDisplay, progressiveDisplay)
VM_READ(bool, ProgressiveEncoding, progressiveEncoding)
VM_READ(int32_t, Grayscale, grayscale)
VM_READ(int32_t, CompressionQuality, compressionQuality)
#undef VM_READ

int32_t FakeOptions::FontSize()
{
    Log("FontSize");
    return StrToInt(fontSizeText);
}

void FakeHost::ProcessEvents()
{
    calls.emplace_back("ProcessEvents");
    ++processEventsCount;
    if (onProcessEvents)
        onProcessEvents();
}
void FakeHost::PictureChanged() { calls.emplace_back("PictureChanged"); }
void FakeHost::RepaintPreview() { calls.emplace_back("RepaintPreview"); }
void FakeHost::InvalidatePreview() { calls.emplace_back("InvalidatePreview"); }
bool FakeHost::ConfirmWithDetail(const std::string& message, const std::string& detail)
{
    const bool yes = Confirm(message);
    questionDetails.back() = detail;
    return yes;
}
bool FakeHost::Confirm(const std::string& message)
{
    calls.emplace_back("Confirm");
    questions.push_back(message);
    questionDetails.emplace_back();
    if (onConfirm)
        onConfirm();
    if (!answers.empty()) {
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    return answer;
}
std::string FakeHost::OutputPathInstead(const std::string& path)
{
    askedInstead.push_back(path);
    return pathInstead ? pathInstead(path) : std::string();
}
void FakeHost::SetCaption(const std::string& caption)
{
    calls.emplace_back("SetCaption");
    captions.push_back(caption);
}
PointerShape FakeHost::Pointer() { return pointer; }
void FakeHost::SetPointer(PointerShape shape)
{
    pointer = shape;
    pointerHistory.push_back(shape);
}
PixelSize FakeHost::PreviewAreaSize() { return previewSize; }
uint32_t FakeHost::SystemColor(int index)
{
    calls.emplace_back("SystemColor");
    return systemColor(index);
}
int FakeHost::ScreenPixelsPerInchY() { return pixelsPerInch; }
int FakeHost::DisplayBitsPerPixel() { return bitsPerPixel; }
void FakeHost::ShowRunProgress(int index, int count, const std::string& name)
{
    calls.emplace_back("ShowRunProgress");
    progress.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + name);
}

} // namespace vellumark::test
