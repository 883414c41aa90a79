/*
 * Answers each option query from the one public set of choices. Most values pass through as held;
 * the font size is parsed from text and the offset unit derived from a flag.
 */
#include "settings/ChoicesOptions.h"

#include "base/WholeNumber.h"

namespace vellumark {

std::string ChoicesOptions::StampText() { return choices.window.stampText; }

// Held as text, so a bad size throws here, at the query, and not when the choice is set.
int32_t ChoicesOptions::FontSize() { return StrToInt(choices.window.fontSize); }

std::string ChoicesOptions::FontName() { return choices.window.fontName; }

int32_t ChoicesOptions::TextColor() { return choices.window.textColor; }

int32_t ChoicesOptions::BackgroundColor() { return choices.window.backgroundColor; }

bool ChoicesOptions::OpaqueBackground() { return choices.window.opaqueBackground; }

int32_t ChoicesOptions::OffsetX() { return choices.window.offsetX; }

int32_t ChoicesOptions::OffsetY() { return choices.window.offsetY; }

OffsetUnitKind ChoicesOptions::OffsetUnit()
{
    // Only the percent flag is consulted, so it wins if a pixel flag is set too.
    return choices.window.percent ? OffsetUnitKind::Percent : OffsetUnitKind::Pixels;
}

bool ChoicesOptions::RenameOutput() { return choices.window.renameOutput; }

bool ChoicesOptions::OverwriteExisting() { return choices.window.overwriteExisting; }

// This flag and the next are read independently; nothing here makes them exclude each other.
bool ChoicesOptions::FileScopeSelectedFiles() { return choices.window.selectedFiles; }

bool ChoicesOptions::FileScopeAllFiles() { return choices.window.allFiles; }

int32_t ChoicesOptions::PixelFormat() { return choices.window.pixelFormat; }

int32_t ChoicesOptions::Performance() { return choices.window.performance; }

bool ChoicesOptions::ProgressiveDisplay() { return choices.window.progressiveDisplay; }

bool ChoicesOptions::ProgressiveEncoding() { return choices.window.progressiveEncoding; }

int32_t ChoicesOptions::Grayscale() { return choices.window.grayscale; }

int32_t ChoicesOptions::CompressionQuality() { return choices.window.quality; }

ExtraOptions ChoicesOptions::Extras() { return choices.extras; }

} // namespace vellumark
