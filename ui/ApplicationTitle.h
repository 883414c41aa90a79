#pragma once
// The application title: fixed at start from the program file's name and used
// as the title of the error box and the application's name on the desktop.

#include <QString>

namespace vellumark {

// The file name without its folder, cut before its first ".", every character
// after the first in lower case: "PHOTO.EXE" gives "Photo".
QString ApplicationTitleFromProgramPath(const QString& programPath);

void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

} // namespace vellumark
