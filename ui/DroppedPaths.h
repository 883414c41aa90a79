#pragma once
// What a drop on the window opens. A folder dropped is listed; photos
// dropped are listed with their folder, selected, as the command line names
// them. The window lists one folder: of several dropped items the first one
// decides which (itself when it is a folder, its folder when it is a file),
// and the items elsewhere are left out and counted in the note. Only files
// and folders of this computer can be dropped.

#include "ui/CommandLine.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace vellumark {

struct DropPlan {
    // The folder and photos to open, as the command line gives them.
    StartPath start;
    // Not empty when nothing is opened: why, for the status bar.
    QString refusal;
    // What was left out, for the status bar; empty when nothing was.
    QString note;
};

DropPlan PlanDrop(const QList<QUrl>& urls);

// The status bar's reason for a drop during a run.
QString DropDuringRunReason();

} // namespace vellumark
