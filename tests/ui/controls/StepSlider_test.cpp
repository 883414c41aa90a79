// The quality slider: its range, its steps, the keys, dragging and pressing
// on the track.

#include "tests/ui/RunTestClasses.h"
#include "tests/ui/controls/PropertiesLike.h"
#include "ui/controls/StepSlider.h"

#include <QSignalSpy>
#include <QTest>

using namespace vellumark;

class StepSliderTest : public QObject {
    Q_OBJECT
private slots:
    void startsAt90WithOneValueProperty()
    {
        StepSlider slider;
        QCOMPARE(slider.value(), 90);
        QCOMPARE(slider.property("Value").toInt(), 90);
        // The settings find properties without regard to case: only one may match.
        QCOMPARE(PropertiesLike(slider, "value"), QStringList {"Value"});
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

int main(int argc, char** argv) { return RunTestClasses<StepSliderTest>(argc, argv); }

#include "StepSlider_test.moc"
