#pragma once
// The program's own small pictures, drawn in code so that no image file has
// to travel with it.

#include <QIcon>
#include <QPixmap>

namespace vellumark {

// 16 x 16 globe: green land on blue and cyan sea, black outline.
QPixmap GlobePicture();
// 16 x 16 open folder for the folder box's button.
QPixmap OpenFolderPicture();
// 32 x 32 red quill pen on a transparent background: the window's icon.
QIcon QuillIcon();

} // namespace vellumark
