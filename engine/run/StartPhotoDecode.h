#pragma once
// The photo named at the program's start, read and decoded on a thread of its
// own while the window and its toolkit start, so that the preview, or a run
// begun at once, finds the picture ready. The load takes it only when it is
// the same unchanged file it would read itself, decoded as it would decode it;
// otherwise it reads the file as always, and any failure is its own.

#include "engine/codec/JpegImage.h"
#include "engine/picture/Bitmap.h"
#include "engine/run/FileIdentity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace vellumark {

struct DecodedStartPhoto {
    std::unique_ptr<TJPEGImage> jpeg;
    Bitmap picture;
};

class StartPhotoDecode {
public:
    // Starts reading and decoding path with the codec's pixel format.
    StartPhotoDecode(std::string path, uint8_t pixelFormat);
    ~StartPhotoDecode();
    StartPhotoDecode(const StartPhotoDecode&) = delete;
    StartPhotoDecode& operator=(const StartPhotoDecode&) = delete;

    // Waits for the decode. The codec object and its picture when the file
    // decoded is the one of identity, unchanged from before the read to after
    // the decode, and was decoded with pixelFormat; nothing otherwise, or
    // when the read or the decode failed. Once only: what is not taken is
    // dropped.
    std::optional<DecodedStartPhoto> Take(const std::optional<FileIdentity>& identity, uint8_t pixelFormat);

private:
    void Decode();

    std::string path_;
    uint8_t pixelFormat_;
    std::optional<FileIdentity> identity_;
    std::optional<DecodedStartPhoto> decoded_;
    std::thread thread_;
};

} // namespace vellumark
