/*
 * Keeps a run's files in stamping order and tracks the place the window's thread has reached. The
 * class chooses files and does the bookkeeping, while the free functions do the slow work on one
 * file and return its next state without setting it. Plan adds the files, NextWork offers those
 * from the current place onward, and AtTurn moves the place forward, giving up what it passes.
 */
#include "engine/run/DecodeAhead.h"

#include "engine/run/DecodeFootprint.h"
#include "engine/run/StampEngine.h"

#include <algorithm>

namespace vellumark {

void DecodeAhead::Plan(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        AheadFile file;
        file.name = name;
        // Rename may be switched on or off at any file, so either output name
        // of an earlier file may be written before this one is read.
        if (outputNames_.count(name) != 0)
            file.state = AheadState::Skipped;
        // Entered only after the check, so a file is not held back by its own name, while a name
        // planned twice is skipped the second time.
        outputNames_.insert(name);
        outputNames_.insert(RenamedOutputPath(name));
        files_.push_back(std::move(file));
    }
}

AheadFile* DecodeAhead::NextWork(size_t reach)
{
    const size_t end = std::min(files_.size(), turn_ + reach);
    for (size_t i = turn_; i < end; ++i) {
        const AheadState state = files_[i].state;
        if (state == AheadState::Planned || state == AheadState::Sized || state == AheadState::Loaded)
            return &files_[i];
    }
    return nullptr;
}

AheadFile* DecodeAhead::AtTurn(const std::string& name, uint64_t& released)
{
    // The search uses its own index, so an unknown name leaves the place and the files before it
    // untouched.
    size_t at = turn_;
    while (at < files_.size() && files_[at].name != name)
        ++at;
    if (at == files_.size())
        return nullptr;
    for (; turn_ < at; ++turn_) {
        AheadFile& passed = files_[turn_];
        if (passed.state == AheadState::Busy)
            passed.passed = true; // its worker drops it when done
        else
            Drop(passed, released);
    }
    // The file found now lies behind the place, so NextWork no longer offers it. Its state is left
    // as it was and may still be Busy.
    ++turn_;
    return &files_[at];
}

void DecodeAhead::Drop(AheadFile& file, uint64_t& released)
{
    file.jpeg.reset();
    released += file.held;
    file.held = 0;
    file.state = AheadState::Taken;
}

AheadState LookAtFile(AheadFile& file)
{
    file.identity = RegularFileIdentity(file.name);
    return file.identity ? AheadState::Sized : AheadState::Skipped;
}

AheadState ReadFile(AheadFile& file, uint8_t defaultPixelFormat, const ResizeLimit& resize, bool allPhotos)
{
    try {
        // A codec object of its own, new as the window's thread would make it,
        // so that its decode sees the same defaults.
        auto jpeg = std::make_unique<TJPEGImage>(defaultPixelFormat);
        jpeg->SetResizing(resize);
        if (allPhotos)
            jpeg->LoadPhotoFile(file.name);
        else
            jpeg->LoadJpegFile(file.name);
        // A photo already decoded by its load needs only its picture's bytes; otherwise the need
        // is estimated from the stream's header.
        const std::optional<uint64_t> needs = jpeg->HasImage()
            ? jpeg->Image().Stride() * static_cast<uint64_t>(jpeg->Image().Height())
            : DecodeFootprint(jpeg->Stream());
        // A file replaced or changed in identity during the read is left for its turn.
        if (!needs || RegularFileIdentity(file.name) != file.identity)
            return AheadState::Skipped;
        file.decodeNeeds = *needs;
        file.jpeg = std::move(jpeg);
        return AheadState::Loaded;
    } catch (...) {
        return AheadState::Skipped;
    }
}

AheadState DecodeFile(AheadFile& file, bool indexBlocks, int indexThreads)
{
    try {
        // When indexing is refused, the full decode below takes over.
        if (indexBlocks && file.jpeg->IndexBlocks(indexThreads)) {
            file.jpeg->MakeBlocksPreview();
            return AheadState::Decoded;
        }
        file.jpeg->DecodeJpeg();
        return AheadState::Decoded;
    } catch (...) {
        return AheadState::Skipped;
    }
}

} // namespace vellumark
