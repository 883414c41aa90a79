#pragma once
// A colour list: sixteen swatches with their names, then "Custom colour…",
// which opens the desktop's colour dialog. The value is a colour value (red +
// 256 * green + 65536 * blue); a colour that is not one of the sixteen, chosen
// in the dialog or set from code, is held and read back as it is and shown as
// a swatch entry "Custom" between the sixteen and "Custom colour…".

#include <QComboBox>

#include <functional>
#include <optional>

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

    // The entry that opens the colour dialog: always the last.
    int customChoiceIndex() const { return count() - 1; }
    // The swatch entry of a colour not among the sixteen; -1 while there is none.
    int customColorIndex() const;

    // When set, answers in place of the colour dialog (tests): given the
    // current value, the chosen one, or nothing for Cancel.
    static std::function<std::optional<int>(int current)> colorDialogInterceptor;

signals:
    // The value changed, by the user's choice or from code.
    void colorValueChanged(int value);

protected:
    // A key or the wheel over the closed list steps through the entries.
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void takeValue(int value);
    // Selects the entry that shows the value, adding or changing the swatch
    // entry for a colour not among the sixteen.
    void showValue();
    void chooseCustomColor();

    int value_ = 0;
    bool settingFromCode_ = false;
    bool stepping_ = false;
};

} // namespace vellumark
