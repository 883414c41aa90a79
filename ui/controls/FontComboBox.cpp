#include "ui/controls/FontComboBox.h"

#include "settings/StampChoices.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include <algorithm>

namespace vellumark {

namespace {

// A doubled "T" for scalable outline fonts, as lists of typefaces commonly mark them.
QIcon ScalableSign()
{
    QPixmap pixmap(16, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(128, 128, 128));
    p.drawText(QRect(0, 0, 11, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("T"));
    p.setPen(Qt::black);
    p.drawText(QRect(4, 1, 11, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("T"));
    return QIcon(pixmap);
}

QString WithoutFoundry(const QString& family)
{
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    QString name = family;
    name.remove(foundry);
    return name;
}

} // namespace

FontComboBox::FontComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setIconSize(QSize(16, 12));
    fill();
    setFontName(QString::fromStdString(WindowChoices {}.fontName));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) { emit fontNameChanged(fontName()); });
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &FontComboBox::rebuild);
}

QStringList FontComboBox::uniqueFamilies(const QStringList& families)
{
    QStringList names;
    for (const QString& family : families) {
        const QString name = WithoutFoundry(family);
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    std::stable_sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return names;
}

void FontComboBox::fill()
{
    const QIcon sign = ScalableSign();
    // An empty sign of the same size keeps every name at the same place.
    QPixmap none(iconSize());
    none.fill(Qt::transparent);
    const QIcon noSign(none);
    for (const QString& name : uniqueFamilies(QFontDatabase::families())) {
        // The database answers for the bare name with its first foundry.
        addItem(QFontDatabase::isSmoothlyScalable(name) ? sign : noSign, name);
    }
}

void FontComboBox::rebuild()
{
    const QString name = fontName();
    {
        // Refilling is not a choice; only a lost name is reported, below.
        const QSignalBlocker blocker(this);
        clear();
        fill();
        setCurrentIndex(name.isEmpty() ? -1 : findText(name, Qt::MatchFixedString));
    }
    if (fontName() != name)
        emit fontNameChanged(fontName());
}

QString FontComboBox::fontName() const { return currentIndex() < 0 ? QString() : itemText(currentIndex()); }

void FontComboBox::setFontName(const QString& name)
{
    // MatchFixedString compares the whole name without regard to case.
    setCurrentIndex(name.isEmpty() ? -1 : findText(name, Qt::MatchFixedString));
}

} // namespace vellumark
