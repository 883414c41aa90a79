/*
 * Wraps one tick box and passes its state to and from ExtraOptions: choicesInto reads it out,
 * showChoices puts it in, and a tick by the user raises changed.
 */
#include "ui/SubfolderChoiceBox.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vellumark {

SubfolderChoiceBox::SubfolderChoiceBox(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    includeSubfolders_ = new QCheckBox(QStringLiteral("Include s&ubfolders"));
    includeSubfolders_->setObjectName(QStringLiteral("includeSubfolders"));
    includeSubfolders_->setToolTip(
        QStringLiteral("Lists the photos of every subfolder too, each under its path (Trip/Day 1/IMG_1.jpg), "
                       "so that \"All files\" stamps the whole tree and each output goes into its photo's "
                       "own subfolder. Hidden folders and links to folders are not entered."));
    layout->addWidget(includeSubfolders_);
    connect(includeSubfolders_, &QCheckBox::toggled, this, &SubfolderChoiceBox::changed);
}

// Sets this box's one field and leaves the rest of choices as it was.
void SubfolderChoiceBox::choicesInto(ExtraOptions& choices) const
{
    choices.includeSubfolders = includeSubfolders_->isChecked();
}

void SubfolderChoiceBox::showChoices(const ExtraOptions& choices)
{
    // Blocked so that showing given choices does not raise changed, as a user's tick does.
    const QSignalBlocker quiet(includeSubfolders_);
    includeSubfolders_->setChecked(choices.includeSubfolders);
}

} // namespace vellumark
