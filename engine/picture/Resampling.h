#pragma once
// Resampling a picture to another size with the Lanczos-3 filter, as two
// passes, across and then down. Downscaling widens the filter by the scale,
// so every source pixel counts and nothing aliases; the edges repeat their
// outermost pixels. Weights are fixed-point, so the result is the same on
// every machine.

#include "engine/picture/Bitmap.h"

#include <memory>

namespace vellumark {

// Fills result (its memory reused when it alone holds enough) with source
// resampled to width x height (each at least 1). A 24-bit picture is filtered
// per colour; an indexed one has its indices filtered as levels and keeps
// its palette, which suits a picture whose palette is a ramp of grays such
// as a gray decode before dithering. Throws EOutOfMemory.
void ResampleLanczos3(const Bitmap& source, int width, int height, Bitmap& result);

// The same, while the source is still being filled from its top row down: a
// thread of its own makes each row of the result as soon as the source rows
// it needs are there, so that the filter costs little more than the decode
// that fills the source. The result's pixels are those of ResampleLanczos3.
class StreamedResampling {
public:
    // source keeps its size and layout until Finish or Abandon; result is
    // sized and given source's palette here. Throws EOutOfMemory.
    StreamedResampling(const Bitmap& source, int width, int height, Bitmap& result);
    // Abandon.
    ~StreamedResampling();
    StreamedResampling(const StreamedResampling&) = delete;
    StreamedResampling& operator=(const StreamedResampling&) = delete;

    // Source rows 0 to rows - 1 hold their final pixels.
    void RowsReady(int rows);
    // Every source row is there: returns once the result is whole (made
    // here when no thread could be had).
    void Finish();
    // Stops without finishing; the result's pixels are undefined.
    void Abandon();

private:
    struct Work;
    void MakeRows(int end);
    void Run();

    std::unique_ptr<Work> work_;
};

} // namespace vellumark
