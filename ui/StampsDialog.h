#pragma once
// The stamps drawn on each photo, in order: first the window's own text
// (set by the window's controls and the Options dialog's "Text" section),
// then the stamps the user adds here, a text or an image each, with their
// own place, size, opacity, turn, repeat and, for a text, typeface,
// colours, box, outline or shadow and lines. A change takes effect at once.

#include "engine/run/AddedStamp.h"
#include "engine/run/TextFields.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QWidget;

namespace vellumark {

class ColorComboBox;

class StampsDialog : public QDialog {
    Q_OBJECT
public:
    explicit StampsDialog(QWidget* parent = nullptr);

    const std::vector<AddedStamp>& stamps() const { return stamps_; }
    // Shows these stamps; raises no stampsChanged.
    void setStamps(const std::vector<AddedStamp>& stamps);

    QListWidget* list() const { return list_; }

    // Lists every field with its value on the previewed photo.
    void setFieldValues(const TextFieldValues& values);

    // When set, gives the image's file name in place of the file dialog
    // (tests); an empty name cancels.
    static std::function<QString()> imageNameInterceptor;

signals:
    void stampsChanged();

private:
    void buildEditor(QWidget* editor);
    void fillList(int select);
    void showSelected();
    void editorChanged();
    void addStamp(AddedStamp stamp);
    void moveSelected(int by);
    QString askImageName();
    // The added stamp the list has selected; -1 for the window's text or none.
    int selectedStamp() const;

    std::vector<AddedStamp> stamps_;
    QListWidget* list_ = nullptr;
    QLabel* fieldExamples_ = nullptr;
    QPushButton* duplicate_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* editor_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QWidget* textOnly_ = nullptr;
    QLineEdit* image_ = nullptr;
    QWidget* imageOnly_ = nullptr;
    QComboBox* place_ = nullptr;
    QSpinBox* offsetX_ = nullptr;
    QSpinBox* offsetY_ = nullptr;
    QCheckBox* offsetsInPixels_ = nullptr;
    QSpinBox* size_ = nullptr;
    QComboBox* sizeUnit_ = nullptr;
    QSpinBox* opacity_ = nullptr;
    QSpinBox* boxOpacity_ = nullptr;
    QSpinBox* rotation_ = nullptr;
    QCheckBox* tiled_ = nullptr;
    QSpinBox* spacing_ = nullptr;
    QFontComboBox* font_ = nullptr;
    ColorComboBox* textColor_ = nullptr;
    ColorComboBox* boxColor_ = nullptr;
    QCheckBox* opaque_ = nullptr;
    QComboBox* effect_ = nullptr;
    ColorComboBox* effectColor_ = nullptr;
    QSpinBox* effectWidth_ = nullptr;
    QComboBox* alignment_ = nullptr;
    // Set while the editor shows a stamp.
    bool showing_ = false;
};

} // namespace vellumark
