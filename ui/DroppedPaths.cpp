#include "ui/DroppedPaths.h"

#include "base/FileChecks.h"
#include "base/PathParts.h"

#include <QByteArrayList>
#include <QFile>

namespace vellumark {

namespace {

QString Items(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 dropped item") : QStringLiteral("%1 dropped items").arg(count);
}

} // namespace

DropPlan PlanDrop(const QList<QUrl>& urls)
{
    DropPlan plan;
    QByteArrayList local;
    QString firstRemote;
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            local << QFile::encodeName(url.toLocalFile());
        else if (firstRemote.isEmpty())
            firstRemote = url.toDisplayString();
    }
    if (local.isEmpty()) {
        plan.refusal = firstRemote.isEmpty()
            ? QStringLiteral("Only files and folders can be dropped here.")
            : QStringLiteral("Only files and folders on this computer can be dropped: %1 is not one.").arg(firstRemote);
        return plan;
    }

    // The first item names the folder; a folder dropped is listed alone, a
    // file brings the other files of its folder with it.
    const std::string first = CleanPath(local.first().toStdString());
    const bool folderFirst = KindOfPath(first) == EntryKind::Folder;
    const std::string folder = folderFirst ? first : FolderOf(first);
    QByteArrayList taken {local.first()};
    for (qsizetype i = 1; i < local.size() && !folderFirst; ++i) {
        const std::string path = CleanPath(local[i].toStdString());
        if (FolderOf(path) == folder && KindOfPath(path) != EntryKind::Folder)
            taken << local[i];
    }
    QString usageError;
    // Photos of one folder, or one folder: never a usage error.
    ResolveStartPaths(taken, QByteArray(), plan.start, usageError);
    if (plan.start.folder.isEmpty() && !plan.start.failures.isEmpty()) {
        plan.refusal = plan.start.failures.first();
        plan.start = StartPath {};
        return plan;
    }

    QStringList notes;
    const qsizetype leftOut = local.size() - taken.size();
    if (leftOut > 0) {
        notes << (folderFirst ? QStringLiteral("Only the first folder dropped is listed; %1 left out.")
                              : QStringLiteral("Only photos from one folder are listed; %1 from elsewhere left out."))
                     .arg(Items(leftOut));
    }
    const qsizetype remote = urls.size() - local.size();
    if (remote > 0)
        notes << QStringLiteral("%1 not on this computer left out.").arg(Items(remote));
    // Said in the status bar with the rest, not in a box of their own.
    notes << plan.start.failures;
    plan.start.failures.clear();
    plan.note = notes.join(QLatin1Char(' '));
    return plan;
}

QString DropDuringRunReason()
{
    return QStringLiteral(
        "Nothing can be dropped while photos are being stamped: wait for the run to end, or stop it.");
}

} // namespace vellumark
