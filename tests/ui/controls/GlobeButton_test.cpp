// The globe button: no focus, a click, and its hint's timing.

#include "tests/ui/RunTestClasses.h"
#include "ui/controls/GlobeButton.h"

#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>

using namespace vellumark;

class GlobeButtonTest : public QObject {
    Q_OBJECT
private slots:
    void takesNoFocusAndClicks()
    {
        GlobeButton button;
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
        QCOMPARE(button.hint(), QStringLiteral("www"));
        QCOMPARE(button.iconSize(), QSize(16, 16));
        button.resize(25, 25);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!button.hasFocus());
    }

    void hintShowsAfterHalfASecondForTwoAndAHalf()
    {
        GlobeButton button;
        button.resize(25, 25);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // The toolkit's own tooltip request is swallowed.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
        QVERIFY(QApplication::sendEvent(&button, &help));
        QVERIFY(!button.hintVisible());

        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(&button, &enter);
        QTest::qWait(GlobeButton::kHintDelayMs - 200);
        QVERIFY(!button.hintVisible());
        QTRY_VERIFY_WITH_TIMEOUT(button.hintVisible(), 1000);
        QTest::qWait(GlobeButton::kHintShownMs - 1500);
        QVERIFY(button.hintVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!button.hintVisible(), 2500);

        QApplication::sendEvent(&button, &enter);
        QTRY_VERIFY_WITH_TIMEOUT(button.hintVisible(), 1500);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        QVERIFY(!button.hintVisible());
    }
};

int main(int argc, char** argv) { return RunTestClasses<GlobeButtonTest>(argc, argv); }

#include "GlobeButton_test.moc"
