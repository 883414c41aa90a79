#pragma once
// Fixtures shared by the tests and the benchmarks: a temporary folder, JPEG
// files made with libjpeg-turbo itself, and fakes of the window's two
// interfaces. It needs no GoogleTest, so that the benchmarks use it too; the
// assertions of the tests are in ExpectThrowMessage.h.

#include "engine/run/StampHost.h"
#include "engine/run/StampOptions.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vellumark::test {

// A fresh folder under the system's temporary folder, removed with its
// contents (read-only entries included) on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Keeps the process's current directory and restores it on destruction.
class CurrentDirGuard {
public:
    CurrentDirGuard();
    ~CurrentDirGuard();

private:
    std::filesystem::path saved_;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A folder apart from the one under test, holding what a link from there may
// point to: a photo, a named pipe and, where the process may make one, a null
// device of its own (never the system's, which a faulty writer could replace).
class OutsideFolder {
public:
    OutsideFolder();
    std::string Photo() const { return dir_.File("photo.jpg"); }
    std::string Pipe() const { return dir_.File("pipe"); }
    bool HasDevice() const { return hasDevice_; }
    std::string Device() const { return dir_.File("null"); }
    // A path there that does not exist, for a dangling link.
    std::string Missing() const { return dir_.File("missing.jpg"); }
    // What differs from the folder as made ("" when nothing does): the photo's
    // bytes and mode, the pipe, the device, the names the folder holds.
    std::string Changes() const;

private:
    TempDir dir_;
    std::vector<uint8_t> photoBytes_;
    bool hasDevice_ = false;
};

struct JpegFixture {
    int width = 64;
    int height = 48;
    // 1 for grayscale; 4 for CMYK, written with Adobe's marker and, as the
    // library writes it, inverted samples (255 meaning no ink).
    int components = 3;
    int quality = 90;
    bool progressive = false;
    bool arithmetic = false;
    int restartInterval = 0;
    // Fills one pixel: components samples at out. Default: a smooth gradient.
    std::function<void(int x, int y, uint8_t* out)> pixel;
    // Extra markers written after the JFIF header: {marker, payload}.
    std::vector<std::pair<int, std::vector<uint8_t>>> markers;
    // A colour profile, written in APP2 chunks after the markers.
    std::vector<uint8_t> iccProfile;
    // JFIF density (unit 0 = none).
    int densityUnit = 0;
    int xDensity = 1;
    int yDensity = 1;
};

// Encodes the fixture with libjpeg-turbo and returns the JPEG stream.
std::vector<uint8_t> MakeJpeg(const JpegFixture& fixture);
void WriteJpeg(const std::string& path, const JpegFixture& fixture);

// Offset of the first marker FF code in a stream; throws when there is none.
size_t FindMarker(const std::vector<uint8_t>& jpeg, uint8_t code);
// The stream with its frame header (baseline or progressive) declaring
// another sample precision and size.
std::vector<uint8_t> WithFrame(std::vector<uint8_t> jpeg, int precision, int width, int height);
// A progressive stream whose last scan is repeated `scans` more times: each
// repeat is lawful on its own and costs the decoder a pass over the picture.
std::vector<uint8_t> WithRepeatedLastScan(const std::vector<uint8_t>& progressive, int scans);

// Writes a PNG of width x height pixels, rgba holding red, green, blue and
// alpha (not premultiplied) row after row.
void WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// An APP1 payload ("Exif\0\0" and a TIFF structure) whose IFD0 holds Make and
// Model and points to an EXIF directory holding DateTimeOriginal; an empty
// text leaves its tag out. Texts of up to three characters sit in the entry.
struct CameraExifFixture {
    std::string make;
    std::string model;
    std::string dateTimeOriginal;
    bool bigEndian = false;
    // IFD0's Artist and Copyright; the EXIF directory's LensModel, and its
    // rationals and ISO when their denominator (or value) is not 0. Any of
    // these in the EXIF directory makes one even without DateTimeOriginal.
    std::string artist {};
    std::string copyright {};
    std::string lens {};
    uint32_t exposure[2] = {0, 0};
    uint32_t fNumber[2] = {0, 0};
    uint32_t focal[2] = {0, 0};
    uint16_t iso = 0;
};
std::vector<uint8_t> MakeCameraExif(const CameraExifFixture& fixture);

// Decodes a JPEG stream with libjpeg-turbo's defaults into RGB or gray samples.
struct DecodedJpeg {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    std::vector<uint8_t> samples;
};
DecodedJpeg DecodeJpegStream(const std::vector<uint8_t>& jpeg);

// The first entry (DC) of the stream's first quantization table, which tells
// the quality a file was encoded with (quality 90: 3; 50: 16; 30: 27).
int LuminanceDcQuantizer(const std::vector<uint8_t>& jpeg);
// The colour profile as libjpeg-turbo puts it together; empty when there is none.
std::vector<uint8_t> IccProfileOf(const std::vector<uint8_t>& jpeg);

// Options with public fields at the window's defaults; every read is logged
// by name, so tests can check the order and moments of reading.
class FakeOptions : public StampOptions {
public:
    std::string stampText = "Vellumark";
    std::string fontSizeText = "12";
    std::string fontName = "DejaVu Sans";
    int32_t textColor = 0;
    int32_t backgroundColor = 16777215;
    bool opaqueBackground = false;
    int32_t offsetX = 5;
    int32_t offsetY = 5;
    OffsetUnitKind offsetUnit = OffsetUnitKind::Percent;
    bool renameOutput = true;
    bool overwriteExisting = false;
    bool selectedFiles = true;
    bool allFiles = false;
    int32_t pixelFormat = 0;
    int32_t performance = 0;
    bool progressiveDisplay = false;
    bool progressiveEncoding = false;
    int32_t grayscale = 0;
    int32_t compressionQuality = 90;
    // The Options dialog's choices; their reads are not logged with the
    // others', only where they fall: the size of reads at each one.
    ExtraOptions extras;
    std::vector<size_t> extrasReadAt;
    // Not logged either; empty and false as in the window.
    std::string outputFolder;
    bool fontNameAsTyped = false;

    std::vector<std::string> reads;
    // Runs after each read with the option's name, to change options mid-run.
    std::function<void(const std::string&)> onRead;

    std::string StampText() override;
    int32_t FontSize() override;
    std::string FontName() override;
    int32_t TextColor() override;
    int32_t BackgroundColor() override;
    bool OpaqueBackground() override;
    int32_t OffsetX() override;
    int32_t OffsetY() override;
    OffsetUnitKind OffsetUnit() override;
    bool RenameOutput() override;
    bool OverwriteExisting() override;
    bool FileScopeSelectedFiles() override;
    bool FileScopeAllFiles() override;
    int32_t PixelFormat() override;
    int32_t Performance() override;
    bool ProgressiveDisplay() override;
    bool ProgressiveEncoding() override;
    int32_t Grayscale() override;
    int32_t CompressionQuality() override;
    ExtraOptions Extras() override;
    std::string OutputFolder() override { return outputFolder; }
    bool FontNameAsTyped() override { return fontNameAsTyped; }

private:
    void Log(const char* name);
};

// A host that records what it was asked; events run the onProcessEvents hook.
class FakeHost : public StampHost {
public:
    std::vector<std::string> calls;
    std::vector<std::string> questions;
    // The line below each question that has one ("" for the others).
    std::vector<std::string> questionDetails;
    std::vector<std::string> captions;
    // "index/count name" for each file a run starts.
    std::vector<std::string> progress;
    bool answer = true;
    std::vector<bool> answers; // consumed first, then `answer`
    PointerShape pointer = PointerShape::Normal;
    std::vector<PointerShape> pointerHistory;
    PixelSize previewSize {471, 387};
    int pixelsPerInch = 96;
    int bitsPerPixel = 24;
    std::function<uint32_t(int)> systemColor = [](int) { return 0x808080u; };
    std::function<void()> onProcessEvents;
    std::function<void()> onConfirm;
    // The path to write a refused output to instead; none by default, as in
    // the window. The paths asked about are kept apart from the calls.
    std::function<std::string(const std::string&)> pathInstead;
    std::vector<std::string> askedInstead;
    int processEventsCount = 0;

    void ProcessEvents() override;
    void PictureChanged() override;
    void RepaintPreview() override;
    void InvalidatePreview() override;
    bool Confirm(const std::string& message) override;
    bool ConfirmWithDetail(const std::string& message, const std::string& detail) override;
    std::string OutputPathInstead(const std::string& path) override;
    void SetCaption(const std::string& caption) override;
    PointerShape Pointer() override;
    void SetPointer(PointerShape shape) override;
    PixelSize PreviewAreaSize() override;
    uint32_t SystemColor(int index) override;
    int ScreenPixelsPerInchY() override;
    int DisplayBitsPerPixel() override;
    void ShowRunProgress(int index, int count, const std::string& name) override;
};

} // namespace vellumark::test
