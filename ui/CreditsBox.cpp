#include "ui/CreditsBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellumark {

namespace {

// Starts with a blank because it is appended directly to another tip's last sentence.
const QString kFieldsTip = QStringLiteral(
    " The fields of the stamp text are filled in for each photo, whether or not \"Fields in the text\" is on: "
    "{date:%Y} gives the year it was taken, {name} its file name, {artist} and {copyright} what the photo "
    "itself says. Left empty, nothing is written.");

// Adds a captioned line edit whose tip ends with kFieldsTip. The edit is made without a parent:
// addRow gives it to the layout's widget and makes it the caption's buddy, so the caption's
// shortcut reaches it.
QLineEdit* AddText(QFormLayout* layout, const char* name, const QString& caption, const QString& tip)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(tip + kFieldsTip);
    layout->addRow(caption, edit);
    return edit;
}

} // namespace

CreditsBox::CreditsBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("credits"));
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    artist_ = AddText(layout, "artist", QStringLiteral("Art&ist:"),
        QStringLiteral("Who made the photo, written into every stamped file's information: the EXIF Artist, "
                       "the XMP creator and the IPTC By-line (at most 32 bytes there)."));
    artist_->setPlaceholderText(QStringLiteral("Ann Smith"));

    auto* copyrightRow = new QHBoxLayout;
    copyright_ = new QLineEdit;
    copyright_->setObjectName(QStringLiteral("copyright"));
    copyright_->setToolTip(
        QStringLiteral("Who holds the rights, written as the EXIF Copyright, the XMP rights and the IPTC Copyright "
                       "Notice. XMP and IPTC carry it in UTF-8; EXIF, whose texts are meant to be ASCII, holds "
                       "the same UTF-8 bytes, as most programs read them.") +
        kFieldsTip);
    copyright_->setPlaceholderText(QStringLiteral("\u00A9 {date:%Y} Ann Smith"));
    copyrightRow->addWidget(copyright_);
    auto* sign = new QToolButton;
    sign->setObjectName(QStringLiteral("copyrightSign"));
    sign->setText(QStringLiteral("\u00A9"));
    sign->setToolTip(QStringLiteral("Types the copyright sign \u00A9 where the cursor is."));
    copyrightRow->addWidget(sign);
    layout->addRow(QStringLiteral("Cop&yright:"), copyrightRow);
    // This row is a layout, not a widget, so addRow sets no buddy; without one Alt+Y would not
    // lead to the text.
    if (auto* label = qobject_cast<QLabel*>(layout->labelForField(copyrightRow)))
        label->setBuddy(copyright_);

    replace_ = new QCheckBox(QStringLiteral("Replace the photo's o&wn"));
    replace_->setObjectName(QStringLiteral("replaceCredits"));
    replace_->setToolTip(
        QStringLiteral("Without it, a photo whose information already names its artist or copyright keeps that "
                       "one, in each of EXIF, XMP and IPTC where it does (one of blanks only counts as none). "
                       "Information that is not kept is never looked at."));
    layout->addRow(replace_);

    // Connected only now, when both edits and replace_ exist, because follow reads all three.
    for (QLineEdit* edit : {artist_, copyright_}) {
        connect(edit, &QLineEdit::textChanged, this, [this] {
            follow();
            if (!signalsBlocked())
                emit changed();
        });
    }
    connect(replace_, &QCheckBox::toggled, this, &CreditsBox::changed);
    connect(sign, &QToolButton::clicked, this, [this] {
        // Replaces the selection if there is one; the focus then goes to the text so that typing
        // can go on after the sign.
        copyright_->insert(QStringLiteral("\u00A9"));
        copyright_->setFocus();
    });
    follow();
}

// The texts are stored as UTF-8 and untrimmed. The replace choice is read even while its box is
// disabled, so a tick survives both texts being emptied.
void CreditsBox::readInto(ExtraOptions& choices) const
{
    choices.artist = artist_->text().toStdString();
    choices.copyright = copyright_->text().toStdString();
    choices.replaceCredits = replace_->isChecked();
}

void CreditsBox::showChoices(const ExtraOptions& choices)
{
    // Blocks only this box's own signals. The edits still send textChanged, so follow runs, but
    // changed reaches nobody, not even through the connection from replace_.
    const QSignalBlocker blocker(this);
    artist_->setText(QString::fromStdString(choices.artist));
    copyright_->setText(QString::fromStdString(choices.copyright));
    replace_->setChecked(choices.replaceCredits);
    follow();
}

CreditsDialog::CreditsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CreditsDialog"));
    setWindowTitle(QStringLiteral("Artist and copyright"));
    auto* layout = new QVBoxLayout(this);
    box_ = new CreditsBox;
    layout->addWidget(box_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)
        ->setToolTip(QStringLiteral("The texts count as they are typed; closing keeps them."));
    // The Close button has the reject role, hence this signal. Hiding keeps the dialog and its
    // texts for the next time it is shown.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    layout->addWidget(buttons);
    // Wide enough for a copyright line with its fields.
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

// Replacing means something only while a text is given.
void CreditsBox::follow() { replace_->setEnabled(!artist_->text().isEmpty() || !copyright_->text().isEmpty()); }

} // namespace vellumark
