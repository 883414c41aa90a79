/*
 * Measures the ink's rectangle against the picture's four edges and joins the overruns into one
 * sentence.
 */
#include "ui/StampOverrun.h"

#include <QStringList>

namespace vellumark {

QString StampOverrunText(const StampOverlay& overlay)
{
    if (overlay.inkLeft >= overlay.inkRight || overlay.inkTop >= overlay.inkBottom)
        return QString();
    // Positive only past that edge: inkTop -5 gives 5, inkBottom 518 on a height of 500 gives 18.
    const struct {
        int64_t pixels;
        const char* edge;
    } edges[] = {
        {-overlay.inkTop, "top"},
        {overlay.inkBottom - overlay.pictureHeight, "bottom"},
        {-overlay.inkLeft, "left"},
        {overlay.inkRight - overlay.pictureWidth, "right"},
    };
    QStringList parts;
    for (const auto& e : edges) {
        if (e.pixels > 0)
            parts << QStringLiteral("%1 px past the %2 edge").arg(e.pixels).arg(QLatin1String(e.edge));
    }
    if (parts.isEmpty())
        return QString();
    // Set apart so that three parts read "a, b and c".
    const QString last = parts.takeLast();
    const QString all = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("The text runs ") + all;
}

} // namespace vellumark
