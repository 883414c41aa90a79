#pragma once
// The main window: a switchboard between its controls and the stamping
// engine. It supplies the engine's options from the controls and the few
// desktop services the engine needs, and runs every event handler through
// one guard that shows failures in the error box.

#include "engine/run/StampEngine.h"
#include "engine/run/StampHost.h"
#include "engine/run/StampOptions.h"
#include "engine/run/StampPreview.h"
#include "settings/FormStorage.h"
#include "ui/CommandLine.h"
#include "ui_Unit1.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QShowEvent;

namespace vellumark {
class EditableChoice;
class RunProgress;
class OptionsDialog;
class TypedEdit;
} // namespace vellumark

class TForm1 : public QWidget, public Ui::TForm1, public vellumark::StampOptions, public vellumark::StampHost {
    Q_OBJECT
public:
    static constexpr int kDesignedLeft = 47;
    static constexpr int kDesignedTop = 55;
    // The designed layout in pixels at 96 pixels per inch, scaled with the
    // window's text height: the size label's right edge (the label grows to
    // the left) and the widths of the splitter's panes, the preview's and the
    // choices'.
    static constexpr int kDesignedSizeLabelRight = 197;
    static constexpr int kDesignedPreviewPaneWidth = 477;
    static constexpr int kDesignedChoicesPaneWidth = 216;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    vellumark::StampEngine& Engine() { return engine_; }
    vellumark::TFormStorage* FormStorage1() const { return storage_.Get(); }

    // The folder or photos named on the command line, opened at the first
    // show in place of the remembered folder; call before show().
    void OpenAtFirstShow(const vellumark::StartPath& start) { startPath_ = start; }

    // The event handlers, in the window's order. Each may throw; the window
    // calls them through RunHandler.
    void CheckBox1Click();
    void Button5Click();
    void Button1Click();
    void FormCreate();
    void Edit2Change();
    void RxSlider1Change();
    void DirectoryEdit1Change();
    void FormClose();
    void FileListBox1Click();
    void RxSpeedButton1Click();

    // StampOptions: each read returns the control's value at this moment.
    std::string StampText() override;
    int32_t FontSize() override;
    std::string FontName() override;
    int32_t TextColor() override;
    int32_t BackgroundColor() override;
    bool OpaqueBackground() override;
    int32_t OffsetX() override;
    int32_t OffsetY() override;
    vellumark::OffsetUnitKind OffsetUnit() override;
    bool RenameOutput() override;
    bool OverwriteExisting() override;
    bool FileScopeSelectedFiles() override;
    bool FileScopeAllFiles() override;
    int32_t PixelFormat() override;
    int32_t Performance() override;
    bool ProgressiveDisplay() override;
    bool ProgressiveEncoding() override;
    int32_t Grayscale() override;
    int32_t CompressionQuality() override;
    vellumark::ExtraOptions Extras() override;

    // The Options dialog (Unit1Options.cpp), opened by this action from the
    // status bar's button, the preview's menu and Ctrl+comma.
    QAction* OptionsAction() const { return optionsAction_; }
    // nullptr until it is first opened.
    vellumark::OptionsDialog* OpenedOptionsDialog() const { return optionsDialog_; }
    void OpenOptions();
    // The dialog's choices set from elsewhere (the restore, a loaded file).
    void SetExtras(const vellumark::ExtraOptions& extras);
    // "Save choices as…" and "Load choices…"; each may throw.
    void SaveChoicesFile(const QString& path);
    void LoadChoicesFile(const QString& path);

    // StampHost.
    void ProcessEvents() override;
    void PictureChanged() override;
    void RepaintPreview() override;
    void InvalidatePreview() override;
    bool Confirm(const std::string& message) override;
    bool ConfirmWithDetail(const std::string& message, const std::string& detail) override;
    void SetCaption(const std::string& caption) override;
    vellumark::PointerShape Pointer() override;
    void SetPointer(vellumark::PointerShape shape) override;
    vellumark::PixelSize PreviewAreaSize() override;
    uint32_t SystemColor(int index) override;
    int ScreenPixelsPerInchY() override;
    int DisplayBitsPerPixel() override;
    void ShowRunProgress(int index, int count, const std::string& name) override;

    vellumark::RunProgress* Progress() const { return runProgress_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Folders and photos dropped on the window (Unit1Drop.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    template <class Handler> void RunHandler(Handler&& handler);
    template <class Handler> void RunHandlerShown(Handler&& handler);
    // Runs the handler of a change typed into the box, which holds a failure
    // back until the user is done; false for any other change.
    template <class Handler> bool RunTypedChange(vellumark::TypedEdit* box, Handler&& handler);
    // The stored choices' controls, the file scope and "Keep proportions" at
    // their defaults (settings/StampChoices.h), as the layout leaves them unset.
    void SetDefaultChoices();
    void SetUpLooks();
    void ConnectHandlers();
    void ListStartUpDirectory();
    // afresh: the folder is listed again when it is the listed one already.
    void OpenStartPath(const vellumark::StartPath& start, bool afresh = false);
    // Drops on the window and on its text boxes (Unit1Drop.cpp).
    void AcceptDrops();
    // The same for a drop on the shown window: the photo is previewed at once.
    void OpenDroppedPath(const vellumark::StartPath& start);
    // The photo named at start is decoded once the window is on the screen,
    // so that the window shows at once and its picture follows. A click in
    // the list, a folder change or "Start" before then does without it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PreviewStartPhoto();
    // Label1 keeps its right edge and grows to the left.
    void PlaceSizeLabel();
    // What a run must not be disturbed by is disabled while it lasts.
    void SetRunControlsEnabled(bool enabled);
    // During a run the keyboard focus rests where typing changes no option.
    void ParkFocusForRun();
    void EndParkedFocus();
    void CloseIfRequestedDuringRun();
    // The preview's stamp layer follows every stamp choice and each preview load.
    void ConnectStampOverlay();
    void UpdateStampOverlay();
    // StampRun with its account in the status bar, however it ends.
    void StampRunShowingProgress();
    // UpdateStampOverlay as a handler, when a choice changes; after a run it
    // first shows the focused file afresh.
    void RefreshStampOverlay();
    void ShowFocusedFileAfresh();
    // The same once the resize choice changed, a failure shown as a click shows it.
    void ShowFocusedFileResized();
    // The size label for the file at path, as a click shows it.
    void ShowSizeOf(const std::string& path);
    // The question of a run, its time kept out of the run's.
    bool AskDuringRun(const std::string& message, const std::string& detail);
    void ConnectOptions();
    // The window's controls that the dialog's choices change: the size
    // label and the stamp layer.
    void FollowExtras();
    // Lists and reads the photos "All photos" asks for.
    void FollowPhotoFormats();
    // The size box's number for the other unit when "Size relative to the
    // picture" is switched, the text's height on the previewed photo kept.
    void ConvertSizeBox(bool toPercent);
    // At destruction: the controls outlive the engine by a moment and let go
    // of what they borrow from it; the busy pointer goes back.
    void ReleaseBorrowed();
    // Calls ReleaseBorrowed when destroyed, once the constructor has lent.
    struct BorrowedRelease {
        TForm1* form = nullptr;
        ~BorrowedRelease()
        {
            if (form)
                form->ReleaseBorrowed();
        }
    };

    // The layout's pixels per inch (device-independent), for the window's
    // font and scaling.
    int pixelsPerInch_;
    vellumark::StampEngine engine_;
    // Owned by their combo boxes.
    vellumark::EditableChoice* pixelFormatChoice_ = nullptr;
    vellumark::EditableChoice* performanceChoice_ = nullptr;
    vellumark::EditableChoice* grayscaleChoice_ = nullptr;
    // A child of the window.
    vellumark::RunProgress* runProgress_ = nullptr;
    int sizeLabelRight_ = kDesignedSizeLabelRight;
    vellumark::PointerShape pointer_ = vellumark::PointerShape::Normal;
    bool closeRequestedDuringRun_ = false;
    vellumark::StampPreview stampPreview_;
    // The shown picture was put there by a run, which drew the stamp into it.
    bool shownPictureFromRun_ = false;
    // Showing the focused file afresh after a run failed: the failure was
    // shown once, and the stamped picture stays until the next load.
    bool afreshLoadFailed_ = false;
    std::optional<vellumark::StartPath> startPath_;
    // The start photo's path until it is previewed or no longer wanted.
    std::optional<std::string> startPhotoPending_;
    vellumark::ExtraOptions extras_;
    QAction* optionsAction_ = nullptr;
    vellumark::OptionsDialog* optionsDialog_ = nullptr;

    // The last members, so destroyed first, in this order once the
    // destructor's empty body has run: the storage (a child of the window;
    // restores at the first show, saves at the close request) saves at
    // destruction while every control still shows what it did, then the
    // controls let go of the engine. Members added later go above them.
    BorrowedRelease borrowedRelease_;
    vellumark::FormStorageGuard storage_;
};
