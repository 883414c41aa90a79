/*
 * Wraps a single check box that stands for ExtraOptions::allPhotos, passing the user's ticks on as
 * changed and copying the state in and out.
 */
#include "ui/PhotoFormatsBox.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vellumark {

PhotoFormatsBox::PhotoFormatsBox(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    allPhotos_ = new QCheckBox(QStringLiteral("All p&hotos (PNG, TIFF, WebP, HEIC)"));
    allPhotos_->setObjectName(QStringLiteral("allPhotos"));
    allPhotos_->setToolTip(
        QStringLiteral("Lists PNG, TIFF, WebP and HEIC/HEIF photos beside the JPEGs, and reads each file by "
                       "what it holds rather than its name. Each is stamped to a JPEG named name.jpg (name_New.jpg "
                       "with \"Rename\"); transparent parts become white, and of a file with several pictures "
                       "the first (or main) one is stamped."));
    layout->addWidget(allPhotos_);
    connect(allPhotos_, &QCheckBox::toggled, this, &PhotoFormatsBox::changed);
}

void PhotoFormatsBox::setChoices(const ExtraOptions& choices)
{
    // The check box's toggled is connected straight to changed, so blocking it until the end of
    // the scope keeps a loaded choice from passing for the user's. Nothing else here depends on
    // toggled.
    const QSignalBlocker quiet(allPhotos_);
    allPhotos_->setChecked(choices.allPhotos);
}

void PhotoFormatsBox::takeChoices(ExtraOptions& choices) const { choices.allPhotos = allPhotos_->isChecked(); }

} // namespace vellumark
