#pragma once
// The command line: `vellumark [FOLDER | PHOTO...]`, --help and --version.
// A folder is listed with the window's mask; photos (several come when a file
// manager opens a selection) must lie in one folder, which is listed with
// them selected and the first one focused and previewed.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

namespace vellumark {

// What the window opens at its first show, in place of the remembered folder.
struct StartPath {
    // Absolute, links kept as given; empty when nothing is to be opened.
    QString folder;
    // Bare names in folder as the file system spells them (bytes, which need
    // not be UTF-8), in the order given.
    QByteArrayList photos;
    // One message for each given path that cannot be opened; when nothing
    // else was given the usual start follows them.
    QStringList failures;
};

// The given paths, as bytes, relative ones resolved from startDirectory.
// Returns false with usageError set when they are not one folder or photos
// of one folder. A path that names nothing, names a pipe or a device, or lies
// in a folder whose name is not UTF-8 (which the folder box cannot hold) is a
// failure.
bool ResolveStartPaths(
    const QByteArrayList& paths, const QByteArray& startDirectory, StartPath& start, QString& usageError);

// The failures in one message: the first few, one a line, then "and N more".
QString StartFailuresMessage(const QStringList& failures);

// Reads the application's arguments as the process got them (Qt's own
// options already taken out), with relative paths resolved from
// startDirectory. --help, --help-all and --version print and end the process
// with exit code 0 as every Qt program's do; a wrong command line prints its
// message on standard error and ends the process with exit code 2.
StartPath ReadCommandLine(const QByteArrayList& arguments, const QByteArray& startDirectory);

// The command line is read before any window opens, and --help, --version
// and a wrong command line need no display. Called with main's arguments
// before the application object is made: when no display is named (neither
// DISPLAY nor WAYLAND_DISPLAY, nor a platform in QT_QPA_PLATFORM or on the
// command line), it has Qt start on its window-less platform and returns
// true.
bool StartWithoutDisplay(int argc, const char* const* argv);

// After ReadCommandLine, when StartWithoutDisplay returned true: says that
// the window needs a graphical desktop and ends the process with exit code 1.
void RequireDisplayForTheWindow(const QStringList& arguments);

} // namespace vellumark
