#pragma once
// A small window with the stored controls of the real one, built from plain
// Qt widgets and tiny stand-ins that expose the same properties, so the form
// storage is tested on its own.

#include "settings/FormStorage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStringList>
#include <QWidget>

namespace vellumark::test {

// The folder box: a line edit whose "text" is stored as a path.
class DirectoryEditStandIn : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

// The typeface list: selects a listed name without regard to case; an
// unlisted name leaves no selection and reads as empty.
class FontComboStandIn : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
public:
    explicit FontComboStandIn(QWidget* parent);
    QString FontName() const;
    void SetFontName(const QString& name);
};

// A spin edit holding whole numbers; its setter fails for failingValue, as a
// control's setter may.
class SpinEditStandIn : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue)
public:
    using QWidget::QWidget;
    double Value() const { return value_; }
    void SetValue(double value);
    double failingValue = 13;

private:
    double value_ = 5;
};

// A colour list: a value that matches no listed colour stays the value and
// the list shows no selection.
class ColorComboStandIn : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int ColorValue READ ColorValue WRITE SetColorValue)
public:
    ColorComboStandIn(QWidget* parent, int value);
    int ColorValue() const { return value_; }
    void SetColorValue(int value);

private:
    int value_;
};

// A radio button that setting to true clears its siblings, and setting to
// false only clears itself.
class RadioStandIn : public QRadioButton {
    Q_OBJECT
public:
    RadioStandIn(const QString& text, QWidget* parent);
};

struct TestWindowLayout {
    bool withCheckBox6 = true;
    // Names one control in other case, as a layout may.
    bool lowerCaseCheckBox1 = false;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(TestWindowLayout layout = {});

    QStringList errors;

    QCheckBox* checkBox[7] = {};
    DirectoryEditStandIn* directoryEdit1 = nullptr;
    QLineEdit* edit1 = nullptr;
    QLineEdit* edit2 = nullptr;
    QLineEdit* edit3 = nullptr;
    FontComboStandIn* fontComboBox1 = nullptr;
    RadioStandIn* radioButton1 = nullptr;
    RadioStandIn* radioButton2 = nullptr;
    QSlider* rxSlider1 = nullptr;
    SpinEditStandIn* rxSpinEdit1 = nullptr;
    SpinEditStandIn* rxSpinEdit2 = nullptr;
    ColorComboStandIn* colorComboBox1 = nullptr;
    ColorComboStandIn* colorComboBox2 = nullptr;

    // The last member, so destroyed first: the save at destruction runs while
    // the controls and the errors it may report to still exist.
    FormStorageGuard storage;
};

} // namespace vellumark::test
