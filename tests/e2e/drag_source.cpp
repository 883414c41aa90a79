// A window to drag from, for the end-to-end tests: a press on it starts a
// drag of the paths given on its command line, as a file manager's would,
// which the X server's drag-and-drop protocol carries to the window under
// the pointer at the release. Prints and exits with 0 when the window under
// the pointer said it would take the drop, 1 when it would not.
//
// usage: e2e_drag_source <path>...

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls))
    {
        setWindowTitle(QStringLiteral("Drag source"));
        setGeometry(1000, 800, 120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* data = new QMimeData;
        data->setUrls(urls_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::puts(action == Qt::IgnoreAction ? "refused" : "taken");
        std::fflush(stdout);
        // The drop's target asks for the data after the drag has ended here:
        // the window stays to hand it over.
        QTimer::singleShot(2000, [action] { QApplication::exit(action == Qt::IgnoreAction ? 1 : 0); });
    }

private:
    QList<QUrl> urls_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QList<QUrl> urls;
    for (const QString& path : QApplication::arguments().mid(1))
        urls << QUrl::fromLocalFile(path);
    DragSource source(urls);
    source.show();
    return application.exec();
}
