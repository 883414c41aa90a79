#include "ui/SystemColors.h"

#include <QColor>
#include <QPalette>

namespace vellumark {

namespace {

struct RoleFor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Index order of the classic table: scroll bar, desktop, active caption,
// inactive caption, menu, window, window frame, menu text, window text,
// caption text, active border, inactive border, application workspace,
// highlight, highlight text, button face, button shadow, gray text, button
// text, inactive caption text, 3D highlight, 3D dark shadow, 3D light, info
// text, info background, (none), hot light, the two caption gradients, menu
// highlight, menu bar.
constexpr int kMappedCount = 31;
const RoleFor kRoles[kMappedCount] = {
    {QPalette::Active, QPalette::Mid}, // 0 scroll bar
    {QPalette::Active, QPalette::Dark}, // 1 background (desktop)
    {QPalette::Active, QPalette::Highlight}, // 2 active caption
    {QPalette::Inactive, QPalette::Mid}, // 3 inactive caption
    {QPalette::Active, QPalette::Window}, // 4 menu
    {QPalette::Active, QPalette::Base}, // 5 window
    {QPalette::Active, QPalette::Shadow}, // 6 window frame
    {QPalette::Active, QPalette::WindowText}, // 7 menu text
    {QPalette::Active, QPalette::Text}, // 8 window text
    {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
    {QPalette::Active, QPalette::Button}, // 10 active border
    {QPalette::Inactive, QPalette::Button}, // 11 inactive border
    {QPalette::Active, QPalette::Dark}, // 12 application workspace
    {QPalette::Active, QPalette::Highlight}, // 13 highlight
    {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
    {QPalette::Active, QPalette::Button}, // 15 button face
    {QPalette::Active, QPalette::Dark}, // 16 button shadow
    {QPalette::Disabled, QPalette::Text}, // 17 gray text
    {QPalette::Active, QPalette::ButtonText}, // 18 button text
    {QPalette::Disabled, QPalette::WindowText}, // 19 inactive caption text
    {QPalette::Active, QPalette::Light}, // 20 3D highlight
    {QPalette::Active, QPalette::Shadow}, // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight}, // 22 3D light
    {QPalette::Active, QPalette::ToolTipText}, // 23 info text
    {QPalette::Active, QPalette::ToolTipBase}, // 24 info background
    {QPalette::Active, QPalette::NoRole}, // 25 has no colour
    {QPalette::Active, QPalette::Link}, // 26 hot light
    {QPalette::Active, QPalette::Highlight}, // 27 active caption gradient
    {QPalette::Inactive, QPalette::Mid}, // 28 inactive caption gradient
    {QPalette::Active, QPalette::Highlight}, // 29 menu highlight
    {QPalette::Active, QPalette::Window}, // 30 menu bar
};

} // namespace

uint32_t SystemColorValue(const QPalette& palette, int index)
{
    if (index < 0 || index >= kMappedCount || kRoles[index].role == QPalette::NoRole)
        return 0;
    const QColor color = palette.color(kRoles[index].group, kRoles[index].role);
    return static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8 |
        static_cast<uint32_t>(color.blue()) << 16;
}

} // namespace vellumark
