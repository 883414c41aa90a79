#include "ui/CommandLine.h"

#include "base/Errors.h"
#include "base/FileChecks.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vellumark {

namespace {

constexpr int kUsageExitCode = 2;
constexpr int kNoDisplayExitCode = 1;
constexpr const char* kWindowlessPlatform = "offscreen";

// The folder box takes a last part holding "*" or "?" as a mask; a closing
// "/" keeps such a folder a folder.
QString FolderBoxText(const QString& folder)
{
    const QString last = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.contains(QLatin1Char('*')) || last.contains(QLatin1Char('?')))
        return folder + QLatin1Char('/');
    return folder;
}

[[noreturn]] void ExitWithUsageError(const QString& program, const QString& message)
{
    const QString text = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, message);
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::exit(kUsageExitCode);
}

} // namespace

bool ResolveStartPaths(const QStringList& paths, const QString& startDirectory, StartPath& start, QString& usageError)
{
    start = StartPath {};
    bool folderGiven = false;
    for (const QString& given : paths) {
        const QString path = QDir::cleanPath(QDir(startDirectory).absoluteFilePath(given));
        const EntryKind kind = KindOfPath(QFile::encodeName(path).toStdString());
        if (kind == EntryKind::Missing) {
            start.failures << QStringLiteral("Cannot open '%1': %2")
                                  .arg(given, QString::fromStdString(EInOutError::FromErrno(errno).Message()));
            continue;
        }
        const bool isFolder = kind == EntryKind::Folder;
        const QString folder = isFolder ? path : QFileInfo(path).path();
        if (!start.folder.isEmpty() && (isFolder || folderGiven || folder != start.folder)) {
            usageError = QStringLiteral("give one folder, or photos from one folder");
            start = StartPath {};
            return false;
        }
        start.folder = folder;
        folderGiven = isFolder;
        if (!isFolder)
            start.photos << QFileInfo(path).fileName();
    }
    if (!start.folder.isEmpty())
        start.folder = FolderBoxText(start.folder);
    return true;
}

StartPath ReadCommandLine(const QStringList& arguments, const QString& startDirectory)
{
    const QString program = QFileInfo(arguments.value(0, QStringLiteral("vellumark"))).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stamps one line of text onto JPEG photos."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("path"),
        QStringLiteral("A folder to list, or photos of one folder to list with them "
                       "selected and the first one previewed."),
        QStringLiteral("[FOLDER | PHOTO...]"));
    if (!parser.parse(arguments))
        ExitWithUsageError(program, parser.errorText());
    // Help and version as QCommandLineParser prints them; the parse above
    // already took every other option out.
    parser.process(arguments);

    StartPath start;
    QString usageError;
    if (!ResolveStartPaths(parser.positionalArguments(), startDirectory, start, usageError))
        ExitWithUsageError(program, usageError);
    return start;
}

bool StartWithoutDisplay(int argc, const char* const* argv)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return false;
    }
    // Qt's own option, with one dash or two, names a platform of its own.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return false;
    }
    qputenv("QT_QPA_PLATFORM", kWindowlessPlatform);
    return true;
}

void RequireDisplayForTheWindow(const QStringList& arguments)
{
    // Not handed on to what the window starts (the browser).
    qunsetenv("QT_QPA_PLATFORM");
    const QString program = QFileInfo(arguments.value(0, QStringLiteral("vellumark"))).fileName();
    const QString text = QStringLiteral("%1: the window needs a graphical desktop: neither DISPLAY nor "
                                        "WAYLAND_DISPLAY is set.\nRun it in a desktop session, or under a "
                                        "virtual display: xvfb-run -a %1\n")
                             .arg(program);
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::exit(kNoDisplayExitCode);
}

} // namespace vellumark
