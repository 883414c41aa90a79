#pragma once
// The engine's options read from a set of stamp choices as the window reads
// them from its controls, for a front end without the window. Each read
// takes the value held at that moment, so a change between reads takes
// effect at the next, as a change in the window does.

#include "engine/run/StampOptions.h"
#include "settings/StampChoices.h"

#include <utility>

namespace vellumark {

class ChoicesOptions : public StampOptions {
public:
    ChoicesOptions() = default;
    explicit ChoicesOptions(StampChoiceValues values) : choices(std::move(values)) {}

    StampChoiceValues choices;

    std::string StampText() override;
    // The size box's text by the whole-number rule: EConvertError
    // "'%s' is not a valid integer value" when it holds none.
    int32_t FontSize() override;
    // The name as held; the window's typeface list would show the installed
    // family of that name, or nothing.
    std::string FontName() override;
    int32_t TextColor() override;
    int32_t BackgroundColor() override;
    bool OpaqueBackground() override;
    int32_t OffsetX() override;
    int32_t OffsetY() override;
    // Percent while "Procent" is set, pixels otherwise (both clear included).
    OffsetUnitKind OffsetUnit() override;
    bool RenameOutput() override;
    bool OverwriteExisting() override;
    bool FileScopeSelectedFiles() override;
    bool FileScopeAllFiles() override;
    int32_t PixelFormat() override;
    int32_t Performance() override;
    bool ProgressiveDisplay() override;
    bool ProgressiveEncoding() override;
    int32_t Grayscale() override;
    int32_t CompressionQuality() override;
    ExtraOptions Extras() override;
};

} // namespace vellumark
