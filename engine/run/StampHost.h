#pragma once
// What the engine needs of the desktop. The window implements it; tests give
// the engine a fake that records what it was asked.

#include "engine/listing/PointerHost.h"

#include <cstdint>
#include <string>

namespace vellumark {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The mouse pointer too (PointerHost), which the folder listing uses.
class StampHost : public PointerHost {
public:
    // Lets the window handle all pending events (repaints, input).
    virtual void ProcessEvents() = 0;
    // The working image was replaced (new size, layout or pixel buffer): the
    // preview re-wraps it and, with auto-size, takes its size.
    virtual void PictureChanged() = 0;
    // Repaints the preview at once.
    virtual void RepaintPreview() = 0;
    // Asks for a repaint the next time events are processed.
    virtual void InvalidatePreview() = 0;
    // The modal confirmation dialog; true only for "&Yes".
    virtual bool Confirm(const std::string& message) = 0;
    // The same with a line below the message that says why it is asked; a
    // host without room for it asks the plain question.
    virtual bool ConfirmWithDetail(const std::string& message, const std::string& detail)
    {
        (void)detail;
        return Confirm(message);
    }
    // After the overwrite question was answered no: another path, in the
    // output's folder, to write the output to instead, one that names nothing
    // yet; or empty, as in the window, to leave the output unwritten.
    virtual std::string OutputPathInstead(const std::string& path)
    {
        (void)path;
        return {};
    }
    // The output of the file being saved is named: path, before it is
    // tested or written. A host that reports no outputs leaves it.
    virtual void OutputNamed(const std::string& path) { (void)path; }
    virtual void SetCaption(const std::string& caption) = 0;
    // Whether the host shows the working image at all: one that does not
    // spares a run that encodes only the blocks under the stamp its preview.
    virtual bool ShowsPicture() { return true; }
    // The preview control's size at this moment.
    virtual PixelSize PreviewAreaSize() = 0;
    // The current colour value of the system colour with this index (the
    // lowest byte of a negative colour value).
    virtual uint32_t SystemColor(int index) = 0;
    // Read once, when the engine is created.
    virtual int ScreenPixelsPerInchY() = 0;
    virtual int DisplayBitsPerPixel() = 0;
    // A run starts the index-th (from 1) of the count files of the pass it is
    // stamping, the listed bare name given. A host that shows no progress
    // leaves it as it is.
    virtual void ShowRunProgress(int index, int count, const std::string& name)
    {
        (void)index;
        (void)count;
        (void)name;
    }
};

} // namespace vellumark
