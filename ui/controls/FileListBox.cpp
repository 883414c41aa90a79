#include "ui/controls/FileListBox.h"

#include "engine/listing/FolderListing.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>
#include <string>

namespace vellumark {

// Reads the entries straight from the listing; the listing keeps the order.
class FolderListingModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setListing(vellumark::FolderListing* listing)
    {
        beginResetModel();
        listing_ = listing;
        endResetModel();
    }

    void reload()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !listing_ ? 0 : listing_->Count();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!listing_ || !index.isValid() || index.row() >= listing_->Count())
            return QVariant();
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            const std::string& name = listing_->Name(index.row());
            return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        }
        return QVariant();
    }

private:
    vellumark::FolderListing* listing_ = nullptr;
};

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // 13 pixels fit the window font at 96 pixels per inch; a larger font
        // (a screen with more pixels per inch) gets rows its text fits in.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(FileListBox::kItemHeight, option.fontMetrics.height()));
        return size;
    }
};

} // namespace

FileListBox::FileListBox(QWidget* parent) : QListView(parent), model_(new FolderListingModel(this))
{
    setItemDelegate(new FixedHeightDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    setModel(model_);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection& selected, const QItemSelection& deselected) {
            if (filling_ || !listing_)
                return;
            for (const QModelIndex& index : deselected.indexes())
                if (index.row() < listing_->Count())
                    listing_->SetSelected(index.row(), false);
            for (const QModelIndex& index : selected.indexes())
                if (index.row() < listing_->Count())
                    listing_->SetSelected(index.row(), true);
            userChanged();
        });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current, const QModelIndex&) {
            if (filling_ || !listing_)
                return;
            listing_->SetFocusIndex(current.isValid() ? current.row() : 0);
            userChanged();
        });
}

FileListBox::~FileListBox() = default;

void FileListBox::setListing(vellumark::FolderListing* listing)
{
    listing_ = listing;
    reloadFromListing();
}

void FileListBox::reloadFromListing()
{
    filling_ = true;
    model_->setListing(listing_);
    if (listing_) {
        QItemSelection selection;
        // One range per run of selected entries keeps large selections cheap.
        const int count = listing_->Count();
        for (int row = 0; row < count;) {
            if (!listing_->Selected(row)) {
                ++row;
                continue;
            }
            const int first = row;
            while (row < count && listing_->Selected(row))
                ++row;
            selection.select(model_->index(first), model_->index(row - 1));
        }
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        if (listing_->FocusIndex() < listing_->Count()) {
            const QModelIndex focus = model_->index(listing_->FocusIndex());
            selectionModel()->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
            scrollTo(focus);
        }
    }
    filling_ = false;
}

void FileListBox::userChanged()
{
    // One user action can change both the selection and the current item, so
    // the click is reported once, after the input event. Changes made from
    // code are handed to the listing but not reported.
    if (inputDepth_ > 0)
        pendingClick_ = true;
}

void FileListBox::handleInput(const std::function<void()>& base)
{
    ++inputDepth_;
    base();
    --inputDepth_;
    if (inputDepth_ == 0 && pendingClick_) {
        pendingClick_ = false;
        emit userClicked();
    }
}

void FileListBox::mousePressEvent(QMouseEvent* event)
{
    handleInput([&] { QListView::mousePressEvent(event); });
}

void FileListBox::mouseMoveEvent(QMouseEvent* event)
{
    handleInput([&] { QListView::mouseMoveEvent(event); });
}

void FileListBox::mouseReleaseEvent(QMouseEvent* event)
{
    handleInput([&] { QListView::mouseReleaseEvent(event); });
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    handleInput([&] { QListView::mouseDoubleClickEvent(event); });
}

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    handleInput([&] { QListView::keyPressEvent(event); });
}

void FileListBox::timerEvent(QTimerEvent* event)
{
    // Auto-scrolling while the user drags a selection past the edge.
    handleInput([&] { QListView::timerEvent(event); });
}

} // namespace vellumark
