#pragma once
// A colour list: sixteen swatches with their names. The value is a colour
// value (red + 256 * green + 65536 * blue); a colour that is not listed is
// still held and read back, with no entry selected.

#include <QComboBox>

namespace vellumark {

class ColorComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int ColorValue READ colorValue WRITE setColorValue NOTIFY colorValueChanged)
public:
    explicit ColorComboBox(QWidget* parent = nullptr);

    int colorValue() const { return value_; }
    void setColorValue(int value);

    static constexpr int kEntryCount = 16;
    // The entry's colour value and name, in list order.
    static int entryValue(int index);
    static const char* entryName(int index);

signals:
    // The value changed, by the user's choice or from code.
    void colorValueChanged(int value);

private:
    void takeValue(int value);

    int value_ = 0;
    bool settingFromCode_ = false;
};

} // namespace vellumark
