#include "ui/ApplicationTitle.h"

#include <QCoreApplication>

namespace vellumark {

QString ApplicationTitleFromProgramPath(const QString& programPath)
{
    QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

// Kept as the application name so that the desktop shows the same text
// (X11 WM_CLASS). The display name stays unset: Qt would append it to every
// window caption.
void SetApplicationTitle(const QString& title) { QCoreApplication::setApplicationName(title); }

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

} // namespace vellumark
