// The splitter between the preview and the choices: the designed panes, the
// width rules and dragging.

#include "tests/ui/RunTestClasses.h"
#include "ui/controls/PanelSplitter.h"

#include <QFrame>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace vellumark;

class PanelSplitterTest : public QObject {
    Q_OBJECT
private:
    // Both panes hold laid-out contents, as the window's panels do; their
    // layout minimums must not limit the drag.
    struct Panes {
        PanelSplitter splitter;
        QFrame* left = new QFrame;
        QFrame* right = new QFrame;
        Panes()
        {
            (new QVBoxLayout(left))->addWidget(new QScrollArea);
            auto* tabs = new QTabWidget;
            tabs->addTab(new QLineEdit, QStringLiteral("FileList"));
            tabs->addTab(new QLineEdit, QStringLiteral("Text Option"));
            (new QVBoxLayout(right))->addWidget(tabs);
            splitter.addWidget(left);
            splitter.addWidget(right);
            splitter.resize(696, 393);
            splitter.show();
            splitter.dragRightPaneTo(216);
        }
    };

private slots:
    void designedPanes()
    {
        Panes p;
        QVERIFY(QTest::qWaitForWindowExposed(&p.splitter));
        QCOMPARE(p.splitter.orientation(), Qt::Horizontal);
        QCOMPARE(p.splitter.handleWidth(), 3);
        QVERIFY(!p.splitter.opaqueResize());
        QCOMPARE(p.splitter.sizes(), (QList<int> {477, 216}));
        QCOMPARE(p.left->width(), 477);
    }

    void widthRules_data()
    {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("right");
        QTest::newRow("ordinary") << 300 << 300;
        QTest::newRow("31 stays") << 31 << 31;
        QTest::newRow("30 collapses") << 30 << 0;
        QTest::newRow("5 collapses") << 5 << 0;
        QTest::newRow("negative collapses") << -40 << 0;
        QTest::newRow("left keeps 30") << 5000 << 693 - 30;
        QTest::newRow("just fits") << 663 << 663;
    }
    void widthRules()
    {
        QFETCH(int, wanted);
        QFETCH(int, right);
        Panes p;
        p.splitter.dragRightPaneTo(wanted);
        QCOMPARE(p.splitter.rightPaneWidth(), right);
        QCOMPARE(p.splitter.sizes().at(0), 693 - right);
    }

    void collapsedPaneOpensAgain()
    {
        Panes p;
        p.splitter.dragRightPaneTo(20);
        QCOMPARE(p.splitter.rightPaneWidth(), 0);
        p.splitter.dragRightPaneTo(150);
        QCOMPARE(p.splitter.rightPaneWidth(), 150);
    }

    void windowResizeChangesOnlyTheLeftPane()
    {
        Panes p;
        p.splitter.resize(900, 393);
        QTRY_COMPARE(p.splitter.sizes(), (QList<int> {681, 216}));
        p.splitter.resize(500, 393);
        QTRY_COMPARE(p.splitter.sizes(), (QList<int> {281, 216}));
    }

    void mouseDragAppliesOnReleaseAndEscapeCancels()
    {
        Panes p;
        QVERIFY(QTest::qWaitForWindowExposed(&p.splitter));
        QSplitterHandle* handle = p.splitter.handle(1);
        const QPoint grip(1, 100);
        // Forty pixels to the left widens the right column by forty, on release.
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip - QPoint(40, 0));
        QCOMPARE(p.splitter.rightPaneWidth(), 216);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(40, 0));
        QCOMPARE(p.splitter.rightPaneWidth(), 256);

        handle = p.splitter.handle(1);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(100, 0));
        QTest::keyClick(handle, Qt::Key_Escape);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(100, 0));
        QCOMPARE(p.splitter.rightPaneWidth(), 256);

        // Far to the right: the column collapses.
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(240, 0));
        QCOMPARE(p.splitter.rightPaneWidth(), 0);
    }
};

int main(int argc, char** argv) { return RunTestClasses<PanelSplitterTest>(argc, argv); }

#include "PanelSplitter_test.moc"
