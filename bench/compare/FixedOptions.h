#pragma once
// The user's choices for the comparison driver: the window's defaults, set
// once from the command line and never changed during a run.

#include "engine/StampOptions.h"

#include <string>

namespace vellumark::bench {

struct FixedOptions final : StampOptions {
    std::string stampText = "Vellumark";
    int32_t fontSize = 12;
    std::string fontName = "Arial";
    int32_t offsetX = 5;
    int32_t offsetY = 5;
    bool allFiles = false;
    int32_t compressionQuality = 90;
    bool progressiveEncoding = false;
    ExtraOptions extras;

    std::string StampText() override { return stampText; }
    int32_t FontSize() override { return fontSize; }
    std::string FontName() override { return fontName; }
    int32_t TextColor() override { return 0x000000; }
    int32_t BackgroundColor() override { return 0xFFFFFF; }
    bool OpaqueBackground() override { return false; }
    int32_t OffsetX() override { return offsetX; }
    int32_t OffsetY() override { return offsetY; }
    OffsetUnitKind OffsetUnit() override { return OffsetUnitKind::Percent; }
    bool RenameOutput() override { return true; }
    // The comparison always writes new files; an existing one is replaced
    // without a question, which no one could answer here.
    bool OverwriteExisting() override { return true; }
    bool FileScopeSelectedFiles() override { return !allFiles; }
    bool FileScopeAllFiles() override { return allFiles; }
    int32_t PixelFormat() override { return 0; }
    int32_t Performance() override { return 0; }
    bool ProgressiveDisplay() override { return false; }
    bool ProgressiveEncoding() override { return progressiveEncoding; }
    int32_t Grayscale() override { return 0; }
    int32_t CompressionQuality() override { return compressionQuality; }
    ExtraOptions Extras() override { return extras; }
};

} // namespace vellumark::bench
