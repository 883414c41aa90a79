#include "cli/CommandHost.h"

#include "cli/StopSignals.h"

#include <cstddef>
#include <iterator>

namespace vellumark::cli {

namespace {

struct Rgb {
    uint8_t red, green, blue;
};

// The classic standard scheme, by system colour index: what a desktop
// without a scheme of its own shows.
constexpr Rgb kClassicColours[] = {
    {192, 192, 192}, // 0 scroll bar
    {0, 128, 128}, // 1 desktop
    {0, 0, 128}, // 2 active caption
    {128, 128, 128}, // 3 inactive caption
    {192, 192, 192}, // 4 menu
    {255, 255, 255}, // 5 window
    {0, 0, 0}, // 6 window frame
    {0, 0, 0}, // 7 menu text
    {0, 0, 0}, // 8 window text
    {255, 255, 255}, // 9 caption text
    {192, 192, 192}, // 10 active border
    {192, 192, 192}, // 11 inactive border
    {128, 128, 128}, // 12 application workspace
    {0, 0, 128}, // 13 highlight
    {255, 255, 255}, // 14 highlight text
    {192, 192, 192}, // 15 button face
    {128, 128, 128}, // 16 button shadow
    {128, 128, 128}, // 17 gray text
    {0, 0, 0}, // 18 button text
    {192, 192, 192}, // 19 inactive caption text
    {255, 255, 255}, // 20 3D highlight
    {0, 0, 0}, // 21 3D dark shadow
    {223, 223, 223}, // 22 3D light
    {0, 0, 0}, // 23 info text
    {255, 255, 225}, // 24 info background
    {0, 0, 0}, // 25 has no colour
    {0, 0, 255}, // 26 hot light
    {16, 132, 208}, // 27 active caption gradient
    {181, 181, 181}, // 28 inactive caption gradient
    {0, 0, 128}, // 29 menu highlight
    {192, 192, 192}, // 30 menu bar
};

} // namespace

void CommandHost::ProcessEvents()
{
    if (engine_ && signals_ && signals_->Requested())
        engine_->RequestStop();
}

bool CommandHost::Confirm(const std::string& message) { return ConfirmWithDetail(message, {}); }

bool CommandHost::ConfirmWithDetail(const std::string&, const std::string& detail)
{
    // Nobody is there to answer: the answer is no, and --if-exists says
    // what becomes of the output.
    if (tracker_)
        tracker_->OutputExists(detail);
    return false;
}

std::string CommandHost::OutputPathInstead(const std::string& path)
{
    return tracker_ ? tracker_->PathInstead(path) : std::string();
}

void CommandHost::OutputNamed(const std::string& path)
{
    if (tracker_)
        tracker_->OutputNamed(path);
}

void CommandHost::SetCaption(const std::string& caption)
{
    if (tracker_)
        tracker_->Caption(caption);
}

uint32_t CommandHost::SystemColor(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= std::size(kClassicColours))
        return 0;
    const Rgb c = kClassicColours[index];
    return uint32_t {c.red} | uint32_t {c.green} << 8 | uint32_t {c.blue} << 16;
}

void CommandHost::ShowRunProgress(int, int, const std::string& name)
{
    if (tracker_ && engine_)
        tracker_->FileBegins(name, engine_->RunFilesWritten());
}

} // namespace vellumark::cli
