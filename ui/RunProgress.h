#pragma once
// The status bar's account of a stamp run: which file of how many, a bar, the
// time left and how to stop while it lasts; what it did once it has ended.
// While a run lasts, Escape asks it to stop after the current file.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QShortcut;
class QStatusBar;
class QWidget;

namespace vellumark {

class StatusText;

enum class RunEnd { Completed, Stopped, Failed };

// What a run did to the files of its scope.
struct RunTally {
    int written = 0;
    // Existing files left as they were: their overwrite was refused.
    int kept = 0;
    // The listed names of written files whose photos were damaged.
    QStringList damaged;
    // Each written file saved whole at the chosen quality although only the
    // stamped blocks were to be encoded anew: "name (why its blocks could
    // not be kept)".
    QStringList wholeReencoded;
    // Of the written files, those written under a numbered name, their own
    // being taken.
    int renamed = 0;
    // Written files encoded whole because they were resized, although only
    // the stamped blocks were to be encoded anew; told once, without names.
    int resizedWhole = 0;
};

// "37 of 200 — IMG_0037.jpg"
QString RunProgressText(int index, int count, const QString& name);
// "about 2 min left" once done of count files took elapsed milliseconds;
// empty while too few files or too little time tell.
QString TimeLeftText(qint64 elapsedMs, int done, int count);
// "200 files stamped in 7.1 s", "Stopped: 12 files stamped in 0.9 s",
// "3 files stamped before a failure"; when files were kept or damaged, what
// became of them instead of the time: "0 files written; 100 existing files
// kept", "6 files stamped; 1 damaged (gray where data was missing): C4.jpg",
// "6 files stamped; 1 saved whole: scan.jpg (CMYK colours)",
// "12 files stamped; 3 existing files kept; 2 written under a new name",
// "6 files stamped; resized photos encoded whole".
QString RunEndText(RunEnd end, const RunTally& tally, qint64 milliseconds);
// The same at length, for the tooltip: the time, and every name a line.
QString RunEndDetails(RunEnd end, const RunTally& tally, qint64 milliseconds);

class RunProgress : public QObject {
    Q_OBJECT
public:
    // The time left is told once this many files of a pass are done and a
    // second has passed: the first files alone say little of the rest.
    static constexpr int kFilesBeforeEstimate = 3;
    static constexpr qint64 kTimeBeforeEstimateMs = 1000;
    // The bar takes a new value at most this often.
    static constexpr qint64 kBarEveryMs = 100;

    // The label, the bar and the hint go into the bar, left of its size grip;
    // Escape in the window calls requestStop while a run lasts.
    RunProgress(QWidget* window, QStatusBar* bar, std::function<void()> requestStop);

    void started();
    // The index-th (from 1) of the count files of a pass.
    void fileStarted(int index, int count, const QString& name);
    void ended(RunEnd end, const RunTally& tally);
    // The time an overwrite question is open is the user's, not the run's.
    void questionOpened();
    void questionClosed();

    StatusText* label() const { return label_; }
    QProgressBar* bar() const { return bar_; }
    // "about 2 min left · Esc stops" while a run lasts.
    QLabel* hint() const { return hint_; }
    // The run's time so far, the questions left out.
    qint64 runningMs() const;

private:
    void showRunning(bool running);

    StatusText* label_;
    QProgressBar* bar_;
    QLabel* hint_;
    QShortcut* stop_;
    QElapsedTimer clock_;
    QElapsedTimer barShown_;
    QElapsedTimer question_;
    qint64 questionsMs_ = 0;
    qint64 passStartMs_ = 0;
};

} // namespace vellumark
