#pragma once
// The status bar's account of a stamp run: which file of how many while it
// lasts, what it did once it has ended. While a run lasts, Escape asks it to
// stop after the current file.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QShortcut;
class QStatusBar;
class QWidget;

namespace vellumark {

enum class RunEnd { Completed, Stopped, Failed };

// "37 of 200 — IMG_0037.jpg"
QString RunProgressText(int index, int count, const QString& name);
// "200 files stamped in 7.1 s", "Stopped: 12 files stamped in 0.9 s",
// "3 files stamped before a failure"
QString RunEndText(RunEnd end, int written, qint64 milliseconds);

// The end text's addition for the photos saved whole although only the
// stamped blocks were to be encoded anew, each "name (reason)":
// "; 1 file saved whole: scan.jpg (CMYK colours)". Empty for none.
QString WholeReencodedText(const QStringList& files);

class RunProgress : public QObject {
    Q_OBJECT
public:
    // A run's first file is shown, then at most one file in this time: a
    // reader takes in a few texts a second, and each one shown costs a run
    // of small photos a repaint.
    static constexpr qint64 kDefaultShowEveryMs = 100;

    // The label goes into the bar, left of its size grip; Escape in the
    // window calls requestStop while a run lasts.
    RunProgress(QWidget* window, QStatusBar* bar, std::function<void()> requestStop);

    void started();
    void fileStarted(int index, int count, const QString& name);
    // wholeReencoded as WholeReencodedText takes it; its whole list is the label's tooltip.
    void ended(RunEnd end, int written, const QStringList& wholeReencoded = {});

    QLabel* label() const { return label_; }
    void setShowEveryMs(qint64 milliseconds) { showEveryMs_ = milliseconds; }

private:
    QLabel* label_;
    QShortcut* stop_;
    QElapsedTimer clock_;
    QElapsedTimer lastShown_;
    qint64 showEveryMs_ = kDefaultShowEveryMs;
};

} // namespace vellumark
