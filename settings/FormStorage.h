#pragma once
// The window's form storage: restores the stored choices and the window state
// from "Vellumark.ini" when the window is shown, and writes them when the
// window is asked to close and, if no save completed, while it is destroyed.
//
// Attaching, in TForm1's constructor after the child controls exist (after
// setupUi) and before FormCreate, where storage_ is a FormStorageGuard:
//
//     storage_ = new vellumark::TFormStorage(this,
//         vellumark::ChoicesInSection(vellumark::kWindowSection),
//         [this](const QString& message) {
//             ShowErrorBox(message); // the window's standard error box
//         });
//
// The storage becomes a child of the window named "FormStorage1", binds the
// stored choices (rows of the table of choices, in the order their keys are
// read and written; a key is a control's name, "_" and its property's name)
// to the window's children at once, and installs an event filter on the
// window: a Show event sent by show()/setVisible (not one the
// window system sends on de-iconifying) runs RestoreSettings before the
// window's own showEvent; a Close event runs SaveSettings before the window's
// own closeEvent. A window that refuses some closes (during a run, say) says
// so through SetCloseQuery, asked before the save: a refused close writes
// nothing, and the window's closeEvent must then refuse it too.
//
// Qt gives no destroy event while the children still exist, so the window
// holds its storage through a FormStorageGuard declared as its last member:
// destroyed before the window's other members and children, the guard calls
// WindowDestroying, which saves once more, with "Visible" 1, only when no
// save completed since the restore, and then lets go of the window: later
// events, calls and a second WindowDestroying do nothing.
//
// Each value is written and read back by its row's rules (StampChoices.h);
// a choice whose control or property is missing, or whose property is not
// of the row's type, is passed over.
//
// A failure of a control's setter during the restore (an exception escaping
// QMetaProperty::write) ends that choice in silence; failures the window's
// own change handlers show (the folder box's listing error) are theirs to
// show. When the desktop session ends (log-off, shutdown) the application's
// commitDataRequest saves as a close request would, without the window's
// close handler.
//
// The folder box's row is a path (ChoiceType::Path, EncodePathText), so that
// a folder whose name holds a line break or ends in a blank comes back as it
// was.
//
// The section is the window's class name ("TForm1"; a namespace qualifier is
// left out). The file is ProfileFilePath("Vellumark.ini"). A restore reads
// each section once and looks its keys up in that snapshot; a save reads the
// file once, changes its keys in memory and replaces the file once, so a
// failed save leaves the previous file whole.
//
// Other sections of the same file that the window keeps (AddStoredSection)
// are restored with the stored choices, just before them, and written in the
// same save, after them.

#include "settings/StampChoices.h"
#include "settings/StoredChoices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <string>
#include <vector>

class QWidget;

namespace vellumark {

class ProfileSection;
class ProfileText;

class TFormStorage : public QObject {
    Q_OBJECT

public:
    using ErrorReporter = std::function<void(const QString& message)>;
    // True when the window allows the close that is being requested.
    using CloseQuery = std::function<bool()>;

    // A section of the settings file beside the window's own, kept by
    // another part of the window.
    struct StoredSection {
        std::string name;
        // Given the section as found (empty when the file has none).
        std::function<void(const ProfileSection& section)> restore;
        // Writes its keys into the file's text.
        std::function<void(ProfileText& text)> write;
    };

    // The options the storage is built with; only the window state is stored.
    enum FormPlacementOption { fpState = 0x1 };

    // choices are rows of kStampChoices, which the storage keeps pointing
    // at. reportError shows a failure the storage reports itself ("Unable
    // to write to Vellumark.ini"); it may be empty.
    TFormStorage(QWidget* window, std::span<const StampChoice> choices, ErrorReporter reportError);
    ~TFormStorage() override;

    // Sets each choice's control to the choice's default through its setter,
    // as a layout sets its controls: before the window connects its handlers.
    static void SetDefaults(QWidget* window, std::span<const StampChoice> choices);

    // Asked at each close request before the save; without one every close
    // is allowed.
    void SetCloseQuery(CloseQuery query) { closeQuery_ = std::move(query); }

    // Restores the state and the stored choices; reports nothing: a missing
    // or unreadable file, section or key keeps the control's value, and a
    // failure while one choice is set ends that choice in silence.
    void RestoreSettings();
    // Writes every key; does nothing before a restore. A failure to write is
    // reported through the error reporter and leaves the saved flag off.
    void SaveSettings();
    // The save at destruction, only if none completed; FormStorageGuard calls
    // it while the window's members and children still exist.
    void WindowDestroying();

    // Restored and saved from now on, in the order added.
    void AddStoredSection(StoredSection section);

    // The stored choices alone, for files of choices the user saves and
    // loads: written under the window's section as a save writes them, and
    // set through the controls' setters as a restore sets them (Restoring()
    // is true meanwhile). A key the section lacks keeps its control's value.
    // Only the choices the file keeps are written and set: a file of choices
    // (ChoicesFile::OfChoices) passes over the rows it leaves out.
    void WriteChoices(ProfileText& text, ChoicesFile file = ChoicesFile::Settings) const;
    void RestoreChoices(const ProfileSection& section, ChoicesFile file = ChoicesFile::Settings);

    QString IniFileName() const { return QString::fromLatin1(kSettingsFileName); }
    QString IniSection() const;
    int Options() const { return fpState; }
    int Version() const { return kFormVersion; }
    // The stored choices as "Component.Property" entries, in their order.
    const QStringList& StoredProps() const { return storedProps_; }
    // The full path of the settings file, as it is now.
    std::string IniFilePath() const;

    // True while the restore sets the stored choices. The window's handler
    // wrapper uses it to pass over in silence the failures of change
    // handlers that a restored value runs (the quality box's "'abc' is not a
    // valid integer value"), all but the folder box's, which are shown.
    bool Restoring() const { return restoring_; }
    bool Restored() const { return restored_; }
    bool Saved() const { return saved_; }
    bool Destroying() const { return destroying_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct StoredProperty;

    static std::vector<StoredProperty> Bind(QWidget* window, std::span<const StampChoice> choices);
    void RestoreState(int showCmd);
    void RestoreProperty(const StoredProperty& entry, const ProfileSection& section);
    void WriteKeys(ProfileText& text) const;
    void Report(const QString& message) const;

    QPointer<QWidget> window_;
    QStringList storedProps_;
    ErrorReporter reportError_;
    CloseQuery closeQuery_;
    std::vector<StoredProperty> properties_;
    std::vector<StoredSection> sections_;
    bool restoring_ = false;
    bool restored_ = false;
    bool saved_ = false;
    bool destroying_ = false;
};

// The window's hold on its storage, which is the window's child and deleted
// with it. Declared as the window's last member, the guard is destroyed
// before the others and before the children, after the destructor's body:
// it then calls WindowDestroying.
class FormStorageGuard {
public:
    FormStorageGuard() = default;
    FormStorageGuard(const FormStorageGuard&) = delete;
    FormStorageGuard& operator=(const FormStorageGuard&) = delete;
    ~FormStorageGuard()
    {
        if (storage_)
            storage_->WindowDestroying();
    }

    // Takes the storage the window attaches in its constructor.
    FormStorageGuard& operator=(TFormStorage* storage)
    {
        storage_ = storage;
        return *this;
    }
    TFormStorage* Get() const { return storage_; }
    TFormStorage* operator->() const { return storage_; }
    TFormStorage& operator*() const { return *storage_; }
    explicit operator bool() const { return storage_ != nullptr; }

private:
    TFormStorage* storage_ = nullptr;
};

} // namespace vellumark
