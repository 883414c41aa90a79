#pragma once
// The Options dialog's choices applied to one drawing of the stamp on a
// loaded file: the fields of the text, the size relative to the picture, the
// outline or shadow and the box's opacity, and the corner the offsets are
// measured from. The run and the preview's stamp layer both draw through it,
// so the layer follows every choice.

#include "engine/ExtraOptions.h"
#include "engine/StampPlacement.h"
#include "engine/TextDrawing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumark {

// The loaded file the stamp goes on.
struct StampedFile {
    const std::string& path; // as passed to the load
    const std::vector<uint8_t>& jpeg; // the file's bytes, for its EXIF tags
    int32_t width = 0;
    int32_t height = 0;
    StampOffsets offsets; // as the load read them
    TextAnchorPoint anchor; // the anchor rule's point for them
    int number = 1; // in the run, from 1
};

// The run's values the choices work from: FontSize as read at the run's
// start and the effect's colour, resolved.
struct StampBasis {
    int32_t fontSize = 0;
    uint32_t effectColor = 0;
};

// Expands the text's fields and sets the attributes' pixel height and
// effects; gives the top-left of the text cell, or nullopt when nothing is
// drawn (a relative size that comes to no pixel). With the defaults the text
// and the attributes stay as they are and the point is the anchor rule's.
std::optional<TextAnchorPoint> ApplyExtras(const ExtraOptions& extras, const StampBasis& basis, const StampedFile& file,
    TextRenderer& renderer, TextAttributes& attributes, std::string& text);

} // namespace vellumark
