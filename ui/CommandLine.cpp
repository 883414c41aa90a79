#include "ui/CommandLine.h"

#include "base/Errors.h"
#include "base/FileChecks.h"
#include "base/PathParts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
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
// The failures that one message lists by name.
constexpr qsizetype kFailuresShown = 5;

// The folder box takes a last part holding "*" or "?" as a mask; a closing
// "/" keeps such a folder a folder.
QString FolderBoxText(const QString& folder)
{
    const QString last = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.contains(QLatin1Char('*')) || last.contains(QLatin1Char('?')))
        return folder + QLatin1Char('/');
    return folder;
}

// The arguments the parser took as paths, as the process got them: decoding
// replaces bytes that are not UTF-8, so each is found again among the raw
// arguments, in order.
QByteArrayList RawPositionals(const QStringList& positional, const QByteArrayList& raw)
{
    QByteArrayList paths;
    qsizetype next = 1;
    for (const QString& argument : positional) {
        while (next < raw.size() && QFile::decodeName(raw[next]) != argument)
            ++next;
        paths << (next < raw.size() ? raw[next++] : QFile::encodeName(argument));
    }
    return paths;
}

[[noreturn]] void ExitWithUsageError(const QString& program, const QString& message)
{
    const QString text = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, message);
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::exit(kUsageExitCode);
}

} // namespace

bool ResolveStartPaths(
    const QByteArrayList& paths, const QByteArray& startDirectory, StartPath& start, QString& usageError)
{
    start = StartPath {};
    bool folderGiven = false;
    for (const QByteArray& given : paths) {
        const QString shown = QFile::decodeName(given);
        // Worked on as bytes, so that a name that is not UTF-8 still names
        // its file.
        const std::string path = CleanPath(
            (given.startsWith('/') || startDirectory.isEmpty() ? given : startDirectory + '/' + given).toStdString());
        const EntryKind kind = KindOfPath(path);
        const auto fail = [&](const QString& reason) {
            start.failures << QStringLiteral("Cannot open '%1': %2").arg(shown, reason);
        };
        if (kind == EntryKind::Missing) {
            fail(QString::fromStdString(EInOutError::FromErrno(errno).Message()));
            continue;
        }
        if (kind == EntryKind::Other) {
            fail(QStringLiteral("it is %1").arg(QString::fromStdString(OtherKindNameOf(path))));
            continue;
        }
        const bool isFolder = kind == EntryKind::Folder;
        const QByteArray folderBytes = QByteArray::fromStdString(isFolder ? path : FolderOf(path));
        // The folder goes to the folder box, which holds text.
        const QString folder = QFile::decodeName(folderBytes);
        if (QFile::encodeName(folder) != folderBytes) {
            fail(QStringLiteral("its folder's name is not UTF-8 text"));
            continue;
        }
        if (!start.folder.isEmpty() && (isFolder || folderGiven || folder != start.folder)) {
            usageError = QStringLiteral("give one folder, or photos from one folder");
            start = StartPath {};
            return false;
        }
        start.folder = folder;
        folderGiven = isFolder;
        if (!isFolder)
            start.photos << QByteArray::fromStdString(BareNameOf(path));
    }
    if (!start.folder.isEmpty())
        start.folder = FolderBoxText(start.folder);
    return true;
}

QString StartFailuresMessage(const QStringList& failures)
{
    if (failures.size() <= kFailuresShown)
        return failures.join(QLatin1Char('\n'));
    return failures.mid(0, kFailuresShown).join(QLatin1Char('\n')) +
        QStringLiteral("\nand %1 more").arg(failures.size() - kFailuresShown);
}

StartPath ReadCommandLine(const QByteArrayList& rawArguments, const QByteArray& startDirectory)
{
    QStringList arguments;
    for (const QByteArray& argument : rawArguments)
        arguments << QFile::decodeName(argument);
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
    if (!ResolveStartPaths(
            RawPositionals(parser.positionalArguments(), rawArguments), startDirectory, start, usageError))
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
