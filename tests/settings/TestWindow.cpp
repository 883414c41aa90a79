#include "tests/settings/TestWindow.h"

#include "settings/StampChoices.h"

#include <stdexcept>

namespace vellumark::test {

FontComboStandIn::FontComboStandIn(QWidget* parent) : QComboBox(parent)
{
    addItems({"Arial", "DejaVu Sans", "Courier New"});
}

QString FontComboStandIn::FontName() const { return currentIndex() < 0 ? QString() : currentText(); }

void FontComboStandIn::SetFontName(const QString& name) { setCurrentIndex(findText(name, Qt::MatchFixedString)); }

void SpinEditStandIn::SetValue(double value)
{
    if (value == failingValue)
        throw std::runtime_error("value refused");
    value_ = value;
}

ColorComboStandIn::ColorComboStandIn(QWidget* parent, int value) : QComboBox(parent), value_(value)
{
    for (int colour : {0, 255, 65280, 16711680, 16777215})
        addItem(QString::number(colour), colour);
    setCurrentIndex(findData(value_));
}

void ColorComboStandIn::SetColorValue(int value)
{
    value_ = value;
    setCurrentIndex(findData(value));
}

RadioStandIn::RadioStandIn(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    setAutoExclusive(false);
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (!checked)
            return;
        for (auto* sibling : parentWidget()->findChildren<RadioStandIn*>(Qt::FindDirectChildrenOnly)) {
            if (sibling != this)
                sibling->setChecked(false);
        }
    });
}

TForm1::TForm1(TestWindowLayout layout)
{
    const char* captions[] = {
        "", "Stretch Image", "Rename", "ProgressiveDisplay", "ProgressiveEncoding", "Overwrite", "Background"};
    for (int i = 1; i <= 6; ++i) {
        if (i == 6 && !layout.withCheckBox6)
            continue;
        checkBox[i] = new QCheckBox(captions[i], this);
        checkBox[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i));
    }
    if (layout.lowerCaseCheckBox1)
        checkBox[1]->setObjectName("checkbox1");
    checkBox[2]->setChecked(true);

    directoryEdit1 = new DirectoryEditStandIn(this);
    directoryEdit1->setObjectName("DirectoryEdit1");
    // Nested deeper, as the real controls sit in panels and pages.
    auto* page = new QWidget(this);
    edit1 = new QLineEdit("Vellumark", page);
    edit1->setObjectName("Edit1");
    edit2 = new QLineEdit("90", page);
    edit2->setObjectName("Edit2");
    edit3 = new QLineEdit("12", page);
    edit3->setObjectName("Edit3");
    fontComboBox1 = new FontComboStandIn(page);
    fontComboBox1->setObjectName("FontComboBox1");

    auto* offsets = new QWidget(this);
    radioButton1 = new RadioStandIn("Procent", offsets);
    radioButton1->setObjectName("RadioButton1");
    radioButton2 = new RadioStandIn("Pixels", offsets);
    radioButton2->setObjectName("RadioButton2");
    radioButton1->setChecked(true);

    rxSlider1 = new QSlider(Qt::Horizontal, this);
    rxSlider1->setObjectName("RxSlider1");
    rxSlider1->setRange(1, 100);
    rxSlider1->setValue(90);
    // The quality box and the slider follow each other, as in the real window.
    connect(edit2, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok)
            rxSlider1->setValue(value);
    });
    connect(rxSlider1, &QSlider::valueChanged, this, [this](int value) { edit2->setText(QString::number(value)); });

    rxSpinEdit1 = new SpinEditStandIn(this);
    rxSpinEdit1->setObjectName("RxSpinEdit1");
    rxSpinEdit2 = new SpinEditStandIn(this);
    rxSpinEdit2->setObjectName("RxSpinEdit2");
    colorComboBox1 = new ColorComboStandIn(this, 0);
    colorComboBox1->setObjectName("ColorComboBox1");
    colorComboBox2 = new ColorComboStandIn(this, 16777215);
    colorComboBox2->setObjectName("ColorComboBox2");

    move(47, 55);
    resize(704, 480);
    storage =
        new TFormStorage(this, ChoicesInSection(kWindowSection), [this](const QString& message) { errors << message; });
}

} // namespace vellumark::test
