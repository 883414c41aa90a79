#include "ui/controls/FolderEdit.h"

#include "ui/controls/FolderDialog.h"
#include "ui/controls/Pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace vellumark {

namespace {

constexpr int kButtonWidth = 21;

// Only folders chosen through the dialog count, for the whole run.
QString& LastChosen()
{
    static QString folder;
    return folder;
}

QString WithoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

std::function<QString(QWidget* parent, const QString& startFolder)> FolderEdit::chooseFolder;

FolderEdit::FolderEdit(QWidget* parent) : TypedEdit(parent), button_(new QToolButton(this))
{
    setAcceptDrops(false);
    button_->setIcon(QIcon(OpenFolderPicture()));
    button_->setIconSize(QSize(16, 16));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    button_->setAutoRaise(false);
    connect(button_, &QToolButton::clicked, this, &FolderEdit::browse);
    setTextMargins(0, 0, kButtonWidth, 0);
    placeButton();
}

QString FolderEdit::lastChosenFolder() { return LastChosen(); }

void FolderEdit::setLastChosenFolder(const QString& folder) { LastChosen() = folder; }

QString FolderEdit::startFolder() const
{
    const QString current = text();
    if (current.isEmpty())
        return LastChosen().isEmpty() ? QStringLiteral("/") : LastChosen();
    // A relative text is resolved against the current directory, the listed folder.
    const QFileInfo info(current);
    return info.isDir() ? info.absoluteFilePath() : QStringLiteral("/");
}

void FolderEdit::browse()
{
    const QString start = startFolder();
    QString chosen = chooseFolder ? chooseFolder(this, start) : ChooseFolderOnScreenCentre(this, start);
    if (!chosen.isEmpty()) {
        chosen = WithoutTrailingSlash(QDir::fromNativeSeparators(chosen));
        // Two steps, each a change of its own: the selected part goes first.
        if (hasSelectedText())
            del();
        setText(chosen);
        if (QFileInfo(chosen).isDir())
            LastChosen() = chosen;
    }
    setFocus(Qt::OtherFocusReason);
}

void FolderEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        browse();
        return;
    }
    TypedEdit::keyPressEvent(event);
}

void FolderEdit::resizeEvent(QResizeEvent* event)
{
    TypedEdit::resizeEvent(event);
    placeButton();
}

void FolderEdit::placeButton()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    button_->setGeometry(width() - frame - kButtonWidth, frame, kButtonWidth, height() - 2 * frame);
}

} // namespace vellumark
