#pragma once
// The Options dialog's row for resizing in the run: what is limited (the long
// edge, the width or the megapixels, or nothing) and the limit.

#include "engine/run/ExtraOptions.h"

#include <QWidget>

class QComboBox;
class QSpinBox;

namespace vellumark {

class ResizeChoicesBox : public QWidget {
    Q_OBJECT
public:
    explicit ResizeChoicesBox(QWidget* parent = nullptr);

    // Only the resize fields are read or written.
    void setChoices(const ExtraOptions& choices);
    void writeChoices(ExtraOptions& choices) const;

signals:
    // The user changed the mode or the limit.
    void changed();

private:
    void followMode();

    QComboBox* mode_ = nullptr;
    QSpinBox* limit_ = nullptr;
    bool showing_ = false;
};

} // namespace vellumark
