/*
 * Lets the user edit the output folder, the name pattern and what happens to existing files, and
 * previews the resulting name. The controls themselves hold the values: setChoices fills them from
 * an ExtraOptions, and writeChoices copies them back. An edit of either text first reaches
 * followChoices, which rebuilds the example, and then raises changed; the combo box raises changed
 * alone. While setChoices fills the controls, showing_ holds the signal back.
 */
#include "ui/OutputChoicesBox.h"

#include "engine/run/OutputNames.h"
#include "ui/controls/FolderDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vellumark {

std::function<QString()> OutputChoicesBox::folderInterceptor;

namespace {

// The example's photo: a camera's name and a date, so that each field shows.
TextFieldValues ExampleFields()
{
    // Fixed values, so the example depends on the folder and the pattern alone; with number 1,
    // {n:1:3} shows as 001.
    TextFieldValues fields;
    fields.date = "2024-07-14";
    fields.time = "16:05";
    fields.camera = "Canon EOS R6";
    fields.number = 1;
    return fields;
}

} // namespace

OutputChoicesBox::OutputChoicesBox(QWidget* parent)
    : QWidget(parent),
      saveInto_(new QLineEdit),
      browse_(new QPushButton(QStringLiteral("&Browse…"))),
      namePattern_(new QLineEdit),
      example_(new QLabel),
      whenFileExists_(new QComboBox)
{
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    saveInto_->setObjectName(QStringLiteral("saveInto"));
    saveInto_->setPlaceholderText(QStringLiteral("beside the originals"));
    saveInto_->setToolTip(QStringLiteral(
        "The folder the stamped files go into, made when it is missing: a full path (~ for your home "
        "folder), or one such as "
        "\"stamped\" that is taken from each original's folder. Empty, they go beside the originals. With "
        "\"Rename\" off they go there under the originals' names, and the originals stay as they are."));
    browse_->setObjectName(QStringLiteral("saveIntoBrowse"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text field
    // could then open the folder dialog.
    browse_->setAutoDefault(false);
    browse_->setToolTip(QStringLiteral("Chooses the folder in the folder dialog."));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(saveInto_, 1);
    folderRow->addWidget(browse_);
    auto* folderLabel = new QLabel(QStringLiteral("Save &into:"));
    folderLabel->setBuddy(saveInto_);
    layout->addRow(folderLabel, folderRow);

    namePattern_->setObjectName(QStringLiteral("namePattern"));
    namePattern_->setToolTip(QStringLiteral(
        "The stamped file's name before its extension, with \"Rename\" on. {name} is the original's name, "
        "{date} and {time} when the photo was taken, {camera} the camera, {n} the photo's number in the "
        "run ({n:1:3} is 001), and the photo's other fields as in the text. {name}_New gives name_New.jpg."));
    example_->setObjectName(QStringLiteral("nameExample"));
    example_->setToolTip(QStringLiteral("The name a photo IMG_0001.jpg, taken on 14 July 2024, would get."));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(namePattern_, 1);
    nameRow->addWidget(example_, 1);
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"));
    nameLabel->setBuddy(namePattern_);
    layout->addRow(nameLabel, nameRow);

    whenFileExists_->setObjectName(QStringLiteral("whenFileExists"));
    // Each item carries its enum value as data, and setChoices and writeChoices go by that data,
    // so items can be reordered. A new WhenFileExists value needs an item here: findData gives -1
    // for one it lacks, and the box would then show nothing.
    whenFileExists_->addItem(QStringLiteral("Ask"), static_cast<int>(WhenFileExists::Ask));
    whenFileExists_->addItem(QStringLiteral("Replace all"), static_cast<int>(WhenFileExists::ReplaceAll));
    whenFileExists_->addItem(QStringLiteral("Keep all"), static_cast<int>(WhenFileExists::KeepAll));
    whenFileExists_->addItem(QStringLiteral("Add a number"), static_cast<int>(WhenFileExists::AddNumber));
    whenFileExists_->setToolTip(QStringLiteral(
        "What a run does when a file of the stamped file's name exists. Ask: the question, or a replace "
        "without it when \"Overwrite\" is ticked. Replace all: replaced without a question. Keep all: the "
        "file stays as it is and the photo is not saved. Add a number: saved as name_New (2).jpg, (3) and "
        "so on. An original that could be read only in part is never replaced without the question."));
    auto* existsLabel = new QLabel(QStringLiteral("When a file e&xists:"));
    existsLabel->setBuddy(whenFileExists_);
    auto* existsRow = new QHBoxLayout;
    existsRow->addWidget(whenFileExists_);
    existsRow->addStretch(1);
    layout->addRow(existsLabel, existsRow);

    // textChanged also follows setText, so a folder taken by browse comes this way too. The
    // example is refreshed even while showing_ is set.
    for (QLineEdit* edit : {saveInto_, namePattern_}) {
        connect(edit, &QLineEdit::textChanged, this, [this] {
            followChoices();
            if (!showing_)
                emit changed();
        });
    }
    connect(whenFileExists_, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing_)
            emit changed();
    });
    connect(browse_, &QPushButton::clicked, this, &OutputChoicesBox::browse);
    // Runs after the connections, so that the defaults of ExtraOptions reach the example as well
    // as the controls.
    setChoices({});
}

void OutputChoicesBox::setChoices(const ExtraOptions& choices)
{
    showing_ = true;
    // The folder is held as bytes in the file system's encoding, the pattern as UTF-8;
    // writeChoices mirrors both conversions.
    saveInto_->setText(QFile::decodeName(QByteArray::fromStdString(choices.saveInto)));
    namePattern_->setText(QString::fromStdString(choices.namePattern));
    whenFileExists_->setCurrentIndex(whenFileExists_->findData(static_cast<int>(choices.whenFileExists)));
    showing_ = false;
    // A text equal to the one already shown gives no textChanged, so the example is brought up to
    // date here in any case.
    followChoices();
}

void OutputChoicesBox::writeChoices(ExtraOptions& choices) const
{
    choices.saveInto = QFile::encodeName(saveInto_->text()).toStdString();
    choices.namePattern = namePattern_->text().toStdString();
    choices.whenFileExists = static_cast<WhenFileExists>(whenFileExists_->currentData().toInt());
}

void OutputChoicesBox::followChoices()
{
    const OutputNaming naming {QFile::encodeName(saveInto_->text()).toStdString(), namePattern_->text().toStdString()};
    // OutputPathOf throws EOutputName for a pattern that yields no name. This runs in a slot at
    // each change of the text, and an exception must not leave a slot into Qt's event loop.
    try {
        const std::string path = OutputPathOf("IMG_0001.jpg", true, naming, ExampleFields());
        example_->setText(QStringLiteral("\u2192 ") + QFile::decodeName(QByteArray::fromStdString(path)));
    } catch (const EOutputName&) {
        example_->setText(QStringLiteral("gives no name"));
    }
}

void OutputChoicesBox::browse()
{
    const QString start = saveInto_->text().isEmpty() ? QDir::homePath() : saveInto_->text();
    const QString folder = folderInterceptor ? folderInterceptor() : ChooseFolderOnScreenCentre(window(), start);
    // An empty name means cancelled, and the old folder stays. Otherwise textChanged raises
    // changed, so nothing is emitted here; choosing the folder already shown raises nothing.
    if (!folder.isEmpty())
        saveInto_->setText(folder);
}

} // namespace vellumark
