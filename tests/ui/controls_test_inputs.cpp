// The value-holding controls: slider, spin edit, colour and typeface lists,
// folder box, and the text box that tells typing from other changes.

#include "tests/ui/RunTestClasses.h"
#include "ui/controls/ColorComboBox.h"
#include "ui/controls/FolderEdit.h"
#include "ui/controls/FontComboBox.h"
#include "ui/controls/SpinEdit.h"
#include "ui/controls/StepSlider.h"
#include "ui/controls/TypedEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Names of the object's properties that equal `name` without regard to case.
QStringList PropertiesLike(const QObject& object, const char* name)
{
    QStringList found;
    const QMetaObject* meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (QString::fromLatin1(meta->property(i).name()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            found << QString::fromLatin1(meta->property(i).name());
    return found;
}

} // namespace

class StepSliderTest : public QObject {
    Q_OBJECT
private slots:
    void startsAt90WithOneValueProperty()
    {
        StepSlider slider;
        QCOMPARE(slider.value(), 90);
        QCOMPARE(slider.property("Value").toInt(), 90);
        // The settings find properties without regard to case: only one may match.
        QCOMPARE(PropertiesLike(slider, "value"), QStringList{"Value"});
        QCOMPARE(slider.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    }

    void setValueClamps_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("expected");
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -5 << 1;
        QTest::newRow("above") << 250 << 100;
        QTest::newRow("inside") << 37 << 37;
    }
    void setValueClamps()
    {
        QFETCH(int, set);
        QFETCH(int, expected);
        StepSlider slider;
        slider.setValue(set);
        QCOMPARE(slider.value(), expected);
    }

    void changeSignalOnlyOnRealChange()
    {
        StepSlider slider;
        QSignalSpy spy(&slider, &StepSlider::valueChanged);
        slider.setValue(90);
        QCOMPARE(spy.count(), 0);
        slider.setValue(250);
        slider.setValue(100);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 100);
        slider.setValue(1);
        spy.clear();
        slider.stepDown();
        QCOMPARE(slider.value(), 1);
        QCOMPARE(spy.count(), 0);
    }

    void steps_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");
        QTest::newRow("90") << 90 << 100 << 80;
        QTest::newRow("1") << 1 << 10 << 1;
        QTest::newRow("100") << 100 << 100 << 90;
        // R = value / 10 rounded, a half to the even neighbour.
        QTest::newRow("85 (8.5 -> 8)") << 85 << 90 << 70;
        QTest::newRow("95 (9.5 -> 10)") << 95 << 100 << 90;
        QTest::newRow("25 (2.5 -> 2)") << 25 << 30 << 10;
        QTest::newRow("15 (1.5 -> 2)") << 15 << 30 << 10;
        QTest::newRow("5 (0.5 -> 0)") << 5 << 10 << 1;
        QTest::newRow("44") << 44 << 50 << 30;
    }
    void steps()
    {
        QFETCH(int, from);
        QFETCH(int, up);
        QFETCH(int, down);
        QCOMPARE(StepSlider::stepFrom(from, +1), up);
        QCOMPARE(StepSlider::stepFrom(from, -1), down);
    }

    void keys()
    {
        StepSlider slider;
        QTest::keyClick(&slider, Qt::Key_Right);
        QCOMPARE(slider.value(), 100);
        QTest::keyClick(&slider, Qt::Key_Left);
        QTest::keyClick(&slider, Qt::Key_Left);
        QCOMPARE(slider.value(), 80);
        QTest::keyClick(&slider, Qt::Key_Home);
        QCOMPARE(slider.value(), 1);
        QTest::keyClick(&slider, Qt::Key_End);
        QCOMPARE(slider.value(), 100);
        // With a modifier the keys do nothing.
        QTest::keyClick(&slider, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(&slider, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(slider.value(), 100);
    }

    void dragSetsValueInProportion()
    {
        StepSlider slider;
        slider.resize(129, 33);
        QSignalSpy spy(&slider, &StepSlider::valueChanged);
        const QPoint thumb = slider.thumbRect().center();
        const QRect track = slider.trackRect();
        QTest::mousePress(&slider, Qt::LeftButton, {}, thumb);
        QTest::mouseMove(&slider, QPoint(track.left() + track.width() / 2, thumb.y()));
        const int middle = slider.value();
        QVERIFY2(middle > 40 && middle < 60, qPrintable(QString::number(middle)));
        QVERIFY(middle % 10 != 0 || middle == 50); // not snapped to the increment
        QTest::mouseMove(&slider, QPoint(track.left() - 50, thumb.y()));
        QCOMPARE(slider.value(), 1);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(track.left() - 50, thumb.y()));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(slider.valueAt(track.right()), 100);
        QCOMPARE(slider.valueAt(track.left()), 1);
    }

    void trackPressStepsTowardPointerAndRepeats()
    {
        StepSlider slider;
        slider.resize(129, 33);
        slider.setValue(90);
        const int y = slider.thumbRect().center().y();
        const int target = slider.trackRect().left() + 1; // near value 1
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(target, y));
        QCOMPARE(slider.value(), 80); // one step at once
        QTRY_COMPARE_WITH_TIMEOUT(slider.value(), 70, 1000);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(target, y));
        const int held = slider.value();
        QTest::qWait(StepSlider::kRepeatMs + 200);
        QCOMPARE(slider.value(), held); // released: no more steps

        // Held until the thumb is under the pointer, then it stops.
        slider.setValue(30);
        const int near = (slider.thumbRect().right() + 30 < slider.width()) ? slider.thumbRect().right() + 18 : 0;
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(near, y));
        QTest::qWait(3 * StepSlider::kRepeatMs);
        QVERIFY(slider.thumbRect().left() <= near && near <= slider.thumbRect().right());
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(near, y));
    }
};

class SpinEditTest : public QObject {
    Q_OBJECT
private slots:
    void startsAtFive()
    {
        SpinEdit edit;
        QCOMPARE(edit.text(), QStringLiteral("5"));
        QCOMPARE(edit.value(), 5.0);
        QCOMPARE(PropertiesLike(edit, "value"), QStringList{"Value"});
    }

    void readsWholeNumbersElseZero_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("hex dollar") << "$5A" << 90.0;
        QTest::newRow("hex 0x") << "0x10" << 16.0;
        QTest::newRow("leading blanks") << "  7" << 7.0;
        QTest::newRow("trailing blank") << "7 " << 0.0;
        QTest::newRow("negative") << "-12" << -12.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone sign") << "-" << 0.0;
        QTest::newRow("too large") << "2147483648" << 0.0;
    }
    void readsWholeNumbersElseZero()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        SpinEdit edit;
        edit.setText(text);
        QCOMPARE(edit.value(), value);
    }

    void writesRoundedTiesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.5") << 2.5 << "2";
        QTest::newRow("3.5") << 3.5 << "4";
        QTest::newRow("-2.5") << -2.5 << "-2";
        QTest::newRow("2.6") << 2.6 << "3";
        QTest::newRow("big") << 1e12 << "1000000000000";
    }
    void writesRoundedTiesToEven()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        SpinEdit edit;
        edit.setValue(value);
        QCOMPARE(edit.text(), text);
        QCOMPARE(edit.property("Value").toDouble(), edit.value());
    }

    void typingAcceptsOnlyDigitsAndSigns()
    {
        SpinEdit edit;
        edit.clear();
        QTest::keyClicks(&edit, "1a2+b-.3 ");
        QCOMPARE(edit.text(), QStringLiteral("12+-3"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("12+-"));
    }

    void pasteIsNotFiltered()
    {
        SpinEdit edit;
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        if (QApplication::clipboard()->text() != QStringLiteral("abc"))
            QSKIP("no clipboard on this platform");
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        QCOMPARE(edit.value(), 0.0);
    }

    void arrowKeysStep()
    {
        SpinEdit edit;
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.text(), QStringLiteral("6"));
        QTest::keyClick(&edit, Qt::Key_Down);
        QTest::keyClick(&edit, Qt::Key_Down);
        QCOMPARE(edit.text(), QStringLiteral("4"));
        edit.setText(QStringLiteral("xyz"));
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.text(), QStringLiteral("1")); // 0 + 1
    }

    void spinButtonHalvesAndRepeat()
    {
        SpinEdit edit;
        edit.resize(65, 21);
        const QRect button = edit.spinButtonRect();
        QCOMPARE(button.height(), 21);
        QCOMPARE(button.width(), 21);
        QCOMPARE(button.right(), edit.width() - 1);
        // Split along the diagonal from lower-left to upper-right.
        QCOMPARE(edit.spinDirectionAt(button.topLeft() + QPoint(2, 2)), +1);
        QCOMPARE(edit.spinDirectionAt(button.bottomRight() - QPoint(2, 2)), -1);
        QCOMPARE(edit.spinDirectionAt(button.topRight() + QPoint(-2, 4)), -1);
        QCOMPARE(edit.spinDirectionAt(QPoint(2, 10)), 0);

        const QPoint up = button.topLeft() + QPoint(3, 3);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, up);
        QCOMPARE(edit.text(), QStringLiteral("6"));
        QTest::mouseClick(&edit, Qt::LeftButton, {}, button.bottomRight() - QPoint(3, 3));
        QCOMPARE(edit.text(), QStringLiteral("5"));

        // Held: one step at once, none before 400 ms, then every 100 ms.
        QTest::mousePress(&edit, Qt::LeftButton, {}, up);
        QCOMPARE(edit.value(), 6.0);
        QTest::qWait(SpinEdit::kFirstRepeatMs - 150);
        QCOMPARE(edit.value(), 6.0);
        QTRY_VERIFY_WITH_TIMEOUT(edit.value() >= 9.0, 2000);
        QTest::mouseRelease(&edit, Qt::LeftButton, {}, up);
        const double held = edit.value();
        QTest::qWait(3 * SpinEdit::kRepeatMs);
        QCOMPARE(edit.value(), held);
    }
};

class ColorComboBoxTest : public QObject {
    Q_OBJECT
private slots:
    void sixteenEntriesInOrder()
    {
        ColorComboBox box;
        QVERIFY(!box.isEditable());
        const QStringList names{"Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray",
                                "Silver", "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White"};
        QCOMPARE(box.count(), 16);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(box.itemText(i), names[i]);
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(box.colorValue(), 0);
    }

    void valuesAreRedPlus256GreenPlus65536Blue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::newRow("Maroon") << "Maroon" << 0x000080;
        QTest::newRow("Red") << "Red" << 255;
        QTest::newRow("Lime") << "Lime" << 0x00FF00;
        QTest::newRow("Blue") << "Blue" << 16711680;
        QTest::newRow("Olive") << "Olive" << 0x008080;
        QTest::newRow("Aqua") << "Aqua" << 0xFFFF00;
        QTest::newRow("Silver") << "Silver" << 0xC0C0C0;
        QTest::newRow("White") << "White" << 16777215;
    }
    void valuesAreRedPlus256GreenPlus65536Blue()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        ColorComboBox box;
        const int index = box.findText(name);
        // Choosing the entry sets the value ...
        box.setCurrentIndex(index);
        QCOMPARE(box.colorValue(), value);
        // ... and setting the value selects the entry.
        box.setColorValue(0);
        box.setColorValue(value);
        QCOMPARE(box.currentIndex(), index);
        QCOMPARE(box.property("ColorValue").toInt(), value);
    }

    void unlistedColourIsKeptWithNoSelection()
    {
        ColorComboBox box;
        box.setColorValue(0x123456);
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.colorValue(), 0x123456);
        box.setProperty("ColorValue", 16777215);
        QCOMPARE(box.currentText(), QStringLiteral("White"));
    }

    void signalsEveryChangeOfValue()
    {
        ColorComboBox box;
        QSignalSpy changes(&box, &ColorComboBox::colorValueChanged);
        // Two unlisted colours leave the selection at none, yet both are changes.
        box.setColorValue(0x123456);
        box.setColorValue(0x654321);
        box.setColorValue(0x654321);
        box.setCurrentIndex(box.findText(QStringLiteral("Red")));
        QCOMPARE(changes.count(), 3);
        QCOMPARE(changes.at(0).at(0).toInt(), 0x123456);
        QCOMPARE(changes.at(1).at(0).toInt(), 0x654321);
        QCOMPARE(changes.at(2).at(0).toInt(), 255);
    }
};

class FontComboBoxTest : public QObject {
    Q_OBJECT
private slots:
    void uniqueFamiliesDropFoundriesAndDuplicates()
    {
        const QStringList raw{"beta", "Alpha [Foundry A]", "alpha", "Gamma [X]", "Gamma [Y]", "Beta", "delta"};
        QCOMPARE(FontComboBox::uniqueFamilies(raw), (QStringList{"Alpha", "beta", "delta", "Gamma"}));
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
        QVERIFY(std::is_sorted(items.begin(), items.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }));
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

class FolderEditTest : public QObject {
    Q_OBJECT
private:
    QString asked_;
    QString answer_;
    int calls_ = 0;

private slots:
    void init()
    {
        calls_ = 0;
        FolderEdit::setLastChosenFolder(QString());
        FolderEdit::chooseFolder = [this](QWidget*, const QString& start) {
            ++calls_;
            asked_ = start;
            return answer_;
        };
    }
    void cleanup()
    {
        FolderEdit::chooseFolder = nullptr;
        FolderEdit::setLastChosenFolder(QString());
    }

    void buttonSitsInsideTheRightEnd()
    {
        FolderEdit edit;
        edit.resize(201, 21);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QToolButton* button = edit.button();
        QCOMPARE(button->width(), 21);
        QVERIFY(button->geometry().right() <= edit.width() - 1);
        QVERIFY(button->geometry().right() >= edit.width() - 3);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(edit.textMargins().right() >= 21);
        QVERIFY(!edit.acceptDrops());
    }

    void startFolderRules()
    {
        QTemporaryDir dir;
        FolderEdit edit;
        QCOMPARE(edit.startFolder(), QStringLiteral("/"));
        FolderEdit::setLastChosenFolder(dir.path());
        QCOMPARE(edit.startFolder(), dir.path());
        edit.setText(dir.path() + QStringLiteral("/nothing-here"));
        QCOMPARE(edit.startFolder(), QStringLiteral("/"));
        edit.setText(dir.path());
        QCOMPARE(edit.startFolder(), dir.path());
    }

    void okReplacesTextInTwoSteps()
    {
        QTemporaryDir dir;
        FolderEdit edit;
        edit.setText(QStringLiteral("/no/such/folder"));
        edit.setSelection(0, 3);
        QSignalSpy spy(&edit, &QLineEdit::textChanged);
        answer_ = dir.path() + QStringLiteral("/");
        edit.button()->click();
        QCOMPARE(calls_, 1);
        QCOMPARE(asked_, QStringLiteral("/"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/such/folder"));
        QCOMPARE(spy.at(1).at(0).toString(), dir.path());
        QCOMPARE(edit.text(), dir.path());
        QCOMPARE(FolderEdit::lastChosenFolder(), dir.path());

        // Without a selection the text changes once; the root keeps its "/".
        spy.clear();
        answer_ = QStringLiteral("/");
        QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(calls_, 2);
        QCOMPARE(asked_, dir.path());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(edit.text(), QStringLiteral("/"));
    }

    void cancelChangesNothing()
    {
        FolderEdit edit;
        edit.setText(QStringLiteral("abc"));
        edit.selectAll();
        QSignalSpy spy(&edit, &QLineEdit::textChanged);
        answer_ = QString();
        edit.browse();
        QCOMPARE(calls_, 1);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        QCOMPARE(FolderEdit::lastChosenFolder(), QString());
    }

    void desktopDialogIsCentredOnTheScreen()
    {
        FolderEdit::chooseFolder = nullptr;
        // A window in the screen's top-left corner, far from its middle.
        QWidget window;
        window.setGeometry(0, 0, 240, 60);
        FolderEdit edit(&window);
        edit.setText(QStringLiteral("abc"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPoint middle;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
            QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
            middle = dialog->frameGeometry().center();
            dialog->reject();
        });
        edit.browse();
        const QPoint screenMiddle = window.screen()->geometry().center();
        QCOMPARE(middle, screenMiddle);
        QCOMPARE(edit.text(), QStringLiteral("abc"));
    }

    void takesFocusAfterTheDialog()
    {
        QWidget window;
        FolderEdit edit(&window);
        QLineEdit other(&window);
        other.move(0, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other.setFocus();
        QTRY_VERIFY(other.hasFocus());
        answer_ = QString();
        edit.button()->click();
        QTRY_VERIFY(edit.hasFocus());
    }
};

class TypedEditTest : public QObject {
    Q_OBJECT
private slots:
    // Each change as the handler sees it: typed or not. The handler rewrites
    // "x" to "y" from code, as the quality box's slider does.
    void tellsTypedChanges()
    {
        TypedEdit edit;
        QStringList seen;
        connect(&edit, &QLineEdit::textChanged, &edit, [&](const QString& text) {
            seen << text + (edit.typedChange() ? QStringLiteral(" typed") : QStringLiteral(" other"));
            if (text == QStringLiteral("x"))
                edit.setText(QStringLiteral("y"));
        });
        QTest::keyClicks(&edit, "a");
        QTest::keyClick(&edit, Qt::Key_Backspace);
        edit.setText(QStringLiteral("code"));
        edit.clear();
        QTest::keyClicks(&edit, "x");
        QStringList expected = {"a typed", " typed", "code other", " other", "x typed", "y other"};
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        if (QApplication::clipboard()->text() == QStringLiteral("pasted")) {
            edit.selectAll();
            QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
            expected << "pasted other";
        }
        QCOMPARE(seen, expected);
        QVERIFY(!edit.typedChange());
    }

    // A held failure falls due once, at Enter or when the focus leaves the
    // box for another control; a later change drops it.
    void heldFailureFallsDueWhenTheUserIsDone()
    {
        QWidget window;
        TypedEdit edit(&window);
        QLineEdit other(&window);
        other.move(0, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit.setFocus();
        QTRY_VERIFY(edit.hasFocus());
        QSignalSpy due(&edit, &TypedEdit::heldFailureDue);

        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(due.count(), 0); // nothing held
        edit.holdFailure();
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(due.count(), 1);

        edit.holdFailure();
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(&edit, &popup);
        QCOMPARE(due.count(), 1);
        other.setFocus();
        QTRY_COMPARE(due.count(), 2);
        QVERIFY(!edit.failureHeld());

        edit.setFocus();
        QTRY_VERIFY(edit.hasFocus());
        edit.holdFailure();
        QTest::keyClicks(&edit, "z");
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(due.count(), 2);
    }
};

int main(int argc, char** argv)
{
    return RunTestClasses<StepSliderTest, SpinEditTest, ColorComboBoxTest, FontComboBoxTest, FolderEditTest,
                          TypedEditTest>(argc, argv);
}

#include "controls_test_inputs.moc"
