#include "ui/controls/ColorComboBox.h"

#include <QPainter>
#include <QPixmap>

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

ColorComboBox::ColorComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setIconSize(QSize(20, 12));
    for (const Entry& e : kEntries)
        addItem(Swatch(e.rgb), QString::fromLatin1(e.name), ToColorValue(e.rgb));
    setCurrentIndex(0);
    value_ = 0;
    // A choice by the user sets the value; setColorValue does it itself.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!settingFromCode_ && index >= 0)
            takeValue(entryValue(index));
    });
}

int ColorComboBox::entryValue(int index) { return ToColorValue(kEntries[index].rgb); }

const char* ColorComboBox::entryName(int index) { return kEntries[index].name; }

void ColorComboBox::setColorValue(int value)
{
    const bool changed = value != value_;
    value_ = value;
    settingFromCode_ = true;
    setCurrentIndex(findData(value));
    settingFromCode_ = false;
    if (changed)
        emit colorValueChanged(value);
}

void ColorComboBox::takeValue(int value)
{
    if (value == value_)
        return;
    value_ = value;
    emit colorValueChanged(value);
}

} // namespace vellumark
