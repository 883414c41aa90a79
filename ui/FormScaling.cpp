#include "ui/FormScaling.h"

#include "base/Rounding.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLayout>
#include <QWidget>

namespace vellumark {

namespace {

constexpr int kDesignedPixelsPerInch = 96;
constexpr int kDesignedFontPixels = 11;
constexpr int kQtMaxSize = QWIDGETSIZE_MAX;

QFont FontOfPixelSize(int pixels)
{
    QFont font;
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        font.setFamily(QStringLiteral("Liberation Sans"));
    else
        font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

int FontPixelsFor(int pixelsPerInch)
{
    return ScaleBy(kDesignedFontPixels, ScaleRatio {pixelsPerInch, kDesignedPixelsPerInch});
}

bool ManagedByLayout(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(widget) >= 0;
}

QSize ScaleLimit(QSize size, const ScaleRatio& ratio)
{
    return QSize(size.width() >= kQtMaxSize ? kQtMaxSize : ScaleBy(size.width(), ratio),
        size.height() >= kQtMaxSize ? kQtMaxSize : ScaleBy(size.height(), ratio));
}

QRect ScaleRect(const QRect& rect, const ScaleRatio& ratio)
{
    return QRect(ScaleBy(rect.x(), ratio), ScaleBy(rect.y(), ratio), ScaleBy(rect.width(), ratio),
        ScaleBy(rect.height(), ratio));
}

} // namespace

QFont WindowFont(int pixelsPerInch) { return FontOfPixelSize(FontPixelsFor(pixelsPerInch)); }

ScaleRatio FormScaleFor(int pixelsPerInch)
{
    if (pixelsPerInch == kDesignedPixelsPerInch || pixelsPerInch <= 0)
        return {};
    const int designed = QFontMetrics(FontOfPixelSize(kDesignedFontPixels)).height();
    const int scaled = QFontMetrics(FontOfPixelSize(FontPixelsFor(pixelsPerInch))).height();
    if (designed <= 0 || scaled <= 0)
        return {};
    return {scaled, designed};
}

int ScaleBy(int value, const ScaleRatio& ratio)
{
    return RoundHalfEvenToInt32(static_cast<long double>(value) * ratio.numerator / ratio.denominator);
}

void ScaleForm(QWidget* form, const ScaleRatio& ratio)
{
    if (ratio.identity())
        return;
    // Only the form's own controls carry names; the inner parts of Qt's and
    // our composite widgets are placed by their owners.
    const QList<QWidget*> controls = form->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (control->minimumSize() != QSize(0, 0))
            control->setMinimumSize(ScaleLimit(control->minimumSize(), ratio));
        if (control->maximumSize() != QSize(kQtMaxSize, kQtMaxSize))
            control->setMaximumSize(ScaleLimit(control->maximumSize(), ratio));
        if (!ManagedByLayout(control) && !control->isWindow())
            control->setGeometry(ScaleRect(control->geometry(), ratio));
    }
    form->resize(ScaleBy(form->width(), ratio), ScaleBy(form->height(), ratio));
}

} // namespace vellumark
