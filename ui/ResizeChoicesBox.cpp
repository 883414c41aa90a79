/*
 * Edits the resize mode and its limit as one row, with the two controls holding the values between
 * setChoices and writeChoices. A change of mode passes through followMode, which fits the limit
 * box to it, before changed is raised. While setChoices runs, showing_ keeps changed back.
 */
#include "ui/ResizeChoicesBox.h"

#include "settings/StampChoices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace vellumark {

ResizeChoicesBox::ResizeChoicesBox(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("resizeMode"));
    mode_->addItem(QStringLiteral("Keep the size"), static_cast<int>(ResizeMode::Off));
    mode_->addItem(QStringLiteral("Long edge at most"), static_cast<int>(ResizeMode::LongEdge));
    mode_->addItem(QStringLiteral("Width at most"), static_cast<int>(ResizeMode::Width));
    mode_->addItem(QStringLiteral("Megapixels at most"), static_cast<int>(ResizeMode::Megapixels));
    mode_->setToolTip(QStringLiteral("Makes every photo larger than the limit smaller before the stamp is "
                                     "drawn, so that a size or place in per cent counts on the result. A photo "
                                     "is never made larger; the long edge is the upright photo's. Resized "
                                     "photos are encoded whole, whatever \"Encode anew\" says."));
    limit_ = new QSpinBox;
    limit_->setObjectName(QStringLiteral("resizeLimit"));
    // The range comes from the table of choices, under the key ResizeLimit, so the box has no
    // bounds of its own to keep in step.
    const StampChoice& limitRow = StampChoiceOf(kOptionsSection, "ResizeLimit");
    limit_->setRange(limitRow.range.low, limitRow.range.high);
    limit_->setToolTip(QStringLiteral("The limit: pixels for the long edge or the width, millions of pixels "
                                      "for megapixels."));
    auto* label = new QLabel(QStringLiteral("Resi&ze:"));
    label->setBuddy(mode_);
    row->addWidget(label);
    row->addWidget(mode_);
    row->addWidget(limit_);
    row->addStretch(1);

    connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
        followMode();
        if (!showing_)
            emit changed();
    });
    connect(limit_, &QSpinBox::valueChanged, this, [this] {
        if (!showing_)
            emit changed();
    });
    setChoices({});
}

void ResizeChoicesBox::setChoices(const ExtraOptions& choices)
{
    showing_ = true;
    // Found by the enum value held as item data, not by position, so each ResizeMode needs its
    // item in the constructor.
    mode_->setCurrentIndex(mode_->findData(static_cast<int>(choices.resizeMode)));
    // QSpinBox clamps to the range set in the constructor, so writeChoices can give back a nearer
    // limit than the one passed in.
    limit_->setValue(choices.resizeLimit);
    showing_ = false;
    // Needed although the mode's signal calls it too: with an unchanged index, as with Off on the
    // fresh box, no signal comes and the limit would stay enabled.
    followMode();
}

void ResizeChoicesBox::writeChoices(ExtraOptions& choices) const
{
    choices.resizeMode = static_cast<ResizeMode>(mode_->currentData().toInt());
    choices.resizeLimit = limit_->value();
}

void ResizeChoicesBox::followMode()
{
    const auto mode = static_cast<ResizeMode>(mode_->currentData().toInt());
    // The number is kept when the mode changes; only its unit and whether it can be edited follow.
    // A limit of 24 reads "24 MP" for megapixels and "24 px" otherwise, and is grayed while the
    // size is kept.
    limit_->setEnabled(mode != ResizeMode::Off);
    limit_->setSuffix(mode == ResizeMode::Megapixels ? QStringLiteral(" MP") : QStringLiteral(" px"));
}

} // namespace vellumark
