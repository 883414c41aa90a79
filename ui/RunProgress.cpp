#include "ui/RunProgress.h"

#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>

namespace vellumark {

namespace {

QString Files(int written) { return written == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(written); }

} // namespace

QString RunProgressText(int index, int count, const QString& name)
{
    return QStringLiteral("%1 of %2 \u2014 %3").arg(index).arg(count).arg(name);
}

QString RunEndText(RunEnd end, int written, qint64 milliseconds)
{
    const QString seconds = QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 1);
    switch (end) {
    case RunEnd::Completed:
        return QStringLiteral("%1 stamped in %2 s").arg(Files(written), seconds);
    case RunEnd::Stopped:
        return QStringLiteral("Stopped: %1 stamped in %2 s").arg(Files(written), seconds);
    case RunEnd::Failed:
        break;
    }
    return QStringLiteral("%1 stamped before a failure").arg(Files(written));
}

RunProgress::RunProgress(QWidget* window, QStatusBar* bar, std::function<void()> requestStop)
    : QObject(window), label_(new QLabel(bar)), stop_(new QShortcut(QKeySequence(Qt::Key_Escape), window))
{
    label_->setObjectName(QStringLiteral("RunProgressLabel"));
    // A long file name is cut at the bar's end; it must not widen the window.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(label_, 1);
    stop_->setContext(Qt::WindowShortcut);
    stop_->setEnabled(false);
    connect(stop_, &QShortcut::activated, this, [stop = std::move(requestStop)] { stop(); });
}

void RunProgress::started()
{
    clock_.start();
    lastShown_.invalidate();
    stop_->setEnabled(true);
}

void RunProgress::fileStarted(int index, int count, const QString& name)
{
    if (lastShown_.isValid() && lastShown_.elapsed() < showEveryMs_)
        return;
    lastShown_.start();
    // Shown at the run's next processing of events, with the preview.
    label_->setText(RunProgressText(index, count, name));
}

QString WholeReencodedText(const QStringList& files)
{
    if (files.isEmpty())
        return QString();
    // The status bar has room for a few names; the tooltip holds them all.
    constexpr qsizetype kNamesShown = 3;
    QString names = QStringList(files.mid(0, kNamesShown)).join(QStringLiteral(", "));
    if (files.size() > kNamesShown)
        names += QStringLiteral(", …");
    return QStringLiteral("; %1 saved whole: %2").arg(Files(static_cast<int>(files.size())), names);
}

void RunProgress::ended(RunEnd end, int written, const QStringList& wholeReencoded)
{
    stop_->setEnabled(false);
    label_->setText(RunEndText(end, written, clock_.elapsed()) + WholeReencodedText(wholeReencoded));
    label_->setToolTip(wholeReencoded.isEmpty()
            ? QString()
            : QStringLiteral("Saved whole at the chosen quality, as their blocks could not be kept:\n") +
                wholeReencoded.join(QLatin1Char('\n')));
}

} // namespace vellumark
