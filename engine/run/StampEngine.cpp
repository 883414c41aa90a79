#include "engine/run/StampEngine.h"

namespace vellumark {

StampEngine::StampEngine(StampOptions& options, StampHost& host)
    : options_(options),
      host_(host),
      pixelsPerInch_(host.ScreenPixelsPerInchY()),
      defaultPixelFormat_(TJPEGImage::DefaultPixelFormatForDepth(host.DisplayBitsPerPixel())),
      listing_(host)
{
}

StampEngine::~StampEngine() = default;

void StampEngine::ReleaseWorkingJpeg()
{
    // The running file still needs its codec object until its save is done.
    if (running_) {
        releasePending_ = true;
        return;
    }
    workingJpeg_.reset();
}

} // namespace vellumark
