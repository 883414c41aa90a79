#pragma once
// The desktop's folder dialog as the folder box opens it: folders only, no
// prompt, modal, centred on the screen.

#include <QString>

class QWidget;

namespace vellumark {

// The chosen folder, or "" on Cancel.
QString ChooseFolderOnScreenCentre(QWidget* owner, const QString& startFolder);

} // namespace vellumark
