#include "ui/RunProgress.h"

#include "ui/StatusText.h"

#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>

#include <cmath>

namespace vellumark {

namespace {

QString Files(int count) { return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count); }

QString Seconds(qint64 milliseconds) { return QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 1); }

QString Kept(int kept)
{
    return kept == 1 ? QStringLiteral("1 existing file kept") : QStringLiteral("%1 existing files kept").arg(kept);
}

QString Renamed(int renamed) { return QStringLiteral("%1 written under a new name").arg(renamed); }

QString WholeHeading(const RunTally& tally)
{
    return QStringLiteral("%1 saved whole").arg(tally.wholeReencoded.size());
}

// Resized photos have no blocks to keep; said once for the run.
const QString kResizedWhole = QStringLiteral("resized photos encoded whole");

QString DamagedHeading(const RunTally& tally)
{
    return QStringLiteral("%1 damaged (gray where data was missing)").arg(tally.damaged.size());
}

// What the run stamped, in the form it has taken since before files could be
// kept or damaged: with the time, unless more follows.
QString Stamped(RunEnd end, const RunTally& tally, const QString& time)
{
    // When every file met was kept, none was stamped: it says so plainly.
    const QString done = QStringLiteral("%1 %2").arg(Files(tally.written),
        tally.written == 0 && tally.kept > 0 ? QStringLiteral("written") : QStringLiteral("stamped"));
    if (end == RunEnd::Failed)
        return done + QStringLiteral(" before a failure");
    const QString prefix = end == RunEnd::Stopped ? QStringLiteral("Stopped: ") : QString();
    return prefix + done + (time.isEmpty() ? QString() : QStringLiteral(" in %1 s").arg(time));
}

} // namespace

QString RunProgressText(int index, int count, const QString& name)
{
    return QStringLiteral("%1 of %2 \u2014 %3").arg(index).arg(count).arg(name);
}

QString TimeLeftText(qint64 elapsedMs, int done, int count)
{
    if (done < RunProgress::kFilesBeforeEstimate || elapsedMs < RunProgress::kTimeBeforeEstimateMs || done >= count)
        return QString();
    const double seconds = static_cast<double>(elapsedMs) / 1000.0 / done * (count - done);
    if (seconds < 10)
        return QStringLiteral("a few seconds left");
    if (seconds < 60) {
        // In steps of five: a count that ticks every second promises too much.
        const int rounded = static_cast<int>(std::ceil(seconds / 5)) * 5;
        return rounded < 60 ? QStringLiteral("about %1 s left").arg(rounded) : QStringLiteral("about 1 min left");
    }
    const auto minutes = static_cast<qint64>(std::llround(seconds / 60));
    if (minutes < 60)
        return QStringLiteral("about %1 min left").arg(minutes);
    return QStringLiteral("about %1 h %2 min left").arg(minutes / 60).arg(minutes % 60);
}

QString RunEndText(RunEnd end, const RunTally& tally, qint64 milliseconds)
{
    const bool plain = tally.kept == 0 && tally.renamed == 0 && tally.damaged.isEmpty() &&
        tally.wholeReencoded.isEmpty() && tally.resizedWhole == 0;
    QStringList parts {Stamped(end, tally, plain ? Seconds(milliseconds) : QString())};
    if (tally.kept > 0)
        parts << Kept(tally.kept);
    if (tally.renamed > 0)
        parts << Renamed(tally.renamed);
    if (!tally.damaged.isEmpty())
        parts << DamagedHeading(tally) + QStringLiteral(": ") + tally.damaged.join(QStringLiteral(", "));
    if (!tally.wholeReencoded.isEmpty())
        parts << WholeHeading(tally) + QStringLiteral(": ") + tally.wholeReencoded.join(QStringLiteral(", "));
    if (tally.resizedWhole > 0)
        parts << kResizedWhole;
    return parts.join(QStringLiteral("; "));
}

QString RunEndDetails(RunEnd end, const RunTally& tally, qint64 milliseconds)
{
    QStringList lines {Stamped(end, tally, end == RunEnd::Failed ? QString() : Seconds(milliseconds))};
    if (tally.kept > 0)
        lines << Kept(tally.kept);
    if (tally.renamed > 0)
        lines << Renamed(tally.renamed);
    if (!tally.damaged.isEmpty())
        lines << DamagedHeading(tally) + QLatin1Char(':') << tally.damaged;
    // Their blocks could not be kept, so the whole photo was encoded anew.
    if (!tally.wholeReencoded.isEmpty())
        lines << WholeHeading(tally) + QStringLiteral(" at the chosen quality, as their blocks could not be kept:")
              << tally.wholeReencoded;
    if (tally.resizedWhole > 0)
        lines << QStringLiteral("Resized photos encoded whole at the chosen quality, as their blocks cannot be kept");
    return lines.join(QLatin1Char('\n'));
}

RunProgress::RunProgress(QWidget* window, QStatusBar* bar, std::function<void()> requestStop)
    : QObject(window),
      label_(new StatusText(bar)),
      bar_(new QProgressBar(bar)),
      hint_(new QLabel(bar)),
      stop_(new QShortcut(QKeySequence(Qt::Key_Escape), window))
{
    label_->setObjectName(QStringLiteral("RunProgressLabel"));
    bar->addWidget(label_, 1);

    bar_->setObjectName(QStringLiteral("RunProgressBar"));
    bar_->setTextVisible(false);
    const QFontMetrics metrics = bar->fontMetrics();
    bar_->setFixedSize(metrics.averageCharWidth() * 16, metrics.height());
    bar->addWidget(bar_);

    hint_->setObjectName(QStringLiteral("RunProgressHint"));
    bar->addWidget(hint_);
    showRunning(false);

    stop_->setContext(Qt::WindowShortcut);
    stop_->setEnabled(false);
    connect(stop_, &QShortcut::activated, this, [stop = std::move(requestStop)] { stop(); });
}

void RunProgress::started()
{
    clock_.start();
    barShown_.invalidate();
    question_.invalidate();
    questionsMs_ = 0;
    passStartMs_ = 0;
    label_->setToolTip(QString());
    stop_->setEnabled(true);
}

void RunProgress::fileStarted(int index, int count, const QString& name)
{
    // Each pass counts its own files, and its own time for the estimate.
    if (index == 1)
        passStartMs_ = runningMs();
    // Shown at the run's next processing of events, with the preview and
    // the caption, which names the same file.
    label_->setText(RunProgressText(index, count, name));
    // The bar repaints at once at every new value: a few times a second is
    // as smooth to the eye and costs a run of small photos nothing.
    if (index == 1 || !barShown_.isValid() || barShown_.elapsed() >= kBarEveryMs) {
        barShown_.start();
        bar_->setRange(0, count);
        bar_->setValue(index - 1);
    }
    const QString left = TimeLeftText(runningMs() - passStartMs_, index - 1, count);
    hint_->setText(left.isEmpty() ? QStringLiteral("Esc stops") : left + QStringLiteral(" \u00b7 Esc stops"));
    showRunning(true);
}

void RunProgress::ended(RunEnd end, const RunTally& tally)
{
    if (question_.isValid())
        questionClosed();
    const qint64 milliseconds = runningMs();
    stop_->setEnabled(false);
    showRunning(false);
    const QString text = RunEndText(end, tally, milliseconds);
    const QString details = RunEndDetails(end, tally, milliseconds);
    label_->setText(text);
    // Otherwise the line's own tooltip shows it whole when it is cut.
    label_->setToolTip(details != text ? details : QString());
}

void RunProgress::questionOpened() { question_.start(); }

void RunProgress::questionClosed()
{
    if (!question_.isValid())
        return;
    questionsMs_ += question_.elapsed();
    question_.invalidate();
}

qint64 RunProgress::runningMs() const
{
    if (!clock_.isValid())
        return 0;
    const qint64 open = question_.isValid() ? question_.elapsed() : 0;
    return clock_.elapsed() - questionsMs_ - open;
}

void RunProgress::showRunning(bool running)
{
    bar_->setVisible(running);
    hint_->setVisible(running);
}

} // namespace vellumark
