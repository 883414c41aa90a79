#include "engine/drawing/OutlineStroker.h"

#include "base/Errors.h"

#include FT_OUTLINE_H

namespace vellumark {

OutlineStroker::OutlineStroker(FT_Library library, int32_t widthPixels) : library_(library)
{
    if (FT_Stroker_New(library_, &stroker_) != 0)
        throw Exception("Cannot start the font engine");
    FT_Stroker_Set(
        stroker_, static_cast<FT_Fixed>(widthPixels) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
}

OutlineStroker::~OutlineStroker()
{
    Release();
    FT_Stroker_Done(stroker_);
}

void OutlineStroker::Release()
{
    if (held_)
        FT_Outline_Done(library_, &widened_);
    held_ = false;
}

FT_Outline* OutlineStroker::Widen(FT_Outline* outline)
{
    Release();
    // The border on the outer side of each contour: a hole's contour runs the
    // other way, so its outer side is inside the hole, which narrows.
    const FT_StrokerBorder border = FT_Outline_GetOutsideBorder(outline);
    FT_UInt points = 0, contours = 0;
    if (FT_Stroker_ParseOutline(stroker_, outline, 0) != 0 ||
        FT_Stroker_GetBorderCounts(stroker_, border, &points, &contours) != 0 || points == 0 ||
        FT_Outline_New(library_, points, static_cast<FT_Int>(contours), &widened_) != 0)
        return nullptr;
    held_ = true;
    widened_.n_points = 0;
    widened_.n_contours = 0;
    FT_Stroker_ExportBorder(stroker_, border, &widened_);
    return &widened_;
}

} // namespace vellumark
