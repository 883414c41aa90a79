/*
 * Turns image files into stamp layers of a wanted size and remembers both steps. A path goes
 * through ReadFile into read_, and Scaled resamples that picture with ScaledLayer and stores the
 * result in scaled_ under path and size. Until kept_ is set, an entry holds while the file's size
 * and modification time stay the same; afterwards it holds regardless. The reader thread fills
 * read_ without a lock, so the other public methods join it before they touch the maps.
 */
#include "engine/run/StampImages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>

namespace vellumark {

namespace {

// The source pixels each new pixel of one axis takes and their weights.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// Shrinking 5 pixels to 2 gives a scale of 2.5: the first new pixel takes sources 0 to 2 with
// weights 0.4, 0.4 and 0.2, the second sources 2 to 4 with 0.2, 0.4 and 0.4. The weights of a
// pixel add up to 1, so brightness is kept.
std::vector<Taps> TapsFor(int from, int to)
{
    std::vector<Taps> taps(static_cast<size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        Taps& t = taps[static_cast<size_t>(i)];
        if (scale >= 1.0) {
            // The share of each source pixel that the new pixel covers.
            const double a = i * scale, b = a + scale;
            t.first = static_cast<int>(std::floor(a));
            // The test against from keeps a rounding error in b from reaching past the last source
            // pixel.
            for (int j = t.first; j < from && j < b; ++j)
                t.weights.push_back(static_cast<float>((std::min(b, j + 1.0) - std::max(a, double(j))) / scale));
            continue;
        }
        // Pixel centres are matched, not corners. Growing 2 to 4, new pixel 1 has its centre at
        // 0.25 and takes 0.75 of source 0 and 0.25 of source 1.
        const double centre = (i + 0.5) * scale - 0.5;
        const int j = static_cast<int>(std::floor(centre));
        const double f = centre - j;
        t.first = std::clamp(j, 0, from - 1);
        // Beyond the outermost source centres there is no second neighbour, so the edge pixel
        // counts in full.
        if (j < 0 || j + 1 >= from) {
            t.weights.push_back(1.0f);
            continue;
        }
        t.weights = {static_cast<float>(1.0 - f), static_cast<float>(f)};
    }
    return taps;
}

// Calls work(first, end) on bands of [0, count) on several threads when the
// whole is large; each band's results are the same whoever works it.
template <class Work> void InBands(int count, int64_t cost, Work work)
{
    // One thread per 65536 units of cost, so anything below 131072 stays on the calling thread.
    const int threads =
        static_cast<int>(std::clamp<int64_t>(std::min<int64_t>(cost >> 16, count), 1, ThreadsForLayers()));
    if (threads == 1) {
        work(0, count);
        return;
    }
    // Rounded up, so the bands cover everything: 10 rows on 4 threads make bands of 3, 3, 3 and 1,
    // the first worked by the caller.
    const int band = (count + threads - 1) / threads;
    std::vector<std::thread> helpers;
    for (int first = band; first < count; first += band)
        helpers.emplace_back([&work, first, end = std::min(count, first + band)] { work(first, end); });
    work(0, std::min(count, band));
    for (std::thread& helper : helpers)
        helper.join();
}

std::tuple<int64_t, int64_t, int64_t> FileState(const std::string& path)
{
    struct stat st {};
    // A file that stays missing compares equal to its last state, so its recorded failure is
    // reused.
    if (stat(path.c_str(), &st) != 0)
        return {-1, -1, -1};
    return {st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

} // namespace

StampLayer ScaledLayer(const RgbaPicture& picture, int width, int height)
{
    StampLayer layer(width, height);
    if (layer.Empty() || picture.width <= 0 || picture.height <= 0)
        return layer;
    const std::vector<Taps> across = TapsFor(picture.width, width);
    const std::vector<Taps> down = TapsFor(picture.height, height);
    // Across first, into one row of floats per source row; every float is
    // written there, so none is cleared first.
    const std::unique_ptr<float[]> rows(new float[static_cast<size_t>(width) * picture.height * 4]);
    InBands(picture.height, int64_t {width} * picture.height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint8_t* in = picture.pixels.data() + static_cast<size_t>(y) * picture.width * 4;
            float* out = rows.get() + static_cast<size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x) {
                const Taps& t = across[static_cast<size_t>(x)];
                float sum[4] = {0, 0, 0, 0};
                for (size_t k = 0; k < t.weights.size(); ++k)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += t.weights[k] * in[(t.first + static_cast<int>(k)) * 4 + c];
                for (int c = 0; c < 4; ++c)
                    out[x * 4 + c] = sum[c];
            }
        }
    });
    // Starts once the first pass has joined its threads, since a row here may draw on source rows
    // from several bands.
    InBands(height, int64_t {width} * height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const Taps& t = down[static_cast<size_t>(y)];
            for (int x = 0; x < width; ++x) {
                float sum[4] = {0, 0, 0, 0};
                for (size_t k = 0; k < t.weights.size(); ++k) {
                    const float* in = rows.get() + (static_cast<size_t>(t.first) + k) * width * 4 + x * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += t.weights[k] * in[c];
                }
                uint8_t* out = layer.Pixel(x, y);
                const float alpha = std::clamp(sum[3], 0.0f, 255.0f);
                out[3] = static_cast<uint8_t>(alpha + 0.5f);
                // Colour is capped at the rounded alpha, so rounding can't leave a premultiplied
                // channel above it.
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<uint8_t>(std::clamp(sum[c], 0.0f, static_cast<float>(out[3])) + 0.5f);
            }
        }
    });
    return layer;
}

const StampImages::Read& StampImages::ReadFile(const std::string& path, bool throwing)
{
    auto it = read_.find(path);
    // A run keeps what it read at its start, whatever becomes of the file.
    if (it != read_.end() && kept_)
        return it->second;
    // Taken before the read, so a file that changes meanwhile differs at the next call and is read
    // again.
    const auto file = FileState(path);
    // A remembered failure carries no message, so a throwing caller reads again to get the
    // exception.
    if (it != read_.end() && it->second.file == file && !(throwing && it->second.failed))
        return it->second;
    // What was scaled from an older state of the file goes.
    std::erase_if(scaled_, [&](const auto& entry) { return std::get<0>(entry.first) == path; });
    Read read;
    read.file = file;
    try {
        read.picture = ReadStampImage(path);
    } catch (const EStampImage&) {
        if (throwing)
            throw;
        read.failed = true;
    }
    return read_[path] = std::move(read);
}

StampImages::~StampImages() { JoinReader(); }

void StampImages::ReadEvery(const std::vector<AddedStamp>& stamps)
{
    for (const AddedStamp& stamp : stamps) {
        if (stamp.kind != AddedStampKind::Image)
            continue;
        if (stamp.imagePath.empty())
            throw EStampImage("An image stamp names no file.");
        ReadFile(stamp.imagePath, true);
    }
}

void StampImages::ReadAll(const std::vector<AddedStamp>& stamps)
{
    // An empty list starts no thread; the call just joins an earlier reader and clears what it
    // left.
    ReadAllAhead({});
    ReadEvery(stamps);
    kept_ = true;
}

void StampImages::ReadAllAhead(const std::vector<AddedStamp>& stamps)
{
    JoinReader();
    read_.clear();
    scaled_.clear();
    kept_ = false;
    readFailure_ = nullptr;
    const bool anyImage = std::any_of(
        stamps.begin(), stamps.end(), [](const AddedStamp& stamp) { return stamp.kind == AddedStampKind::Image; });
    if (!anyImage)
        return;
    // The stamps are copied, as the caller's list may be gone before the thread ends.
    reader_ = std::thread([this, stamps] {
        try {
            ReadEvery(stamps);
        } catch (...) {
            // An exception leaving the thread's function would end the program.
            readFailure_ = std::current_exception();
        }
    });
}

void StampImages::AwaitAll()
{
    JoinReader();
    // Cleared as it is thrown, so it is reported once; kept_ then stays false.
    if (readFailure_)
        std::rethrow_exception(std::exchange(readFailure_, nullptr));
    kept_ = true;
}

void StampImages::JoinReader()
{
    if (reader_.joinable())
        reader_.join();
}

std::pair<int, int> StampImages::NaturalSize(const std::string& path)
{
    JoinReader();
    const Read& read = ReadFile(path, false);
    return read.failed ? std::pair {0, 0} : std::pair {read.picture.width, read.picture.height};
}

std::shared_ptr<const StampLayer> StampImages::Scaled(const std::string& path, int width, int height)
{
    JoinReader();
    // Comes before the lookup because it drops the layers scaled from an older state of the file.
    const Read& read = ReadFile(path, false);
    if (read.failed)
        return nullptr;
    const auto key = std::make_tuple(path, width, height);
    if (const auto it = scaled_.find(key); it != scaled_.end())
        return it->second;
    std::shared_ptr<const StampLayer> layer;
    try {
        // An SVG is drawn anew at the wanted size, so ScaledLayer then runs at scale 1 and merely
        // converts it.
        layer = std::make_shared<StampLayer>(IsSvgName(path) ? ScaledLayer(DrawSvg(path, width, height), width, height)
                                                             : ScaledLayer(read.picture, width, height));
    } catch (const EStampImage&) {
        return nullptr;
    }
    return scaled_[key] = layer;
}

} // namespace vellumark
