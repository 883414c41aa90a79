#include "ui/controls/ColorComboBox.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace vellumark {

namespace {

struct Entry {
    const char* name;
    unsigned rgb; // as written in red-green-blue notation
};

constexpr Entry kEntries[ColorComboBox::kEntryCount] = {
    {"Black", 0x000000},
    {"Maroon", 0x800000},
    {"Green", 0x008000},
    {"Olive", 0x808000},
    {"Navy", 0x000080},
    {"Purple", 0x800080},
    {"Teal", 0x008080},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0xFF0000},
    {"Lime", 0x00FF00},
    {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0x00FFFF},
    {"White", 0xFFFFFF},
};

// Colour value = red + 256 * green + 65536 * blue, the reverse of RRGGBB notation.
constexpr int ToColorValue(unsigned rgb)
{
    const unsigned red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    return static_cast<int>(red | (green << 8) | (blue << 16));
}

// The reverse: a colour value's RRGGBB; a negative value (a system colour)
// by its low 24 bits.
constexpr unsigned ToRgb(int value)
{
    const auto bits = static_cast<unsigned>(value);
    return ((bits & 0xFF) << 16) | (bits & 0xFF00) | ((bits >> 16) & 0xFF);
}

const QString& CustomColorText()
{
    static const QString text = QStringLiteral("Custom");
    return text;
}

QIcon Swatch(unsigned rgb)
{
    QPixmap pixmap(20, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(QColor::fromRgb(rgb));
    p.drawRect(0, 0, 19, 11);
    return QIcon(pixmap);
}

} // namespace

std::function<std::optional<int>(int current)> ColorComboBox::colorDialogInterceptor;

ColorComboBox::ColorComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setIconSize(QSize(20, 12));
    for (const Entry& e : kEntries)
        addItem(Swatch(e.rgb), QString::fromLatin1(e.name), ToColorValue(e.rgb));
    // Beside the swatches, its text where theirs is.
    QPixmap blank(iconSize());
    blank.fill(Qt::transparent);
    addItem(QIcon(blank), QStringLiteral("Custom colour…"));
    setItemData(customChoiceIndex(), QStringLiteral("Opens the colour dialog to choose any colour."), Qt::ToolTipRole);
    setMaxVisibleItems(kEntryCount + 2);
    setCurrentIndex(0);
    value_ = 0;
    // A choice by the user sets the value; setColorValue does it itself.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (settingFromCode_ || index < 0)
            return;
        if (index == customChoiceIndex()) {
            // The list shows the colour held until the dialog has chosen
            // another; the dialog waits for the list's popup to close. The
            // wheel or a key that runs past the colours stops at the last.
            showValue();
            if (!stepping_)
                QTimer::singleShot(0, this, &ColorComboBox::chooseCustomColor);
            return;
        }
        takeValue(itemData(index).toInt());
    });
}

int ColorComboBox::entryValue(int index) { return ToColorValue(kEntries[index].rgb); }

const char* ColorComboBox::entryName(int index) { return kEntries[index].name; }

int ColorComboBox::customColorIndex() const { return count() > kEntryCount + 1 ? kEntryCount : -1; }

void ColorComboBox::setColorValue(int value)
{
    const bool changed = value != value_;
    value_ = value;
    showValue();
    if (changed)
        emit colorValueChanged(value);
}

void ColorComboBox::showValue()
{
    settingFromCode_ = true;
    int index = findData(value_);
    if (index < 0 || index >= kEntryCount) {
        if (customColorIndex() < 0)
            insertItem(kEntryCount, CustomColorText());
        index = kEntryCount;
        setItemIcon(index, Swatch(ToRgb(value_)));
        setItemData(index, value_);
        setItemData(index, QColor::fromRgb(ToRgb(value_)).name().toUpper(), Qt::ToolTipRole);
    }
    setCurrentIndex(index);
    settingFromCode_ = false;
}

void ColorComboBox::chooseCustomColor()
{
    std::optional<int> chosen;
    if (colorDialogInterceptor) {
        chosen = colorDialogInterceptor(value_);
    } else {
        const QColor color =
            QColorDialog::getColor(QColor::fromRgb(ToRgb(value_)), this, QStringLiteral("Custom colour"));
        if (color.isValid())
            chosen = ToColorValue(color.rgb() & 0xFFFFFFu);
    }
    if (chosen)
        setColorValue(*chosen);
}

void ColorComboBox::keyPressEvent(QKeyEvent* event)
{
    stepping_ = true;
    QComboBox::keyPressEvent(event);
    stepping_ = false;
}

void ColorComboBox::wheelEvent(QWheelEvent* event)
{
    stepping_ = true;
    QComboBox::wheelEvent(event);
    stepping_ = false;
}

void ColorComboBox::takeValue(int value)
{
    if (value == value_)
        return;
    value_ = value;
    emit colorValueChanged(value);
}

} // namespace vellumark
