#pragma once
// The typeface list: every font family of the system, each listed once and
// sorted without regard to case, with a sign for scalable fonts, starting at
// the typeface's default (settings/StampChoices.h). Selecting by
// name matches without regard to case; no match selects nothing and the name
// then reads as empty.

#include <QComboBox>
#include <QString>

namespace vellumark {

class FontComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString FontName READ fontName WRITE setFontName NOTIFY fontNameChanged)
public:
    explicit FontComboBox(QWidget* parent = nullptr);

    QString fontName() const;
    void setFontName(const QString& name);

    // Lists the system's families again, keeping the selected name.
    void rebuild();

    // The family names as the system reports them, each once and without the
    // foundry suffix ("Name [Foundry]"), sorted without regard to case.
    static QStringList uniqueFamilies(const QStringList& families);

signals:
    void fontNameChanged(const QString& name);

private:
    void fill();
};

} // namespace vellumark
