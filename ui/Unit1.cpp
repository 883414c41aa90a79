#include "ui/Unit1.h"

#include "base/Errors.h"
#include "base/FileChecks.h"
#include "base/Rounding.h"
#include "base/WholeNumber.h"
#include "engine/listing/PathText.h"
#include "settings/FormStorage.h"
#include "settings/ScreenPixels.h"
#include "settings/StampChoices.h"
#include "ui/ConfirmDialog.h"
#include "ui/EditableChoice.h"
#include "ui/FormScaling.h"
#include "ui/FormStyle.h"
#include "ui/HandlerGuard.h"
#include "ui/OptionsDialog.h"
#include "ui/RunProgress.h"
#include "ui/StampOverrun.h"
#include "ui/SystemColors.h"
#include "ui/controls/Pictures.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <string>
#include <unordered_map>

using vellumark::OffsetUnitKind;
using vellumark::PointerShape;

namespace {

// The layout's pixels per inch: Qt's device-independent one, which a
// scaling desktop has already scaled for.
int PrimaryScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

void SetTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

template <class Handler> void TForm1::RunHandler(Handler&& handler)
{
    // A value restored at start that a change handler refuses stays in its
    // control without a message; only the folder box reports (RunHandlerShown).
    if (storage_ && storage_->Restoring()) {
        try {
            handler();
        } catch (const std::exception&) {
        }
        return;
    }
    vellumark::RunGuarded(this, std::forward<Handler>(handler));
}

template <class Handler> void TForm1::RunHandlerShown(Handler&& handler)
{
    vellumark::RunGuarded(this, std::forward<Handler>(handler));
}

template <class Handler> bool TForm1::RunTypedChange(vellumark::TypedEdit* box, Handler&& handler)
{
    if (!box->typedChange())
        return false;
    // A partly typed path or number names nothing yet: no box at every key.
    try {
        handler();
    } catch (const std::exception&) {
        box->holdFailure();
    }
    return true;
}

TForm1::TForm1(QWidget* parent) : QWidget(parent), pixelsPerInch_(PrimaryScreenPixelsPerInch()), engine_(*this, *this)
{
    setFont(vellumark::WindowFont(pixelsPerInch_));
    setupUi(this);
    SetDefaultChoices();
    setWindowIcon(vellumark::QuillIcon());
    SetUpLooks();

    pixelFormatChoice_ = new vellumark::EditableChoice(ComboBox1);
    performanceChoice_ = new vellumark::EditableChoice(ComboBox3);
    grayscaleChoice_ = new vellumark::EditableChoice(ComboBox4);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);

    const vellumark::ScaleRatio ratio = vellumark::FormScaleFor(pixelsPerInch_);
    vellumark::ScaleForm(this, ratio);
    sizeLabelRight_ = vellumark::ScaleBy(kDesignedSizeLabelRight, ratio);
    Splitter1->setSizes(
        {vellumark::ScaleBy(kDesignedPreviewPaneWidth, ratio), vellumark::ScaleBy(kDesignedChoicesPaneWidth, ratio)});
    PlaceSizeLabel();
    move(kDesignedLeft, kDesignedTop);
    // The first control in the tab order has the focus when the window opens.
    Button5->setFocus();

    runProgress_ = new vellumark::RunProgress(this, StatusBar1, [this] { engine_.RequestStop(); });

    Image1->setBitmap(&engine_.WorkingImage());
    FileListBox1->setListing(&engine_.Listing());
    engine_.Listing().SetEntriesChangedCallback([this] { FileListBox1->reloadFromListing(); });
    borrowedRelease_.form = this;
    RunHandler([this] { ListStartUpDirectory(); });

    ConnectHandlers();
    ConnectStampOverlay();
    storage_ = new vellumark::TFormStorage(this, vellumark::ChoicesInSection(vellumark::kWindowSection),
        [this](const QString& message) { vellumark::ShowErrorBox(this, message); });
    // A close refused during a run (closeEvent) writes nothing; the settings
    // are written once, at the close that follows the run.
    storage_->SetCloseQuery([this] { return !engine_.Running(); });
    ConnectOptions();
    AcceptDrops();
    RunHandler([this] { FormCreate(); });
}

// The last members do the work, in their order (Unit1.h).
TForm1::~TForm1() = default;

void TForm1::ReleaseBorrowed()
{
    engine_.Listing().SetEntriesChangedCallback(nullptr);
    FileListBox1->setListing(nullptr);
    Image1->setBitmap(nullptr);
    if (pointer_ == PointerShape::Busy)
        QApplication::restoreOverrideCursor();
}

void TForm1::SetDefaultChoices()
{
    vellumark::TFormStorage::SetDefaults(this, vellumark::ChoicesInSection(vellumark::kWindowSection));
    const vellumark::WindowChoices defaults;
    RadioButton3->setChecked(defaults.selectedFiles);
    RadioButton4->setChecked(defaults.allFiles);
    Image1->setKeepProportions(defaults.keepProportions);
}

void TForm1::SetUpLooks()
{
    const QColor blue(0x00, 0x00, 0xFF);
    for (QWidget* control : std::initializer_list<QWidget*> {Label2, Label4, Label5, Label6, Label7, Label8, Label9,
             Label10, CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, RadioButton1, RadioButton2,
             RadioButton3, RadioButton4})
        SetTextColor(control, blue);
    SetTextColor(Label1, QColor(0x80, 0x80, 0x80));
    SetTextColor(GroupBox1, QColor(0x00, 0x00, 0x00));

    vellumark::ApplyFormStyle(this);
    PageControl1->setUsesScrollButtons(false);

    // Labels are sized to their text, keeping their designed places.
    for (QLabel* label : {Label2, Label4, Label5, Label6, Label7, Label8, Label9, Label10}) {
        const QPoint place = label->pos();
        label->adjustSize();
        label->move(place);
    }
}

void TForm1::ConnectHandlers()
{
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { RunHandler([this] { CheckBox1Click(); }); });
    connect(Button5, &QPushButton::clicked, this, [this] {
        Image1->clearStampOverlay();
        RunHandler([this] { Button5Click(); });
        RunHandler([this] { UpdateStampOverlay(); });
        CloseIfRequestedDuringRun();
    });
    connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(); }); });
    const auto edit2Change = [this] { Edit2Change(); };
    connect(Edit2, &QLineEdit::textChanged, this, [this, edit2Change] {
        if (!RunTypedChange(Edit2, edit2Change))
            RunHandler(edit2Change);
    });
    connect(Edit2, &vellumark::TypedEdit::heldFailureDue, this, [this, edit2Change] { RunHandler(edit2Change); });
    connect(
        RxSlider1, &vellumark::StepSlider::valueChanged, this, [this] { RunHandler([this] { RxSlider1Change(); }); });
    const auto directoryEdit1Change = [this] { DirectoryEdit1Change(); };
    connect(DirectoryEdit1, &QLineEdit::textChanged, this, [this, directoryEdit1Change] {
        if (!RunTypedChange(DirectoryEdit1, directoryEdit1Change))
            RunHandlerShown(directoryEdit1Change);
    });
    connect(DirectoryEdit1, &vellumark::TypedEdit::heldFailureDue, this,
        [this, directoryEdit1Change] { RunHandlerShown(directoryEdit1Change); });
    connect(FileListBox1, &vellumark::FileListBox::userClicked, this,
        [this] { RunHandler([this] { FileListBox1Click(); }); });
    connect(RxSpeedButton1, &vellumark::GlobeButton::clicked, this,
        [this] { RunHandler([this] { RxSpeedButton1Click(); }); });
}

void TForm1::ConnectStampOverlay()
{
    const auto update = [this] { RefreshStampOverlay(); };
    for (QLineEdit* edit : std::initializer_list<QLineEdit*> {Edit1, Edit3, RxSpinEdit1, RxSpinEdit2})
        connect(edit, &QLineEdit::textChanged, this, update);
    connect(FontComboBox1, &vellumark::FontComboBox::fontNameChanged, this, update);
    connect(ColorComboBox1, &vellumark::ColorComboBox::colorValueChanged, this, update);
    connect(ColorComboBox2, &vellumark::ColorComboBox::colorValueChanged, this, update);
    connect(CheckBox6, &QCheckBox::toggled, this, update);
    connect(RadioButton1, &QRadioButton::toggled, this, update);
    connect(RadioButton2, &QRadioButton::toggled, this, update);
    connect(Image1->showStampAction(), &QAction::toggled, this, update);
    // Shown at another size or scrolled, the layer is made anew for what
    // shows; the picture stays.
    connect(Image1, &vellumark::PreviewImage::shownChanged, this, [this] {
        const vellumark::StampOverlay& shown = Image1->stampOverlay();
        if (shown.inkLeft < shown.inkRight && shown.inkTop < shown.inkBottom)
            RunHandler([this] { UpdateStampOverlay(); });
    });
    // The run cuts a text that leaves the picture; the status bar says so
    // while the layer shows it.
    connect(Image1, &vellumark::PreviewImage::stampOverlayChanged, this, [this] {
        const QString overrun = vellumark::StampOverrunText(Image1->stampOverlay());
        if (overrun.isEmpty())
            StatusBar1->clearMessage();
        else
            StatusBar1->showMessage(overrun);
    });
}

void TForm1::UpdateStampOverlay()
{
    // A picture a run stamped holds the stamp already; until a click loads
    // another, a layer would show it twice.
    if (!Image1->showsStamp() || engine_.Running() || shownPictureFromRun_) {
        Image1->clearStampOverlay();
        return;
    }
    // Made for the size the picture is shown at and the part of it that
    // shows, so that a stamp over the whole of a large photo costs what the
    // screen shows of it.
    const QSize shown = Image1->shownSize();
    const QRect part = Image1->visiblePart();
    const vellumark::PixelBounds visible {
        part.left(), part.top(), part.left() + int64_t {part.width()}, part.top() + int64_t {part.height()}};
    Image1->setStampOverlay(stampPreview_.Render(*this, *this, engine_, shown.width(), shown.height(), visible));
}

void TForm1::RefreshStampOverlay()
{
    RunHandler([this] {
        // A choice changed since a run drew the stamp into the shown picture:
        // the focused file is shown afresh, as a click shows it, so that the
        // preview never shows a stamp the choices no longer make.
        if (shownPictureFromRun_ && !afreshLoadFailed_ && !engine_.Running())
            ShowFocusedFileAfresh();
        UpdateStampOverlay();
    });
}

void TForm1::ShowFocusedFileAfresh()
{
    const vellumark::FolderListing& listing = engine_.Listing();
    const int focus = listing.FocusIndex();
    if (focus < 0 || focus >= listing.Count())
        return;
    const std::string path = vellumark::JoinPath(listing.Folder(), listing.Name(focus));
    // Cleared by the load's new picture; a failure is not shown at every key.
    afreshLoadFailed_ = true;
    ShowSizeOf(path);
    engine_.LoadWorkingImage(path);
}

void TForm1::ShowFocusedFileResized()
{
    RunHandler([this] {
        ShowFocusedFileAfresh();
        UpdateStampOverlay();
    });
}

void TForm1::ListStartUpDirectory()
{
    vellumark::FolderListing& listing = engine_.Listing();
    const char* mask = vellumark::PhotoMaskFor(extras_.allPhotos);
    if (listing.Mask() != mask)
        listing.SetMask(mask);
    else
        listing.Reread();
}

void TForm1::OpenStartPath(const vellumark::StartPath& start, bool afresh)
{
    // One box for them all: a file manager may pass thousands of paths.
    if (!start.failures.isEmpty())
        vellumark::ShowErrorBox(this, vellumark::StartFailuresMessage(start.failures));
    if (start.folder.isEmpty())
        return;
    // Through the folder box, as a chosen folder goes, so that the close
    // remembers it; listed once, even when the box already holds it.
    bool listed = false;
    {
        const QSignalBlocker quiet(DirectoryEdit1);
        DirectoryEdit1->setText(start.folder);
    }
    RunHandlerShown([&] {
        const std::string before = engine_.Listing().Folder();
        DirectoryEdit1Change();
        if (afresh && engine_.Listing().Folder() == before)
            engine_.Listing().Reread();
        listed = true;
    });
    if (!listed)
        return;

    vellumark::FolderListing& listing = engine_.Listing();
    // Looked up by name, so that a large selection takes no longer than the
    // listing itself; a name listed twice is the first of its entries.
    std::unordered_map<std::string, int> positions;
    for (int i = listing.Count() - 1; i >= 0; --i)
        positions[listing.Name(i)] = i;
    int focus = -1;
    for (const QByteArray& photo : start.photos) {
        const auto found = positions.find(photo.toStdString());
        if (found == positions.end())
            continue;
        listing.SetSelected(found->second, true);
        focus = focus < 0 ? found->second : focus;
    }
    // A photo the mask leaves out is not listed: the folder alone is shown.
    if (focus < 0)
        return;
    listing.SetFocusIndex(focus);
    FileListBox1->reloadFromListing();
    RunHandler([this] {
        const std::string path = engine_.Listing().SelectedPath();
        ShowSizeOf(path);
        startPhotoPending_ = path;
    });
    if (startPhotoPending_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The expose paints the window right after this filter; the decode
    // waits for the event loop after it.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { PreviewStartPhoto(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::PreviewStartPhoto()
{
    if (!startPhotoPending_)
        return;
    const std::string path = std::move(*startPhotoPending_);
    startPhotoPending_.reset();
    RunHandler([&] {
        engine_.LoadWorkingImage(path);
        UpdateStampOverlay();
    });
}

void TForm1::PlaceSizeLabel()
{
    Label1->adjustSize();
    Label1->move(sizeLabelRight_ - Label1->width(), Label1->y());
}

void TForm1::SetRunControlsEnabled(bool enabled)
{
    Button5->setEnabled(enabled);
    DirectoryEdit1->setEnabled(enabled);
    FileListBox1->setEnabled(enabled);
    // A loaded file would change the folder box under the run.
    if (optionsDialog_)
        optionsDialog_->setLoadEnabled(enabled);
}

void TForm1::ParkFocusForRun()
{
    // Disabling Start would hand the focus to the stamp text with all of it
    // selected, and keys typed during the run would rewrite it. The window
    // itself takes no typing.
    setFocus(Qt::OtherFocusReason);
}

void TForm1::EndParkedFocus()
{
    // A control the user chose during the run keeps the focus.
    if (!focusWidget() || focusWidget() == this)
        Button5->setFocus(Qt::OtherFocusReason);
}

void TForm1::CloseIfRequestedDuringRun()
{
    if (closeRequestedDuringRun_ && !engine_.Running()) {
        closeRequestedDuringRun_ = false;
        close();
    }
}

// --- Event handlers --------------------------------------------------------

void TForm1::CheckBox1Click() { Image1->setStretch(CheckBox1->isChecked()); }

void TForm1::Button5Click()
{
    if (engine_.Running())
        return;
    // The run loads its files itself.
    startPhotoPending_.reset();
    // Start, the folder box and the list stay disabled until the run has
    // ended, however it ends; the focus rests on the window meanwhile and
    // goes back to Start.
    struct RunControls {
        TForm1& form;
        explicit RunControls(TForm1& f) : form(f)
        {
            form.ParkFocusForRun();
            form.SetRunControlsEnabled(false);
        }
        ~RunControls()
        {
            form.SetRunControlsEnabled(true);
            form.EndParkedFocus();
        }
    } runControls(*this);
    StampRunShowingProgress();
}

void TForm1::StampRunShowingProgress()
{
    using vellumark::RunEnd;
    const auto tally = [this] {
        vellumark::RunTally counted {engine_.RunFilesWritten(), engine_.RunFilesKept(), {}, {}};
        counted.renamed = engine_.RunFilesRenamed();
        counted.resizedWhole = engine_.RunResizedWhole();
        for (const std::string& name : engine_.RunDamagedNames())
            counted.damaged << QFile::decodeName(QByteArray::fromStdString(name));
        for (const auto& [name, reason] : engine_.RunWholeReencoded())
            counted.wholeReencoded << QStringLiteral("%1 (%2)").arg(
                QFile::decodeName(QByteArray::fromStdString(name)), QString::fromStdString(reason));
        return counted;
    };
    runProgress_->started();
    try {
        engine_.StampRun();
    } catch (...) {
        runProgress_->ended(RunEnd::Failed, tally());
        throw;
    }
    runProgress_->ended(engine_.RunStopped() ? RunEnd::Stopped : RunEnd::Completed, tally());
}

void TForm1::Button1Click() { close(); }

void TForm1::FormCreate()
{
    const vellumark::WindowChoices defaults;
    pixelFormatChoice_->select(defaults.pixelFormat);
    performanceChoice_->select(defaults.performance);
    grayscaleChoice_->select(defaults.grayscale);
    Edit2->setText(QString::number(RxSlider1->value()));
}

void TForm1::Edit2Change() { RxSlider1->setValue(vellumark::StrToInt(Edit2->text().toStdString())); }

void TForm1::RxSlider1Change() { Edit2->setText(QString::number(RxSlider1->value())); }

void TForm1::DirectoryEdit1Change()
{
    // The run addresses its files by listed position and bare name.
    if (engine_.Running())
        return;
    // A folder named on the command line wins over the remembered one.
    if (startPath_ && !startPath_->folder.isEmpty() && storage_ && storage_->Restoring())
        return;
    startPhotoPending_.reset();
    engine_.Listing().SetFolder(QFile::encodeName(DirectoryEdit1->text()).toStdString());
    // A file name typed into the box can move the focus entry without a
    // re-read, which the list would not otherwise hear of.
    FileListBox1->reloadFromListing();
}

void TForm1::FormClose() { engine_.ReleaseWorkingJpeg(); }

void TForm1::FileListBox1Click()
{
    // The running file owns the working image until it is saved.
    if (engine_.Running())
        return;
    const std::string path = engine_.Listing().SelectedPath();
    // A Ctrl+click that deselected the current item leaves nothing to show:
    // the size label and the preview stay as they are.
    if (path.empty())
        return;
    startPhotoPending_.reset();
    ShowSizeOf(path);
    engine_.LoadWorkingImage(engine_.Listing().SelectedPath());
    UpdateStampOverlay();
}

void TForm1::ShowSizeOf(const std::string& path)
{
    const int64_t length = vellumark::NamingFile(path, [&] { return vellumark::FileLength(path); });
    const auto kilobytes = static_cast<qint64>(vellumark::RoundHalfEven(static_cast<long double>(length) / 1024));
    Label1->setText(QString::number(kilobytes) + QStringLiteral(" kb"));
    PlaceSizeLabel();
}

void TForm1::RxSpeedButton1Click()
{
    // Nothing is reported when no browser opens the address.
    QDesktopServices::openUrl(QUrl(QStringLiteral(VELLUMARK_HOME_PAGE)));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The run still uses the codec object and the working image: it ends
    // after the current file, and the window closes once it has returned.
    if (engine_.Running()) {
        closeRequestedDuringRun_ = true;
        engine_.RequestStop();
        event->ignore();
        return;
    }
    RunHandler([this] { FormClose(); });
    event->accept();
}

void TForm1::showEvent(QShowEvent* event)
{
    // The storage has restored the stored choices by now: its filter sees
    // the show first.
    QWidget::showEvent(event);
    if (startPath_) {
        const vellumark::StartPath start = std::move(*startPath_);
        startPath_.reset();
        OpenStartPath(start);
    }
    // A photo decoded at the start that no preview is to show is let go.
    if (!startPhotoPending_)
        engine_.OfferStartPhoto(nullptr);
}

// --- StampOptions ------------------------------------------------------------

std::string TForm1::StampText() { return Edit1->text().toStdString(); }

int32_t TForm1::FontSize() { return vellumark::StrToInt(Edit3->text().toStdString()); }

std::string TForm1::FontName() { return FontComboBox1->fontName().toStdString(); }

int32_t TForm1::TextColor() { return ColorComboBox1->colorValue(); }

int32_t TForm1::BackgroundColor() { return ColorComboBox2->colorValue(); }

bool TForm1::OpaqueBackground() { return CheckBox6->isChecked(); }

int32_t TForm1::OffsetX() { return vellumark::RoundHalfEvenToInt32(RxSpinEdit1->value()); }

int32_t TForm1::OffsetY() { return vellumark::RoundHalfEvenToInt32(RxSpinEdit2->value()); }

OffsetUnitKind TForm1::OffsetUnit()
{
    return RadioButton1->isChecked() ? OffsetUnitKind::Percent : OffsetUnitKind::Pixels;
}

bool TForm1::RenameOutput() { return CheckBox2->isChecked(); }

bool TForm1::OverwriteExisting() { return CheckBox5->isChecked(); }

bool TForm1::FileScopeSelectedFiles() { return RadioButton3->isChecked(); }

bool TForm1::FileScopeAllFiles() { return RadioButton4->isChecked(); }

int32_t TForm1::PixelFormat() { return pixelFormatChoice_->index(); }

int32_t TForm1::Performance() { return performanceChoice_->index(); }

bool TForm1::ProgressiveDisplay() { return CheckBox3->isChecked(); }

bool TForm1::ProgressiveEncoding() { return CheckBox4->isChecked(); }

int32_t TForm1::Grayscale() { return grayscaleChoice_->index(); }

int32_t TForm1::CompressionQuality() { return RxSlider1->value(); }

// --- StampHost ---------------------------------------------------------------

void TForm1::ProcessEvents() { QCoreApplication::processEvents(); }

void TForm1::PictureChanged()
{
    shownPictureFromRun_ = engine_.Running();
    afreshLoadFailed_ = false;
    Image1->pictureChanged();
}

void TForm1::RepaintPreview() { Image1->repaint(); }

void TForm1::InvalidatePreview() { Image1->update(); }

bool TForm1::Confirm(const std::string& message) { return AskDuringRun(message, std::string()); }

bool TForm1::ConfirmWithDetail(const std::string& message, const std::string& detail)
{
    return AskDuringRun(message, detail);
}

bool TForm1::AskDuringRun(const std::string& message, const std::string& detail)
{
    struct QuestionTime {
        vellumark::RunProgress& progress;
        explicit QuestionTime(vellumark::RunProgress& p) : progress(p) { progress.questionOpened(); }
        ~QuestionTime() { progress.questionClosed(); }
    } questionTime(*runProgress_);
    // The detail names a listed file in the file system's bytes.
    return vellumark::ConfirmDialog::Ask(
        this, QString::fromStdString(message), QFile::decodeName(QByteArray::fromStdString(detail)));
}

void TForm1::SetCaption(const std::string& caption)
{
    // Listed names are file-system bytes.
    setWindowTitle(QFile::decodeName(QByteArray::fromStdString(caption)));
}

PointerShape TForm1::Pointer() { return pointer_; }

void TForm1::SetPointer(PointerShape shape)
{
    if (shape == pointer_)
        return;
    if (shape == PointerShape::Busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    pointer_ = shape;
}

vellumark::PixelSize TForm1::PreviewAreaSize() { return {Image1->width(), Image1->height()}; }

uint32_t TForm1::SystemColor(int index) { return vellumark::SystemColorValue(QApplication::palette(), index); }

int TForm1::ScreenPixelsPerInchY()
{
    // The stamp is drawn in the photo's own pixels, so in the screen's.
    return vellumark::ScreenPixelsPerInch();
}

int TForm1::DisplayBitsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 24;
}

void TForm1::ShowRunProgress(int index, int count, const std::string& name)
{
    runProgress_->fileStarted(index, count, QFile::decodeName(QByteArray::fromStdString(name)));
}
