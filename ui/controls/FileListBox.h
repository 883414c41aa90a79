#pragma once
// The file list: a list view over the engine's FolderListing. The user's
// selection and current-item changes (mouse and keyboard) are handed to the
// listing and followed by one userClicked(); changes made from code, refills
// included, are handed on but raise nothing.

#include <QListView>

#include <functional>

namespace vellumark {

class FolderListing;
class FolderListingModel;

class FileListBox : public QListView {
    Q_OBJECT
public:
    // Row height with the window font at 96 pixels per inch; rows grow with a larger font.
    static constexpr int kItemHeight = 13;

    explicit FileListBox(QWidget* parent = nullptr);
    ~FileListBox() override;

    void setListing(vellumark::FolderListing* listing);
    vellumark::FolderListing* listing() const { return listing_; }

public slots:
    // Refills the view from the listing: entries, selection and current item.
    void reloadFromListing();

signals:
    void userClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void userChanged();
    // Runs the base handler and reports a user change once, afterwards.
    void handleInput(const std::function<void()>& base);

    vellumark::FolderListing* listing_ = nullptr;
    FolderListingModel* model_;
    bool filling_ = false;
    int inputDepth_ = 0;
    bool pendingClick_ = false;
};

} // namespace vellumark
