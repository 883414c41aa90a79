// The typeface list: the system's families, once each, and names without
// regard to case.

#include "tests/ui/RunTestClasses.h"
#include "ui/controls/FontComboBox.h"

#include <QFontDatabase>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace vellumark;

class FontComboBoxTest : public QObject {
    Q_OBJECT
private slots:
    void uniqueFamiliesDropFoundriesAndDuplicates()
    {
        const QStringList raw {"beta", "Alpha [Foundry A]", "alpha", "Gamma [X]", "Gamma [Y]", "Beta", "delta"};
        QCOMPARE(FontComboBox::uniqueFamilies(raw), (QStringList {"Alpha", "beta", "delta", "Gamma"}));
    }

    void listsSystemFamiliesOnceSorted()
    {
        FontComboBox box;
        QVERIFY(!box.isEditable());
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        QVERIFY(!items.isEmpty());
        QCOMPARE(items, FontComboBox::uniqueFamilies(QFontDatabase::families()));
        QVERIFY(std::is_sorted(items.begin(), items.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }));
        for (const QString& name : items)
            QVERIFY2(!name.contains(QLatin1Char('[')), qPrintable(name));
    }

    void namesMatchWithoutCaseOrSelectNothing()
    {
        FontComboBox box;
        const bool hasArial = box.findText(QStringLiteral("Arial"), Qt::MatchFixedString) >= 0;
        if (!hasArial) {
            // Never fontconfig's substitute for an alias.
            QCOMPARE(box.currentIndex(), -1);
            QCOMPARE(box.fontName(), QString());
        }
        QVERIFY(box.count() > 0);
        const QString first = box.itemText(0);
        QSignalSpy spy(&box, &FontComboBox::fontNameChanged);
        box.setFontName(first.toUpper());
        QCOMPARE(box.fontName(), first);
        QCOMPARE(box.property("FontName").toString(), first);
        QCOMPARE(spy.count(), 1);
        box.setFontName(QStringLiteral("No Such Typeface 0x7f"));
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.fontName(), QString());
        box.setFontName(QString());
        QCOMPARE(box.fontName(), QString());
    }

    void rebuildKeepsTheName()
    {
        FontComboBox box;
        const QString last = box.itemText(box.count() - 1);
        box.setFontName(last);
        const int count = box.count();
        box.rebuild();
        QCOMPARE(box.count(), count);
        QCOMPARE(box.fontName(), last);
    }
};

int main(int argc, char** argv) { return RunTestClasses<FontComboBoxTest>(argc, argv); }

#include "FontComboBox_test.moc"
