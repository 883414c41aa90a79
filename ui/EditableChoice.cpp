#include "ui/EditableChoice.h"

#include <QComboBox>
#include <QLineEdit>

namespace vellumark {

EditableChoice::EditableChoice(QComboBox* box) : QObject(box), box_(box)
{
    if (QLineEdit* edit = box->lineEdit())
        connect(edit, &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(box, &QComboBox::activated, this, [this] { typed_ = false; });
    connect(box, &QComboBox::currentIndexChanged, this, [this] { typed_ = false; });
}

int EditableChoice::index() const { return typed_ ? -1 : box_->currentIndex(); }

void EditableChoice::select(int index)
{
    box_->setCurrentIndex(index);
    typed_ = false;
}

} // namespace vellumark
