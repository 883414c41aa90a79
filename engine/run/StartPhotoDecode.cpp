#include "engine/run/StartPhotoDecode.h"

#include <exception>
#include <system_error>
#include <utility>

namespace vellumark {

StartPhotoDecode::StartPhotoDecode(std::string path, uint8_t pixelFormat)
    : path_(std::move(path)), pixelFormat_(pixelFormat)
{
    try {
        thread_ = std::thread([this] { Decode(); });
    } catch (const std::system_error&) {
        // Without a thread the load reads the file at its turn, as always.
    }
}

StartPhotoDecode::~StartPhotoDecode()
{
    if (thread_.joinable())
        thread_.join();
}

void StartPhotoDecode::Decode()
{
    const std::optional<FileIdentity> before = RegularFileIdentity(path_);
    if (!before)
        return;
    try {
        DecodedStartPhoto photo {std::make_unique<TJPEGImage>(pixelFormat_), {}};
        photo.jpeg->LoadJpegFile(path_);
        photo.jpeg->DecodeJpegInto(photo.picture);
        // Only what was read is the file's when the name still has it after.
        if (RegularFileIdentity(path_) != before)
            return;
        identity_ = before;
        decoded_ = std::move(photo);
    } catch (const std::exception&) {
        // The load meets the same failure with its own message.
    }
}

std::optional<DecodedStartPhoto> StartPhotoDecode::Take(
    const std::optional<FileIdentity>& identity, uint8_t pixelFormat)
{
    if (thread_.joinable())
        thread_.join();
    std::optional<DecodedStartPhoto> decoded = std::move(decoded_);
    decoded_.reset();
    if (!decoded || !identity || identity != identity_ || pixelFormat != pixelFormat_)
        return std::nullopt;
    return decoded;
}

} // namespace vellumark
