#pragma once
// The Options dialog's choice of which photos a folder lists and a run
// reads: the JPEGs alone, or "All photos" (PNG, TIFF, WebP, HEIC/HEIF too).

#include "engine/run/ExtraOptions.h"

#include <QWidget>

class QCheckBox;

namespace vellumark {

class PhotoFormatsBox : public QWidget {
    Q_OBJECT
public:
    explicit PhotoFormatsBox(QWidget* parent = nullptr);

    // Shows the choice; raises no changed.
    void setChoices(const ExtraOptions& choices);
    // Puts the shown choice into choices.
    void takeChoices(ExtraOptions& choices) const;

signals:
    // The user changed the choice.
    void changed();

private:
    QCheckBox* allPhotos_ = nullptr;
};

} // namespace vellumark
