#include "engine/picture/Resampling.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <numbers>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vellumark {

namespace {

constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;
constexpr double kLobes = 3.0;
// More threads than this gain little on one picture.
constexpr size_t kMostParts = 8;

double Lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= kLobes)
        return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// For every output position along one side, the first source position it
// reads and the weights of the taps from there, the same count for each: a
// multiple of eight, the zero weights at the end, so that the sums run over
// whole vectors.
struct Taps {
    int count = 0;
    std::vector<int> first;
    std::vector<int16_t> weights; // count for each output position
};

constexpr int kTapStep = 8;

Taps TapsFor(int from, int to)
{
    Taps taps;
    const double scale = static_cast<double>(from) / to;
    const double stretch = std::max(scale, 1.0);
    const double support = kLobes * stretch;
    // Every source pixel within the support of the widest position.
    const int reach = std::min(static_cast<int>(std::ceil(support)) * 2 + 1, from);
    taps.count = (reach + kTapStep - 1) / kTapStep * kTapStep;
    taps.first.resize(static_cast<size_t>(to));
    taps.weights.assign(static_cast<size_t>(to) * static_cast<size_t>(taps.count), 0);
    std::vector<double> exact(static_cast<size_t>(reach));
    std::vector<int32_t> fixed(static_cast<size_t>(reach));
    for (int out = 0; out < to; ++out) {
        const double center = (out + 0.5) * scale - 0.5;
        // Centred on the taps; those past an edge fall on the edge pixel,
        // which then takes their weight.
        const int start = static_cast<int>(std::floor(center)) - (reach - 1) / 2;
        double sum = 0;
        for (int k = 0; k < reach; ++k) {
            exact[static_cast<size_t>(k)] = Lanczos3((start + k - center) / stretch);
            sum += exact[static_cast<size_t>(k)];
        }
        const int first = std::clamp(start, 0, from - reach);
        taps.first[static_cast<size_t>(out)] = first;
        std::fill(fixed.begin(), fixed.end(), 0);
        for (int k = 0; k < reach; ++k) {
            const int at = std::clamp(std::clamp(start + k, 0, from - 1) - first, 0, reach - 1);
            fixed[static_cast<size_t>(at)] +=
                static_cast<int32_t>(std::lround(exact[static_cast<size_t>(k)] / sum * kWeightOne));
        }
        // The rounded weights sum to one exactly, so a flat area stays flat:
        // the difference goes to the largest weight.
        int32_t total = 0;
        int largest = 0;
        for (int k = 0; k < reach; ++k) {
            total += fixed[static_cast<size_t>(k)];
            if (fixed[static_cast<size_t>(k)] > fixed[static_cast<size_t>(largest)])
                largest = k;
        }
        fixed[static_cast<size_t>(largest)] += kWeightOne - total;
        int16_t* w = &taps.weights[static_cast<size_t>(out) * static_cast<size_t>(taps.count)];
        for (int k = 0; k < reach; ++k)
            w[k] = static_cast<int16_t>(fixed[static_cast<size_t>(k)]);
    }
    return taps;
}

uint8_t Clamped(int32_t sum)
{
    const int32_t value = (sum + (kWeightOne >> 1)) >> kWeightBits;
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// A dot product of count (a multiple of eight) weights and samples; with
// SSE2, which every x86-64 processor has, eight products a step.
inline int32_t Dot(const int16_t* weights, const int16_t* samples, int count)
{
#if defined(__SSE2__)
    __m128i sum = _mm_setzero_si128();
    for (int k = 0; k < count; k += kTapStep) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(w, v));
    }
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sum);
#else
    int32_t sum = 0;
    for (int k = 0; k < count; ++k)
        sum += static_cast<int32_t>(weights[k]) * samples[k];
    return sum;
#endif
}

#if defined(__SSE2__)
// Four dot products at once, as Dot, the four sums added up side by side
// rather than one by one.
inline __m128i Dot4(const int16_t* const* weights, const int16_t* const* samples, int count)
{
    __m128i sums[4];
    for (int j = 0; j < 4; ++j) {
        __m128i sum = _mm_setzero_si128();
        for (int k = 0; k < count; k += kTapStep) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights[j] + k));
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples[j] + k));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(w, v));
        }
        sums[j] = sum;
    }
    const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(sums[0], sums[1]), _mm_unpackhi_epi32(sums[0], sums[1]));
    const __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(sums[2], sums[3]), _mm_unpackhi_epi32(sums[2], sums[3]));
    return _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
}
#endif

// One output row from rows (count of them, each weighted), rowBytes each.
void WeighRows(const uint8_t* const* rows, const int16_t* weights, int count, size_t rowBytes, uint8_t* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Two rows at once: their samples side by side, multiplied by their two
    // weights and added in one step; the packing clamps to 0..255.
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(kWeightOne >> 1);
    for (; i + 8 <= rowBytes; i += 8) {
        __m128i low = half;
        __m128i high = half;
        for (int k = 0; k < count; k += 2) {
            const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[k] + i)), zero);
            const __m128i b =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[k + 1] + i)), zero);
            const __m128i pair = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(weights[k])) |
                static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(weights[k + 1])) << 16));
            low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), pair));
            high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), pair));
        }
        const __m128i words = _mm_packs_epi32(_mm_srai_epi32(low, kWeightBits), _mm_srai_epi32(high, kWeightBits));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, zero));
    }
#endif
    for (; i < rowBytes; ++i) {
        int32_t sum = kWeightOne >> 1;
        for (int k = 0; k < count; ++k)
            sum += weights[k] * rows[k][i];
        out[i] = static_cast<uint8_t>(std::clamp(sum >> kWeightBits, 0, 255));
    }
}

// Runs work(first, end) over [0, count) in a few parts at once when there is
// enough to share; a part of the picture takes one part of the range.
void InParts(int count, size_t perItem, const std::function<void(int, int)>& work)
{
    constexpr size_t kWorthAThread = size_t {1} << 20;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t worth = static_cast<size_t>(count) * perItem / kWorthAThread;
    const int parts = static_cast<int>(
        std::min<size_t>({cores, kMostParts, std::max<size_t>(worth, 1), static_cast<size_t>(std::max(count, 1))}));
    if (parts <= 1) {
        work(0, count);
        return;
    }
    std::vector<std::thread> threads;
    const auto bounds = [&](int part) { return static_cast<int>(static_cast<int64_t>(count) * part / parts); };
    try {
        for (int part = 1; part < parts; ++part)
            threads.emplace_back(work, bounds(part), bounds(part + 1));
    } catch (const std::system_error&) {
        // Without more threads this one does the rest.
        for (std::thread& thread : threads)
            thread.join();
        work(bounds(static_cast<int>(threads.size()) + 1), count);
        work(0, bounds(static_cast<int>(threads.size()) + 1));
        return;
    }
    work(0, bounds(1));
    for (std::thread& thread : threads)
        thread.join();
}

// Rows of pixels in memory: where the first begins and how far apart they are.
struct Rows {
    const uint8_t* at;
    size_t stride;
    int count;
    int width; // pixels
};

// One row of in across to the new width (taps), channels bytes a pixel, into
// dst; planes is room for the row's colours as 16-bit samples.
void AcrossRow(const uint8_t* row, int inWidth, int channels, const Taps& taps, int width, uint8_t* dst,
    std::vector<int16_t>& planes)
{
    const size_t planeSize = static_cast<size_t>(inWidth + taps.count);
    // One colour at a time, with zeros past its end for the last taps.
    planes.resize(planeSize * static_cast<size_t>(channels), 0);
    for (int x = 0; x < inWidth; ++x)
        for (int c = 0; c < channels; ++c)
            planes[static_cast<size_t>(c) * planeSize + static_cast<size_t>(x)] = row[x * channels + c];
    for (int c = 0; c < channels; ++c) {
        const int16_t* plane = planes.data() + static_cast<size_t>(c) * planeSize;
        int x = 0;
#if defined(__SSE2__)
        const __m128i half = _mm_set1_epi32(kWeightOne >> 1);
        for (; x + 4 <= width; x += 4) {
            const int16_t* w[4];
            const int16_t* samples[4];
            for (int j = 0; j < 4; ++j) {
                w[j] = &taps.weights[static_cast<size_t>(x + j) * static_cast<size_t>(taps.count)];
                samples[j] = plane + taps.first[static_cast<size_t>(x + j)];
            }
            const __m128i sums = _mm_srai_epi32(_mm_add_epi32(Dot4(w, samples, taps.count), half), kWeightBits);
            const __m128i words = _mm_packs_epi32(sums, sums);
            const auto bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
            for (int j = 0; j < 4; ++j)
                dst[(x + j) * channels + c] = static_cast<uint8_t>(bytes >> (8 * j));
        }
#endif
        for (; x < width; ++x) {
            const int16_t* w = &taps.weights[static_cast<size_t>(x) * static_cast<size_t>(taps.count)];
            dst[x * channels + c] = Clamped(Dot(w, plane + taps.first[static_cast<size_t>(x)], taps.count));
        }
    }
}

// Output row y of the new height (taps) from the rows of in, rowBytes of
// each, into dst; rows and weights are room for the taps in pairs.
void DownRow(const Rows& in, size_t rowBytes, const Taps& taps, int y, uint8_t* dst, std::vector<const uint8_t*>& rows,
    std::vector<int16_t>& weights)
{
    // One past the picture's last row weighs nothing.
    const int pairs = (taps.count + 1) / 2 * 2;
    rows.resize(static_cast<size_t>(pairs));
    weights.resize(static_cast<size_t>(pairs));
    const int first = taps.first[static_cast<size_t>(y)];
    const int16_t* w = &taps.weights[static_cast<size_t>(y) * static_cast<size_t>(taps.count)];
    for (int k = 0; k < pairs; ++k) {
        const bool inside = k < taps.count && first + k < in.count;
        rows[static_cast<size_t>(k)] = in.at + static_cast<size_t>(inside ? first + k : first) * in.stride;
        weights[static_cast<size_t>(k)] = inside ? w[k] : int16_t {0};
    }
    WeighRows(rows.data(), weights.data(), pairs, rowBytes, dst);
}

} // namespace

void ResampleLanczos3(const Bitmap& source, int width, int height, Bitmap& result)
{
    const int channels = source.BytesPerPixel();
    const Taps across = TapsFor(source.Width(), width);
    const Taps down = TapsFor(source.Height(), height);
    std::vector<PaletteEntry> palette = source.Palette();
    result.ResetForOverwrite(width, height, source.Layout());
    result.SetPalette(std::move(palette));
    // Down first, at the source's width: the pass across, the costlier one
    // for each pixel, then has only the new height's rows to make.
    const size_t sourceBytes = static_cast<size_t>(source.Width()) * static_cast<size_t>(channels);
    std::vector<uint8_t> between(sourceBytes * static_cast<size_t>(height));
    const Rows in {source.Bits(), source.Stride(), source.Height(), source.Width()};
    InParts(height, sourceBytes * static_cast<size_t>(down.count), [&](int first, int end) {
        std::vector<const uint8_t*> rows;
        std::vector<int16_t> weights;
        for (int y = first; y < end; ++y)
            DownRow(in, sourceBytes, down, y, between.data() + sourceBytes * static_cast<size_t>(y), rows, weights);
    });
    uint8_t* out = result.Bits();
    InParts(height, static_cast<size_t>(width) * static_cast<size_t>(channels) * static_cast<size_t>(across.count),
        [&](int first, int end) {
            std::vector<int16_t> planes;
            for (int y = first; y < end; ++y)
                AcrossRow(between.data() + sourceBytes * static_cast<size_t>(y), source.Width(), channels, across,
                    width, out + result.Stride() * static_cast<size_t>(y), planes);
        });
}

struct StreamedResampling::Work {
    Work(const Bitmap& from, int w, int h, Bitmap& to)
        : source(from),
          result(to),
          width(w),
          channels(from.BytesPerPixel()),
          across(TapsFor(from.Width(), w)),
          down(TapsFor(from.Height(), h)),
          sourceBytes(static_cast<size_t>(from.Width()) * static_cast<size_t>(channels)),
          between(sourceBytes)
    {
    }

    const Bitmap& source;
    Bitmap& result;
    int width;
    int channels;
    Taps across;
    Taps down;
    size_t sourceBytes;
    // One row made down, before it goes across, and the passes' room.
    std::vector<uint8_t> between;
    std::vector<int16_t> planes;
    std::vector<const uint8_t*> rows;
    std::vector<int16_t> weights;
    int made = 0; // result rows made so far

    std::mutex mutex;
    std::condition_variable ready;
    int rowsReady = 0;
    bool stopping = false;
    std::thread thread;
};

StreamedResampling::StreamedResampling(const Bitmap& source, int width, int height, Bitmap& result)
{
    std::vector<PaletteEntry> palette = source.Palette();
    result.ResetForOverwrite(width, height, source.Layout());
    result.SetPalette(std::move(palette));
    // The result's pixels are written through the pointer taken now.
    (void)result.Bits();
    work_ = std::make_unique<Work>(source, width, height, result);
    try {
        work_->thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Finish makes every row.
    }
}

StreamedResampling::~StreamedResampling() { Abandon(); }

void StreamedResampling::RowsReady(int rows)
{
    {
        std::lock_guard lock(work_->mutex);
        work_->rowsReady = rows;
    }
    work_->ready.notify_one();
}

// Result rows from made up to end, each once the source rows under its taps are there.
void StreamedResampling::MakeRows(int end)
{
    Work& w = *work_;
    const Rows in {w.source.Bits(), w.source.Stride(), w.source.Height(), w.source.Width()};
    for (; w.made < end; ++w.made) {
        const int y = w.made;
        DownRow(in, w.sourceBytes, w.down, y, w.between.data(), w.rows, w.weights);
        AcrossRow(w.between.data(), w.source.Width(), w.channels, w.across, w.width,
            w.result.Bits() + w.result.Stride() * static_cast<size_t>(y), w.planes);
    }
}

void StreamedResampling::Run()
{
    Work& w = *work_;
    const int height = w.result.Height();
    while (w.made < height) {
        int end = w.made;
        {
            std::unique_lock lock(w.mutex);
            // The rows whose taps reach no further than the rows ready.
            const auto reachable = [&] {
                int e = w.made;
                while (e < height &&
                    std::min(w.down.first[static_cast<size_t>(e)] + w.down.count, w.source.Height()) <= w.rowsReady)
                    ++e;
                return e;
            };
            w.ready.wait(lock, [&] { return w.stopping || reachable() > w.made; });
            if (w.stopping)
                return;
            end = reachable();
        }
        MakeRows(end);
    }
}

void StreamedResampling::Finish()
{
    if (!work_)
        return;
    RowsReady(work_->source.Height());
    if (work_->thread.joinable())
        work_->thread.join();
    else
        MakeRows(work_->result.Height());
}

void StreamedResampling::Abandon()
{
    if (!work_)
        return;
    {
        std::lock_guard lock(work_->mutex);
        work_->stopping = true;
    }
    work_->ready.notify_one();
    if (work_->thread.joinable())
        work_->thread.join();
}

} // namespace vellumark
