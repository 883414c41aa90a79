#pragma once
// The files of a run that workers read and decode ahead of the window's
// thread: which of them may be, how far each has got, and which one is the
// window's thread's at its turn. Not locked itself: the run pipeline calls it
// under its lock, and a worker does a file's reading and decoding outside the
// lock while the file is Busy, which makes the file the worker's alone.

#include "engine/codec/JpegImage.h"
#include "engine/run/FileIdentity.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace vellumark {

enum class AheadState {
    Planned, // not looked at yet
    Sized, // a regular file of known identity, not read yet
    Busy, // a worker is looking at it, reading it or decoding it
    Loaded, // read and its header parsed, waiting for room to decode
    Decoded,
    Skipped, // left for the window's thread to read at its turn
    Taken, // the window's thread has passed it
};

struct AheadFile {
    std::string name;
    AheadState state = AheadState::Planned;
    // Before the read; the read counts only when the file still has it after.
    std::optional<FileIdentity> identity;
    std::unique_ptr<TJPEGImage> jpeg;
    uint64_t held = 0; // bytes charged to the budget
    uint64_t decodeNeeds = 0; // once loaded: bytes at the decode's peak
    bool passed = false; // the window's thread went past it while it was Busy
};

class DecodeAhead {
public:
    // Appends a pass's files in the order they will be stamped. A file that an
    // earlier output of the run may replace (the name or the "_New" name of an
    // earlier file) is left for its turn, after that output is written.
    void Plan(const std::vector<std::string>& names);
    // The first file within reach files of the window's thread that waits for
    // a worker (Planned, Sized or Loaded), or null.
    AheadFile* NextWork(size_t reach);
    // The first file from the window's thread's place on with this name, which
    // becomes its place; the files before it are passed and their bytes added
    // to released. Null when no planned file has the name.
    AheadFile* AtTurn(const std::string& name, uint64_t& released);
    // Drops what a file holds and adds its bytes to released.
    static void Drop(AheadFile& file, uint64_t& released);

private:
    std::deque<AheadFile> files_; // a deque keeps each file in place as passes are added
    size_t turn_ = 0;
    std::unordered_set<std::string> outputNames_;
};

// The work a worker does on a Busy file, outside the lock. Each returns the
// state the file goes to (Sized, Loaded, Decoded or Skipped), which the
// pipeline sets under its lock. A failure only skips the file, so that the
// window's thread meets it at its turn with its own message.
AheadState LookAtFile(AheadFile& file);
// With allPhotos, a file of another format than JPEG is decoded as it is
// read (see TJPEGImage::LoadPhotoBytes) and goes on as Loaded, its decode
// then costing nothing more.
AheadState ReadFile(
    AheadFile& file, uint8_t defaultPixelFormat, const ResizeLimit& resize = {}, bool allPhotos = false);
// With indexBlocks, a source that allows it has its scan indexed rather than
// its picture decoded (TJPEGImage::IndexBlocks), on up to indexThreads threads.
AheadState DecodeFile(AheadFile& file, bool indexBlocks = false, int indexThreads = 1);

} // namespace vellumark
