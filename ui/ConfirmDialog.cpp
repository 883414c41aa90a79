#include "ui/ConfirmDialog.h"

#include "ui/controls/ScreenCentre.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace vellumark {

std::function<bool(const QString& message)> ConfirmDialog::interceptor;

namespace {

// The width of a standard dialog button (50 dialog units).
int StandardButtonWidth(const QFontMetrics& metrics) { return metrics.averageCharWidth() * 50 / 4; }

} // namespace

ConfirmDialog::ConfirmDialog(const QString& message, QWidget* parent, const QString& detail) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConfirmDialog"));
    setWindowTitle(QStringLiteral("Confirm"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ConfirmIcon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    text_ = new QLabel(message, this);
    text_->setObjectName(QStringLiteral("ConfirmMessage"));
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QScreen* screen = OwnerScreen(parent);
    const int wrapWidth = screen ? screen->availableGeometry().width() / 2 : 640;
    if (text_->fontMetrics().horizontalAdvance(message) > wrapWidth) {
        text_->setWordWrap(true);
        text_->setFixedWidth(wrapWidth);
    }

    yes_ = new QPushButton(QStringLiteral("&Yes"), this);
    yes_->setObjectName(QStringLiteral("ConfirmYes"));
    no_ = new QPushButton(QStringLiteral("&No"), this);
    no_->setObjectName(QStringLiteral("ConfirmNo"));
    const int buttonWidth = StandardButtonWidth(fontMetrics());
    yes_->setMinimumWidth(buttonWidth);
    no_->setMinimumWidth(buttonWidth);
    yes_->setDefault(true);
    yes_->setAutoDefault(true);
    no_->setAutoDefault(false);
    connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
    connect(no_, &QPushButton::clicked, this, &QDialog::reject);

    auto* texts = new QVBoxLayout;
    texts->addWidget(text_);
    if (!detail.isEmpty()) {
        detail_ = new QLabel(detail, this);
        detail_->setObjectName(QStringLiteral("ConfirmDetail"));
        detail_->setTextFormat(Qt::PlainText);
        detail_->setWordWrap(true);
        // As wide as the message wraps, and never narrower than a line of
        // reading, so the detail does not become a tall column.
        detail_->setFixedWidth(std::max(text_->sizeHint().width(), wrapWidth / 2));
        texts->addSpacing(6);
        texts->addWidget(detail_);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes_);
    buttons->addWidget(no_);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addSpacing(12);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);
    yes_->setFocus();
}

void ConfirmDialog::centerOnScreen()
{
    adjustSize();
    MoveToScreenCentre(this);
}

bool ConfirmDialog::Ask(QWidget* parent, const QString& message, const QString& detail)
{
    if (interceptor)
        return interceptor(message);
    // Escape and the title bar's close box reject, which answers no.
    ConfirmDialog dialog(message, parent, detail);
    dialog.centerOnScreen();
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vellumark
