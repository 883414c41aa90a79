/*
 * Edits a vector of stamps through a list and an editor page. Row 0 of the list stands for the
 * window's own text, so stamp n sits on row n + 1. Selecting a row runs showSelected, which copies
 * the stamp into the controls; changing a control runs editorChanged, which copies the controls
 * back into the stamp. Adding, removing and moving change stamps_ first, then rebuild the list
 * with fillList, then raise stampsChanged, so a receiver that reads stamps() finds the finished
 * state. The flag showing_ keeps the first copy from setting off the second.
 */
#include "ui/StampsDialog.h"

#include "ui/controls/ColorComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vellumark {

// Shared by all the dialogs, being static; it starts empty, so askImageName opens the file dialog.
std::function<QString()> StampsDialog::imageNameInterceptor;

namespace {

QSpinBox* SpinBox(const char* name, int low, int high, const QString& suffix, const QString& tip)
{
    auto* box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    // The range limits setValue as well as typing, and editorChanged reads the boxes back
    // together, so narrowing a range would alter a stored value outside it at the stamp's next
    // edit.
    box->setRange(low, high);
    box->setSuffix(suffix);
    box->setToolTip(tip);
    return box;
}

// A row's label whose letter moves the focus to the row's first control.
QLabel* Buddied(const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption);
    // QFormLayout makes a buddy by itself only when a row's field is a single widget; rows whose
    // field is a layout need theirs set here.
    label->setBuddy(buddy);
    return label;
}

// The stamp's line in the list: an image's file name without its folder, or the first line of a
// text. A text of 40 characters stays whole; one of 41 is cut to 39 and the ellipsis, so 40 is the
// longest shown.
QString Caption(const AddedStamp& stamp)
{
    if (stamp.kind == AddedStampKind::Image)
        return QStringLiteral("Image: ") + QFileInfo(QString::fromStdString(stamp.imagePath)).fileName();
    QString text = QString::fromStdString(stamp.text).section(QLatin1Char('\n'), 0, 0);
    if (text.size() > 40)
        text = text.left(39) + QChar(0x2026);
    return QStringLiteral("Text: ") + text;
}

// The boxes keep the enum's number as each item's data, so items can be reordered or renamed
// without touching the stamps. A value that has no item leaves the box with nothing selected.
template <class Enum> void SelectData(QComboBox* box, Enum value)
{
    box->setCurrentIndex(box->findData(static_cast<int>(value)));
}

// The inverse of SelectData. With nothing selected the data is an invalid QVariant, which reads as
// 0.
template <class Enum> Enum SelectedData(const QComboBox* box) { return static_cast<Enum>(box->currentData().toInt()); }

} // namespace

StampsDialog::StampsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StampsDialog"));
    setWindowTitle(QStringLiteral("Stamps"));
    // Installed on the dialog, so the widgets added to it or to the layouts nested in it become
    // the dialog's children and are deleted with it; that is why they are created without a
    // parent.
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("stampList"));
    list_->setToolTip(QStringLiteral("Drawn on each photo in this order, the later over the earlier."));
    left->addWidget(list_);
    fieldExamples_ = new QLabel;
    fieldExamples_->setObjectName(QStringLiteral("fieldExamples"));
    fieldExamples_->setWordWrap(true);
    fieldExamples_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fieldExamples_->setToolTip(QStringLiteral("The fields of the texts, with \"Fields in the text\" ticked, and "
                                              "what each gives on the previewed photo."));
    left->addWidget(fieldExamples_);
    auto* buttons = new QHBoxLayout;
    // Appends to the row, so the order of the calls below is the order on the screen. It captures
    // locals by reference and must not outlive the constructor.
    const auto button = [&](const char* name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line
        // edit would then press one of them, adding a stamp for instance.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* addText = button("addText", QStringLiteral("Add &text"), QStringLiteral("Adds a text stamp."));
    QPushButton* addImage = button(
        "addImage", QStringLiteral("Add &image…"), QStringLiteral("Adds a PNG or SVG picture, a logo, as a stamp."));
    duplicate_ = button("duplicate", QStringLiteral("&Duplicate"), QStringLiteral("Adds a copy of this stamp."));
    remove_ = button("remove", QStringLiteral("Remo&ve"), QStringLiteral("Removes this stamp."));
    up_ = button("moveUp", QStringLiteral("&Up"), QStringLiteral("Draws this stamp earlier, under the others."));
    down_ = button("moveDown", QStringLiteral("Do&wn"), QStringLiteral("Draws this stamp later, over the others."));
    left->addLayout(buttons);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
    close->button(QDialogButtonBox::Close)->setAutoDefault(false);
    close->button(QDialogButtonBox::Close)->setToolTip(QStringLiteral("Closes the list; the stamps stay."));
    // Close has the reject role, so the button box reports it as rejected, not accepted. Nothing
    // is undone by it, since each edit has already been stored.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    left->addWidget(close);

    // showSelected picks the pages by index: 0 is the note on the window's text, 1 the editor.
    // Keep the order in which they are added.
    pages_ = new QStackedWidget;
    auto* windowText = new QLabel(
        QStringLiteral("The window's own text: its box, size, typeface and colours in the window, its place and "
                       "effects in the Options dialog."));
    windowText->setWordWrap(true);
    pages_->addWidget(windowText);
    editor_ = new QWidget;
    editor_->setObjectName(QStringLiteral("stampEditor"));
    buildEditor(editor_);
    pages_->addWidget(editor_);
    layout->addWidget(pages_, 1);

    connect(list_, &QListWidget::currentRowChanged, this, &StampsDialog::showSelected);
    // Only the text is set here; the other fields keep the defaults of AddedStamp.
    connect(addText, &QPushButton::clicked, this, [this] {
        AddedStamp stamp;
        stamp.text = "PROOF";
        addStamp(stamp);
    });
    // An empty name means the choice was cancelled, and then no stamp is added. Otherwise the
    // image starts with a place, size and offsets of its own, which the editor can change
    // afterwards.
    connect(addImage, &QPushButton::clicked, this, [this] {
        const QString path = askImageName();
        if (path.isEmpty())
            return;
        AddedStamp stamp;
        stamp.kind = AddedStampKind::Image;
        stamp.imagePath = path.toStdString();
        stamp.place = StampCorner::BottomRight;
        stamp.sizeUnit = StampSizeUnit::PercentOfWidth;
        stamp.size = 20;
        stamp.offsetX = 2;
        stamp.offsetY = 2;
        addStamp(stamp);
    });
    // The stamp is passed by value, so the copy exists before addStamp inserts into the same
    // vector, which may move its elements.
    connect(duplicate_, &QPushButton::clicked, this, [this] {
        if (selectedStamp() >= 0)
            addStamp(stamps_[static_cast<size_t>(selectedStamp())]);
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        const int at = selectedStamp();
        if (at < 0)
            return;
        stamps_.erase(stamps_.begin() + at);
        // Row at + 1 now holds the stamp that followed the removed one. After removing the last of
        // three, at is 2 and the size 2, so min(3, 2) selects row 2, the new last stamp; after
        // removing the only one, row 0 is selected.
        fillList(std::min<int>(at + 1, static_cast<int>(stamps_.size())));
        emit stampsChanged();
    });
    connect(up_, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveSelected(1); });
    // Comes last because it runs showSelected, which needs the buttons and the pages to exist.
    fillList(0);
}

void StampsDialog::buildEditor(QWidget* editor)
{
    auto* form = new QFormLayout(editor);
    // Holds the rows that matter to a text alone, so showSelected can disable them in one call. It
    // is filled further down, and added as the form's last row; text_ lies outside it and is
    // switched separately.
    textOnly_ = new QWidget;
    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("stampText"));
    text_->setToolTip(QStringLiteral("One line or several; the fields of \"Fields in the text\" are expanded "
                                     "when that is ticked."));
    // Room for about four lines in the box's own font; longer texts scroll.
    text_->setFixedHeight(text_->fontMetrics().lineSpacing() * 4);
    form->addRow(QStringLiteral("Te&xt:"), text_);
    image_ = new QLineEdit;
    image_->setObjectName(QStringLiteral("stampImage"));
    image_->setToolTip(QStringLiteral("A PNG (with its transparency) or an SVG file."));
    auto* browse = new QPushButton(QStringLiteral("C&hoose…"));
    browse->setAutoDefault(false);
    browse->setToolTip(QStringLiteral("Chooses the image's file."));
    auto* imageRow = new QHBoxLayout;
    imageRow->addWidget(image_);
    imageRow->addWidget(browse);
    form->addRow(Buddied(QStringLiteral("Ima&ge:"), image_), imageRow);
    // Setting the line edit raises textChanged, and through it editorChanged stores the path of an
    // image stamp. A cancelled choice leaves the old path.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = askImageName();
        if (!path.isEmpty())
            image_->setText(path);
    });

    place_ = new QComboBox;
    place_->setObjectName(QStringLiteral("stampPlace"));
    // Only the pairing of caption and value matters here, as the value travels as item data; the
    // order is just that of the drop-down list.
    const struct {
        const char* caption;
        StampCorner place;
    } places[] = {{"Bottom left", StampCorner::BottomLeft}, {"Bottom right", StampCorner::BottomRight},
        {"Top left", StampCorner::TopLeft}, {"Top right", StampCorner::TopRight}, {"Centre", StampCorner::Center},
        {"Top centre", StampCorner::TopCenter}, {"Middle left", StampCorner::MiddleLeft},
        {"Middle right", StampCorner::MiddleRight}, {"Bottom centre", StampCorner::BottomCenter}};
    for (const auto& p : places)
        place_->addItem(QString::fromLatin1(p.caption), static_cast<int>(p.place));
    place_->setToolTip(QStringLiteral("The place the stamp is aligned to and turns about."));
    form->addRow(QStringLiteral("&Place:"), place_);
    offsetX_ = SpinBox("stampOffsetX", -100000, 100000, {}, QStringLiteral("Inward from the place."));
    offsetY_ = SpinBox(
        "stampOffsetY", -100000, 100000, {}, QStringLiteral("Inward from the place; in the middle row upward."));
    offsetsInPixels_ = new QCheckBox(QStringLiteral("pix&els"));
    offsetsInPixels_->setObjectName(QStringLiteral("stampOffsetsInPixels"));
    offsetsInPixels_->setToolTip(QStringLiteral("Offsets in pixels; otherwise in per cent of the picture."));
    auto* offsets = new QHBoxLayout;
    offsets->addWidget(offsetX_);
    offsets->addWidget(offsetY_);
    offsets->addWidget(offsetsInPixels_);
    form->addRow(Buddied(QStringLiteral("O&ffsets:"), offsetX_), offsets);

    size_ = SpinBox("stampSize", 1, 100000, {}, QStringLiteral("A text's height, an image's height or width."));
    sizeUnit_ = new QComboBox;
    sizeUnit_->setObjectName(QStringLiteral("stampSizeUnit"));
    sizeUnit_->setToolTip(QStringLiteral("What the size counts; the width only for an image."));
    sizeUnit_->addItem(QStringLiteral("points"), static_cast<int>(StampSizeUnit::Points));
    sizeUnit_->addItem(QStringLiteral("pixels"), static_cast<int>(StampSizeUnit::Pixels));
    sizeUnit_->addItem(QStringLiteral("% of the shorter side"), static_cast<int>(StampSizeUnit::PercentOfShorterSide));
    sizeUnit_->addItem(QStringLiteral("% of the width"), static_cast<int>(StampSizeUnit::PercentOfWidth));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(size_);
    sizeRow->addWidget(sizeUnit_);
    form->addRow(Buddied(QStringLiteral("&Size:"), size_), sizeRow);

    opacity_ = SpinBox("stampOpacity", 0, 100, QStringLiteral(" %"), QStringLiteral("Of the text or image itself."));
    boxOpacity_ = SpinBox("stampBoxOpacity", 0, 100, QStringLiteral(" %"), QStringLiteral("Of the text's box."));
    auto* opacityRow = new QHBoxLayout;
    opacityRow->addWidget(opacity_);
    opacityRow->addWidget(new QLabel(QStringLiteral("box:")));
    opacityRow->addWidget(boxOpacity_);
    form->addRow(Buddied(QStringLiteral("Opa&city:"), opacity_), opacityRow);

    rotation_ = SpinBox("stampRotation", -360, 360, QStringLiteral("°"),
        QStringLiteral("Counter-clockwise, about the stamp's point on its place."));
    tiled_ = new QCheckBox(QStringLiteral("Repe&at across the photo"));
    tiled_->setObjectName(QStringLiteral("stampTiled"));
    tiled_->setToolTip(QStringLiteral("Copies of the stamp over the whole photo, along its turn: a proof mark."));
    spacing_ = SpinBox("stampSpacing", 0, 1000, QStringLiteral(" %"),
        QStringLiteral("The gap between the copies, in per cent of the stamp's own size."));
    auto* turnRow = new QHBoxLayout;
    turnRow->addWidget(rotation_);
    turnRow->addWidget(tiled_);
    turnRow->addWidget(spacing_);
    form->addRow(Buddied(QStringLiteral("&Rotation:"), rotation_), turnRow);

    font_ = new QFontComboBox;
    font_->setObjectName(QStringLiteral("stampFont"));
    font_->setToolTip(QStringLiteral("The text's typeface."));
    textColor_ = new ColorComboBox;
    textColor_->setObjectName(QStringLiteral("stampTextColor"));
    textColor_->setToolTip(QStringLiteral("The text's colour."));
    boxColor_ = new ColorComboBox;
    boxColor_->setObjectName(QStringLiteral("stampBoxColor"));
    boxColor_->setToolTip(QStringLiteral("The colour of the box behind the text."));
    opaque_ = new QCheckBox(QStringLiteral("&Box"));
    opaque_->setObjectName(QStringLiteral("stampOpaque"));
    opaque_->setToolTip(QStringLiteral("A box behind the text's lines."));
    auto* colours = new QHBoxLayout;
    colours->addWidget(textColor_);
    colours->addWidget(opaque_);
    colours->addWidget(boxColor_);
    effect_ = new QComboBox;
    effect_->setObjectName(QStringLiteral("stampEffect"));
    effect_->setToolTip(QStringLiteral("An outline or a soft shadow around the letters."));
    effect_->addItem(QStringLiteral("Nothing"), static_cast<int>(TextEffect::None));
    effect_->addItem(QStringLiteral("Outline"), static_cast<int>(TextEffect::Outline));
    effect_->addItem(QStringLiteral("Shadow"), static_cast<int>(TextEffect::Shadow));
    effectColor_ = new ColorComboBox;
    effectColor_->setObjectName(QStringLiteral("stampEffectColor"));
    effectColor_->setToolTip(QStringLiteral("The colour of the outline or the shadow."));
    effectWidth_ = SpinBox("stampEffectWidth", 1, 50, QStringLiteral(" px"), QStringLiteral("In pixels of the photo."));
    auto* around = new QHBoxLayout;
    around->addWidget(effect_);
    around->addWidget(effectColor_);
    around->addWidget(effectWidth_);
    alignment_ = new QComboBox;
    alignment_->setObjectName(QStringLiteral("stampAlignment"));
    alignment_->setToolTip(QStringLiteral("How the lines align to each other."));
    alignment_->addItem(QStringLiteral("Left"), static_cast<int>(LineAlignment::Left));
    alignment_->addItem(QStringLiteral("Centre"), static_cast<int>(LineAlignment::Center));
    alignment_->addItem(QStringLiteral("Right"), static_cast<int>(LineAlignment::Right));
    auto* textForm = new QFormLayout(textOnly_);
    // The outer form already has margins; a second set would indent these rows.
    textForm->setContentsMargins(0, 0, 0, 0);
    textForm->addRow(QStringLiteral("T&ypeface:"), font_);
    textForm->addRow(Buddied(QStringLiteral("Co&lours:"), textColor_), colours);
    textForm->addRow(Buddied(QStringLiteral("Ar&ound:"), effect_), around);
    textForm->addRow(QStringLiteral("Li&nes:"), alignment_);
    form->addRow(textOnly_);

    // Connected last: adding the first item to a combo box already changes its index, and by now
    // every control that editorChanged reads has been created. A new control needs its connection
    // here as well as a line in showSelected and one in editorChanged.
    connect(text_, &QPlainTextEdit::textChanged, this, &StampsDialog::editorChanged);
    connect(image_, &QLineEdit::textChanged, this, &StampsDialog::editorChanged);
    for (QComboBox* box : {place_, sizeUnit_, effect_, alignment_})
        connect(box, &QComboBox::currentIndexChanged, this, &StampsDialog::editorChanged);
    connect(font_, &QFontComboBox::currentFontChanged, this, &StampsDialog::editorChanged);
    for (QSpinBox* box : {offsetX_, offsetY_, size_, opacity_, boxOpacity_, rotation_, spacing_, effectWidth_})
        connect(box, &QSpinBox::valueChanged, this, &StampsDialog::editorChanged);
    for (QCheckBox* box : {offsetsInPixels_, tiled_, opaque_})
        connect(box, &QCheckBox::toggled, this, &StampsDialog::editorChanged);
    for (ColorComboBox* box : {textColor_, boxColor_, effectColor_})
        connect(box, &ColorComboBox::colorValueChanged, this, &StampsDialog::editorChanged);
}

void StampsDialog::setFieldValues(const TextFieldValues& values)
{
    QString text = QStringLiteral("On the previewed photo:");
    for (const std::string_view field : kListedFields) {
        // Each field is expanded as if it were a whole text, so the example comes from the
        // expansion itself and not from a second table.
        const std::string value = ExpandTextFields(field, values);
        // The two-argument arg() fills both places in one pass, so a "%1" inside a value is not
        // taken for a place. The field's size is passed because a string_view need not end in a
        // null.
        text += QStringLiteral("  %1 %2").arg(QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())),
            value.empty() ? QStringLiteral("(none)") : QString::fromStdString(value));
    }
    fieldExamples_->setText(text);
}

void StampsDialog::setStamps(const std::vector<AddedStamp>& stamps)
{
    // Equal stamps leave the list and editor untouched, so a caller may hand back what it read
    // from stamps() without disturbing the selection or the text being typed.
    if (stamps == stamps_)
        return;
    stamps_ = stamps;
    // Keeps the selected row where it still exists. The last row equals the number of stamps, so
    // row 3 becomes row 2 when only two stamps are left.
    fillList(std::min(list_->currentRow(), static_cast<int>(stamps_.size())));
}

int StampsDialog::selectedStamp() const
{
    // With two stamps, rows 1 and 2 give 0 and 1, while row 0 and Qt's -1 for no current row both
    // give -1.
    const int row = list_->currentRow();
    return row >= 1 && row <= static_cast<int>(stamps_.size()) ? row - 1 : -1;
}

// Rebuilds the list from stamps_ and selects a row, counted with the window's text as row 0. It
// raises no stampsChanged; callers that changed the stamps do so themselves.
void StampsDialog::fillList(int select)
{
    // Clearing and refilling would otherwise raise currentRowChanged and run showSelected on a
    // half-filled list. As the signal is blocked, showSelected is called by hand below.
    const QSignalBlocker blocker(list_);
    list_->clear();
    list_->addItem(QStringLiteral("The window's text"));
    for (const AddedStamp& stamp : stamps_)
        list_->addItem(Caption(stamp));
    // A select of -1, from a list without a current row, falls back to row 0, which exists by now.
    list_->setCurrentRow(std::max(select, 0));
    showSelected();
}

void StampsDialog::showSelected()
{
    const int at = selectedStamp();
    duplicate_->setEnabled(at >= 0);
    remove_->setEnabled(at >= 0);
    up_->setEnabled(at > 0);
    // The last stamp cannot go lower: with three stamps, at = 2 gives 3 < 3, which is false.
    down_->setEnabled(at >= 0 && at + 1 < static_cast<int>(stamps_.size()));
    pages_->setCurrentIndex(at >= 0 ? 1 : 0);
    if (at < 0)
        return;
    const AddedStamp& s = stamps_[static_cast<size_t>(at)];
    // Each setter below may raise a change signal. Without the flag, the first one would make
    // editorChanged write the previous stamp's remaining values into s before they are read from
    // it here.
    showing_ = true;
    const bool isText = s.kind == AddedStampKind::Text;
    text_->setEnabled(isText);
    textOnly_->setEnabled(isText);
    image_->setEnabled(!isText);
    // setPlainText moves the cursor to the start and drops the undo history, so it is skipped when
    // the text is the same.
    if (text_->toPlainText().toStdString() != s.text)
        text_->setPlainText(QString::fromStdString(s.text));
    image_->setText(QString::fromStdString(s.imagePath));
    SelectData(place_, s.place);
    offsetX_->setValue(s.offsetX);
    offsetY_->setValue(s.offsetY);
    offsetsInPixels_->setChecked(s.offsetsInPixels);
    size_->setValue(s.size);
    SelectData(sizeUnit_, s.sizeUnit);
    opacity_->setValue(s.opacity);
    boxOpacity_->setValue(s.boxOpacity);
    rotation_->setValue(s.rotation);
    tiled_->setChecked(s.tiled);
    spacing_->setValue(s.spacing);
    spacing_->setEnabled(s.tiled);
    font_->setCurrentFont(QFont(QString::fromStdString(s.fontName)));
    textColor_->setColorValue(s.textColor);
    boxColor_->setColorValue(s.boxColor);
    opaque_->setChecked(s.opaque);
    SelectData(effect_, s.effect);
    effectColor_->setColorValue(s.effectColor);
    effectWidth_->setValue(s.effectWidth);
    SelectData(alignment_, s.alignment);
    showing_ = false;
}

// Reads the controls back as a whole, whichever of them changed, so one slot serves them all.
void StampsDialog::editorChanged()
{
    const int at = selectedStamp();
    // Nothing is stored while showSelected fills the controls, nor when the window's text is
    // selected, as that has no entry in stamps_.
    if (showing_ || at < 0)
        return;
    AddedStamp& s = stamps_[static_cast<size_t>(at)];
    // Kept for the comparison below, which holds back stampsChanged when a control's signal
    // altered nothing in the stamp.
    const AddedStamp before = s;
    // A stamp takes only the content of its own kind; the other field keeps what it had.
    if (s.kind == AddedStampKind::Text)
        s.text = text_->toPlainText().toStdString();
    else
        s.imagePath = image_->text().toStdString();
    s.place = SelectedData<StampCorner>(place_);
    s.offsetX = offsetX_->value();
    s.offsetY = offsetY_->value();
    s.offsetsInPixels = offsetsInPixels_->isChecked();
    s.size = size_->value();
    s.sizeUnit = SelectedData<StampSizeUnit>(sizeUnit_);
    s.opacity = opacity_->value();
    s.boxOpacity = boxOpacity_->value();
    s.rotation = rotation_->value();
    s.tiled = tiled_->isChecked();
    s.spacing = spacing_->value();
    // Follows the tick at once, since showSelected does not run after an edit.
    spacing_->setEnabled(s.tiled);
    // The font box may show another family than the stored name, so an image's unused name is left
    // alone and does not count as a change.
    if (s.kind == AddedStampKind::Text)
        s.fontName = font_->currentFont().family().toStdString();
    s.textColor = textColor_->colorValue();
    s.boxColor = boxColor_->colorValue();
    s.opaque = opaque_->isChecked();
    s.effect = SelectedData<TextEffect>(effect_);
    s.effectColor = effectColor_->colorValue();
    s.effectWidth = effectWidth_->value();
    s.alignment = SelectedData<LineAlignment>(alignment_);
    if (s == before)
        return;
    list_->item(at + 1)->setText(Caption(s));
    // Comes last because a receiver may call setStamps, which can replace the vector and leave s
    // dangling.
    emit stampsChanged();
}

// Inserts after the selected stamp, or at the end when the window's text or nothing is selected,
// then selects the new one. With three stamps and the first selected, it lands at index 1, on row
// 2.
void StampsDialog::addStamp(AddedStamp stamp)
{
    const int at = selectedStamp();
    const auto where = at >= 0 ? stamps_.begin() + at + 1 : stamps_.end();
    // Worked out before the insertion, which invalidates the iterator.
    const int row = static_cast<int>(where - stamps_.begin()) + 1;
    stamps_.insert(where, std::move(stamp));
    fillList(row);
    emit stampsChanged();
}

// Swaps the selected stamp with its neighbour, by being -1 for up and 1 for down; the selection
// goes with it.
void StampsDialog::moveSelected(int by)
{
    const int at = selectedStamp();
    const int to = at + by;
    // Testing to alone is not enough: with no stamp selected, at is -1, and moving down would give
    // 0, which looks valid.
    if (at < 0 || to < 0 || to >= static_cast<int>(stamps_.size()))
        return;
    std::swap(stamps_[static_cast<size_t>(at)], stamps_[static_cast<size_t>(to)]);
    fillList(to + 1);
    emit stampsChanged();
}

// Serves both adding an image and choosing another file in the editor; both take an empty result
// as cancelled.
QString StampsDialog::askImageName()
{
    if (imageNameInterceptor)
        return imageNameInterceptor();
    // The patterns are given in both cases because matching may depend on case.
    return QFileDialog::getOpenFileName(this, QStringLiteral("Add image"), QString(),
        QStringLiteral("Pictures (*.png *.svg *.PNG *.SVG);;All files (*)"));
}

} // namespace vellumark
