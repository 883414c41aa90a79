// The window's side of the Options dialog: where it opens from, the choices
// the engine reads through Extras(), their place in the settings file and
// the files of choices the user saves and loads.

#include "ui/Unit1.h"

#include "base/WholeNumber.h"
#include "engine/run/OutputNames.h"
#include "engine/run/StampPlacement.h"
#include "settings/ExtraChoices.h"
#include "settings/FormStorage.h"
#include "settings/ProfileFile.h"
#include "ui/HandlerGuard.h"
#include "ui/OptionsDialog.h"
#include "ui/Presets.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QToolButton>

void TForm1::ConnectOptions()
{
    optionsAction_ = new QAction(QStringLiteral("Options…"), this);
    optionsAction_->setObjectName(QStringLiteral("OptionsAction"));
    optionsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    optionsAction_->setToolTip(QStringLiteral("More choices: the photo's information, where the text goes "
                                              "and how it reads, which files are stamped (Ctrl+,)"));
    addAction(optionsAction_);
    connect(
        optionsAction_, &QAction::triggered, this, [this] { vellumark::RunGuarded(this, [this] { OpenOptions(); }); });

    auto* separator = new QAction(Image1);
    separator->setSeparator(true);
    Image1->addAction(separator);
    Image1->addAction(optionsAction_);

    // Out of the tab order, which the window's controls keep as designed.
    auto* button = new QToolButton(StatusBar1);
    button->setObjectName(QStringLiteral("OptionsButton"));
    button->setDefaultAction(optionsAction_);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    StatusBar1->addPermanentWidget(button);

    storage_->AddStoredSection({
        std::string(vellumark::kOptionsSection),
        [this](const vellumark::ProfileSection& section) {
            vellumark::StampChoiceValues values;
            vellumark::ReadOptionsChoices(section, values, vellumark::ChoicesFile::Settings);
            SetExtras(values.extras);
            Image1->setKeepProportions(values.window.keepProportions);
        },
        [this](vellumark::ProfileText& text) {
            vellumark::StampChoiceValues values;
            values.extras = extras_;
            values.window.keepProportions = Image1->keepsProportions();
            vellumark::WriteOptionsChoices(text, values, vellumark::ChoicesFile::Settings);
        },
    });

    // Asking for the whole picture in its proportions shows it so at once;
    // a restored choice leaves "Stretch Image" as it was stored.
    connect(Image1->keepProportionsAction(), &QAction::triggered, this, [this](bool keep) {
        if (keep && !CheckBox1->isChecked())
            CheckBox1->setChecked(true);
    });
}

vellumark::ExtraOptions TForm1::Extras() { return extras_; }

void TForm1::OpenOptions()
{
    if (!optionsDialog_) {
        optionsDialog_ = new vellumark::OptionsDialog(this);
        optionsDialog_->setChoices(extras_);
        optionsDialog_->setLoadEnabled(!engine_.Running());
        connect(optionsDialog_, &vellumark::OptionsDialog::choicesChanged, this, [this] {
            const bool wasRelative = extras_.relativeSize;
            const vellumark::ResizeLimit wasResizing = extras_.Resizing();
            extras_ = optionsDialog_->choices();
            if (extras_.relativeSize != wasRelative)
                ConvertSizeBox(extras_.relativeSize);
            // The preview shows the photo at the size the run will give it.
            if (extras_.Resizing() != wasResizing && engine_.HasHeldPicture() && !engine_.Running())
                ShowFocusedFileResized();
            FollowExtras();
        });
        // The photo the preview shows, as the first of a run would have it.
        optionsDialog_->fieldValues = [this] {
            if (!engine_.HasHeldPicture())
                return vellumark::TextFieldValues {};
            static const vellumark::ByteBuffer kNoBytes;
            const vellumark::TJPEGImage* jpeg = engine_.WorkingJpeg();
            const vellumark::ByteBuffer& bytes = jpeg ? jpeg->TagBytes() : kNoBytes;
            return vellumark::FieldValuesOf(
                engine_.LoadedPath(), bytes.data(), bytes.size(), 1, engine_.KeptWidth(), engine_.KeptHeight());
        };
        connect(optionsDialog_, &vellumark::OptionsDialog::saveChoicesRequested, this,
            [this](const QString& path) { vellumark::RunGuarded(this, [&] { SaveChoicesFile(path); }); });
        connect(optionsDialog_, &vellumark::OptionsDialog::loadChoicesRequested, this,
            [this](const QString& path) { vellumark::RunGuarded(this, [&] { LoadChoicesFile(path); }); });
    }
    optionsDialog_->show();
    optionsDialog_->raise();
    optionsDialog_->activateWindow();
}

void TForm1::SetExtras(const vellumark::ExtraOptions& extras)
{
    extras_ = extras;
    if (optionsDialog_)
        optionsDialog_->setChoices(extras_);
    FollowExtras();
}

void TForm1::FollowExtras()
{
    // The list follows the choice at once, as it follows the folder box; a
    // run's held listing lists by it at the run's end.
    vellumark::FolderListing& listing = engine_.Listing();
    // The outputs' folder inside the tree is not listed, so a second run does
    // not stamp the first one's outputs.
    listing.SetFolderPassedOver(extras_.saveInto.empty() ? std::string() : vellumark::TypedFolder(extras_.saveInto));
    if (listing.IncludeSubfolders() != extras_.includeSubfolders)
        vellumark::RunGuarded(this, [&] { listing.SetIncludeSubfolders(extras_.includeSubfolders); });
    // Changed only when the choice changes it, so that the designed label
    // stays as laid out for everyone who leaves the choice off.
    const QString sizeCaption = extras_.relativeSize ? QStringLiteral("Size %") : QStringLiteral("Size");
    if (Label5->text() != sizeCaption) {
        const QString tip = extras_.relativeSize
            ? QStringLiteral("The text's height in per cent of the picture's shorter side")
            : QString();
        Label5->setText(sizeCaption);
        const QPoint place = Label5->pos();
        Label5->adjustSize();
        Label5->move(place);
        Label5->setToolTip(tip);
        Edit3->setToolTip(tip);
    }
    FollowPhotoFormats();
    RefreshStampOverlay();
}

void TForm1::FollowPhotoFormats()
{
    // A run keeps its listing and reads as it began; the choice then holds
    // from the next change or run.
    if (engine_.Running())
        return;
    engine_.SetReadsAllPhotos(extras_.allPhotos);
    vellumark::FolderListing& listing = engine_.Listing();
    // A mask the user typed in the folder box stays.
    const std::string& mask = listing.Mask();
    const char* wanted = vellumark::PhotoMaskFor(extras_.allPhotos);
    if ((mask == vellumark::kPhotoMask || mask == vellumark::kAllPhotosMask) && mask != wanted)
        vellumark::RunGuarded(this, [&] { listing.SetMask(wanted); });
}

void TForm1::ConvertSizeBox(bool toPercent)
{
    // A size box that holds no whole number is the run's to report.
    const std::optional<int32_t> size = vellumark::ParseWholeNumber(Edit3->text().toStdString());
    if (!size)
        return;
    // The previewed photo, in its pixels; before any, the preview area in the
    // screen's pixels, which the text's height is counted in too.
    QSize picture(engine_.KeptWidth(), engine_.KeptHeight());
    if (!engine_.HasHeldPicture() || picture.isEmpty())
        picture = ScrollBox1->viewport()->size() * ScrollBox1->devicePixelRatioF();
    const int ppi = engine_.PixelsPerInch();
    const std::optional<int32_t> converted = toPercent
        ? vellumark::PercentForPoints(*size, ppi, picture.width(), picture.height())
        : vellumark::PointsForPercent(*size, ppi, picture.width(), picture.height());
    if (converted)
        Edit3->setText(QString::number(*converted));
}

void TForm1::SaveChoicesFile(const QString& path)
{
    vellumark::SaveChoicesFile(QFile::encodeName(path).toStdString(), *storage_, extras_);
}

void TForm1::LoadChoicesFile(const QString& path)
{
    SetExtras(vellumark::LoadChoicesFile(QFile::encodeName(path).toStdString(), *storage_));
}
