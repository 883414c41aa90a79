#pragma once
// The user's choices as the engine sees them. The engine reads each option at
// its own moment and keeps no copy, so every read returns the value current
// in the window at that moment.

#include "engine/run/ExtraOptions.h"

#include <cstdint>
#include <string>

namespace vellumark {

enum class OffsetUnitKind { Percent, Pixels };

class StampOptions {
public:
    virtual ~StampOptions() = default;

    // UTF-8, one line, drawn unchanged.
    virtual std::string StampText() = 0;
    // Points. Throws EConvertError when the size box holds no whole number.
    virtual int32_t FontSize() = 0;
    // Family name; empty leaves the typeface unchanged.
    virtual std::string FontName() = 0;
    // Whether FontName gives the name as typed rather than as the window's
    // typeface list shows it: the run then draws with the installed family
    // of that name, or keeps its typeface when none is installed, as the
    // list would select it. It looks the name up once fontconfig has loaded,
    // at its first drawing. The window's list gives its own names.
    virtual bool FontNameAsTyped() { return false; }
    // Colour values: red + 256 * green + 65536 * blue; negative names a system colour.
    virtual int32_t TextColor() = 0;
    virtual int32_t BackgroundColor() = 0;
    virtual bool OpaqueBackground() = 0;
    // Whole numbers; a text that is not one reads as 0.
    virtual int32_t OffsetX() = 0;
    virtual int32_t OffsetY() = 0;
    virtual OffsetUnitKind OffsetUnit() = 0;
    virtual bool RenameOutput() = 0;
    virtual bool OverwriteExisting() = 0;
    // The two scope buttons can both be clear, so each is its own question.
    virtual bool FileScopeSelectedFiles() = 0;
    virtual bool FileScopeAllFiles() = 0;
    // Choice indexes, -1 when the user typed into the box.
    virtual int32_t PixelFormat() = 0;
    virtual int32_t Performance() = 0;
    virtual bool ProgressiveDisplay() = 0;
    virtual bool ProgressiveEncoding() = 0;
    virtual int32_t Grayscale() = 0;
    // 1 to 100.
    virtual int32_t CompressionQuality() = 0;
    // The Options dialog's choices, as one value; a source without them
    // gives the defaults.
    virtual ExtraOptions Extras() { return {}; }
    // A folder that outputs go into, under their bare names, in place of the
    // listed folder; read right after RenameOutput. Empty, as in the window:
    // the listed folder.
    virtual std::string OutputFolder() { return {}; }
};

} // namespace vellumark
