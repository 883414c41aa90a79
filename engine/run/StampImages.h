#pragma once
// The pictures of the image stamps, read once and scaled once to each size
// they are stamped at: a run reads them all at its start and keeps them for
// its files; the preview keeps them while their files stay as they are.

#include "engine/codec/StampImageFile.h"
#include "engine/drawing/StampLayer.h"
#include "engine/run/AddedStamp.h"

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace vellumark {

// The picture scaled to width x height: its pixels averaged over each new
// pixel when it shrinks, smoothed bilinearly when it grows.
StampLayer ScaledLayer(const RgbaPicture& picture, int width, int height);

class StampImages {
public:
    StampImages() = default;
    ~StampImages();
    StampImages(const StampImages&) = delete;
    StampImages& operator=(const StampImages&) = delete;

    // Forgets what was read and reads the file of every image stamp now, so
    // that one missing, unreadable or too large is reported before any
    // photo is touched: throws EStampImage naming it. What is read is kept
    // as it is from then on, even when a file changes.
    void ReadAll(const std::vector<AddedStamp>& stamps);
    // The same in two steps: the files are read on a thread of their own
    // from ReadAllAhead on, and AwaitAll waits for them and throws what
    // ReadAll would have thrown. Reading ahead returns at once, without a
    // thread, when no stamp is an image.
    void ReadAllAhead(const std::vector<AddedStamp>& stamps);
    void AwaitAll();
    // True from ReadAllAhead to AwaitAll while a thread reads.
    bool ReadingAhead() const { return reader_.joinable(); }

    // The picture's own size; read now if it was not. {0, 0} when it cannot
    // be read (the preview then shows nothing of it).
    std::pair<int, int> NaturalSize(const std::string& path);
    // The picture at the size; null when it cannot be read.
    std::shared_ptr<const StampLayer> Scaled(const std::string& path, int width, int height);

private:
    struct Read {
        std::tuple<int64_t, int64_t, int64_t> file; // size and modification time
        RgbaPicture picture; // an SVG's size only
        bool failed = false;
    };
    const Read& ReadFile(const std::string& path, bool throwing);
    void ReadEvery(const std::vector<AddedStamp>& stamps);
    // Waits for a thread still reading; what it met is kept for AwaitAll.
    void JoinReader();

    std::map<std::string, Read> read_;
    std::map<std::tuple<std::string, int, int>, std::shared_ptr<const StampLayer>> scaled_;
    bool kept_ = false;
    // Reads the files between ReadAllAhead and AwaitAll, the only one to
    // touch read_ then; its failure waits in readFailure_.
    std::thread reader_;
    std::exception_ptr readFailure_;
};

} // namespace vellumark
