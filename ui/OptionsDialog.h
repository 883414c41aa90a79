#pragma once
// The Options dialog: the choices beyond the window's own controls, in three
// sections ("Photo information", "Text", "Files") on two pages ("Photo and
// text", "Files"), each with a tooltip. It
// does not block the window: a change takes effect at once, as a change of
// the window's own controls does, and the window's preview follows it.
// "Restore defaults" sets every choice back; "Save choices as…" and "Load
// choices…" ask for a file and hand its name to the window.

#include "engine/run/ExtraOptions.h"
#include "engine/run/TextFields.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vellumark {

class ColorComboBox;
class OutputChoicesBox;
class CreditsBox;
class CreditsDialog;
class ResizeChoicesBox;
class PhotoFormatsBox;
class StampsDialog;
class SubfolderChoiceBox;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget* parent = nullptr);

    ExtraOptions choices() const;
    // Shows these choices; raises no choicesChanged.
    void setChoices(const ExtraOptions& choices);

    // "Load choices…" is offered only while loading may change the window.
    void setLoadEnabled(bool enabled);

    QPushButton* saveButton() const { return save_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* restoreDefaultsButton() const { return restoreDefaults_; }
    QPushButton* stampsButton() const { return stampsButton_; }
    StampsDialog* stampsDialog() const { return stampsDialog_; }

    // The fields' values on the previewed photo, asked for each time the
    // list of stamps opens.
    std::function<TextFieldValues()> fieldValues;

    // When set, gives the file name in place of the file dialog (tests);
    // saving tells which of the two asks. An empty name cancels.
    static std::function<QString(bool saving)> fileNameInterceptor;

    void setVisible(bool visible) override;

signals:
    // The user changed a choice, or restored the defaults.
    void choicesChanged();
    void saveChoicesRequested(const QString& path);
    void loadChoicesRequested(const QString& path);

private:
    void buildPhotoSection(QWidget* section);
    void buildTextSection(QWidget* section);
    void buildFilesSection(QWidget* section);
    QDialogButtonBox* buildButtons();
    void choiceChanged();
    void followChoices();
    void restoreDefaults();
    QString askFileName(bool saving);
    // Sizes the dialog to show every text whole, the wrapped ones too, within
    // the screen it opens on.
    void fitToScreen();

    QCheckBox* keepInformation_ = nullptr;
    QCheckBox* dropLocation_ = nullptr;
    QCheckBox* keepModificationTime_ = nullptr;
    CreditsDialog* creditsDialog_ = nullptr;
    CreditsBox* credits_ = nullptr;
    QLabel* creditsNote_ = nullptr;
    QCheckBox* relativeSize_ = nullptr;
    QComboBox* corner_ = nullptr;
    QCheckBox* textFields_ = nullptr;
    QComboBox* effect_ = nullptr;
    ColorComboBox* effectColor_ = nullptr;
    QSpinBox* effectWidth_ = nullptr;
    QSpinBox* boxOpacity_ = nullptr;
    QCheckBox* stampOnce_ = nullptr;
    SubfolderChoiceBox* subfolders_ = nullptr;
    QComboBox* reencode_ = nullptr;
    OutputChoicesBox* outputs_ = nullptr;
    ResizeChoicesBox* resize_ = nullptr;
    PhotoFormatsBox* photoFormats_ = nullptr;
    // Says whether the window's quality box is used.
    QLabel* qualityNote_ = nullptr;
    // The added stamps, edited in a dialog of their own.
    StampsDialog* stampsDialog_ = nullptr;
    QPushButton* stampsButton_ = nullptr;
    QLabel* stampCount_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* restoreDefaults_ = nullptr;
    // Set while setChoices fills the controls.
    bool showing_ = false;
    QString lastFolder_;
};

} // namespace vellumark
