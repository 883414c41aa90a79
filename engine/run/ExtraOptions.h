#pragma once
// Choices beyond the window's own controls, set in the Options dialog and
// kept in the settings file's [Options] section. The defaults reproduce the
// program's behaviour and output bytes without them. The engine reads them
// as one value, through StampOptions::Extras(), once when a run starts
// (after the run's other start-up reads), on every preview of the stamp, and
// at each load outside a run for the size the photo is decoded at.

#include "engine/codec/ReencodeMode.h"
#include "engine/drawing/TextEffectKind.h"
#include "engine/picture/ResizeRule.h"
#include "engine/run/AddedStamp.h"
#include "engine/run/StampCorner.h"
#include "engine/run/WhenFileExists.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellumark {

struct ExtraOptions {
    // EXIF, IPTC and XMP copied from the source (Orientation set to 1, the
    // EXIF thumbnail removed); with dropLocation, the GPS data is left out.
    // These three are read again for every file written, before it is encoded.
    bool keepMetadata = false;
    bool dropLocation = false;
    // The output takes the source file's modification time.
    bool keepModificationTime = false;
    // Written into every output's EXIF, XMP and IPTC, whether or not the rest
    // is kept, with the text's fields expanded for each photo; an empty text
    // writes nothing. A photo's own values stay unless replaceCredits.
    std::string artist;
    std::string copyright;
    bool replaceCredits = false;
    // The size box reads as the text's em height in per cent of the
    // picture's shorter side instead of points.
    bool relativeSize = false;
    StampCorner corner = StampCorner::BottomLeft;
    // {name}, {date}, {time}, {camera}, {n} and {{ in the text are expanded.
    bool textFields = false;
    TextEffect effect = TextEffect::None;
    // A colour value, as the text colour; width in pixels.
    int32_t effectColor = 0;
    int32_t effectWidth = 2;
    // The opacity of the box behind the text, 0 to 100 per cent.
    int32_t boxOpacity = 100;
    // "All files" passes over names that this program wrote (name_New.jpg).
    bool stampOnce = false;
    // The listing takes the photos of every subfolder too, each named by its
    // path below the listed folder; a front end sets it on its listing.
    bool includeSubfolders = false;
    // How much of each photo is encoded anew: every block at the chosen
    // quality, every block at the photo's own quality, or only the blocks
    // under the stamp.
    Reencode reencode = Reencode::All;
    // Where "Rename"'s outputs go: a folder, absolute or relative to the
    // listed folder, created when missing; empty, beside the originals. With
    // "Rename" off the outputs go there under the originals' names.
    std::string saveInto;
    // The output's name without its extension, with the text fields
    // expanded; the default gives the "_New" names.
    std::string namePattern = "{name}_New";
    WhenFileExists whenFileExists = WhenFileExists::Ask;
    // Each photo made smaller before the stamp is drawn, so that relative
    // sizes and places count on the result: its long edge, its width (in
    // pixels) or its megapixels at most resizeLimit; never larger.
    ResizeMode resizeMode = ResizeMode::Off;
    int32_t resizeLimit = 2048;
    // "All photos": PNG, TIFF, WebP and HEIF photos are listed beside the
    // JPEGs and read, each file by its first bytes; their outputs are JPEGs
    // named ….jpg.
    bool allPhotos = false;
    // Drawn after the text, in this order; none unless the user adds them.
    std::vector<AddedStamp> stamps;

    bool operator==(const ExtraOptions&) const = default;

    ResizeLimit Resizing() const { return {resizeMode, resizeLimit}; }
};

} // namespace vellumark
