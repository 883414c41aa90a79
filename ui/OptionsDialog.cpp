#include "ui/OptionsDialog.h"

#include "settings/StampChoices.h"
#include "ui/CreditsBox.h"
#include "ui/OutputChoicesBox.h"
#include "ui/PhotoFormatsBox.h"
#include "ui/ResizeChoicesBox.h"
#include "ui/StampsDialog.h"
#include "ui/SubfolderChoiceBox.h"
#include "ui/controls/ColorComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace vellumark {

std::function<QString(bool saving)> OptionsDialog::fileNameInterceptor;

namespace {

QCheckBox* AddCheckBox(QLayout* layout, const char* name, const QString& caption, const QString& tip)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    layout->addWidget(box);
    return box;
}

// A picture's outline with a bar at one of the nine places of its 3 x 3 grid,
// where the text goes.
QIcon GridPlaceIcon(int column, int row, int side, qreal ratio)
{
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QGuiApplication::palette().color(QPalette::Text);
    // A landscape picture, centred in the square.
    const QRectF picture(0.5, side * 0.125 + 0.5, side - 1.0, side * 0.75 - 1.0);
    painter.setPen(QPen(ink, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(picture);
    const QRectF inside = picture.adjusted(2, 2, -2, -2);
    const QSizeF bar(inside.width() * 0.42, inside.height() * 0.22);
    const qreal x = inside.left() + (inside.width() - bar.width()) * column / 2.0;
    const qreal y = inside.top() + (inside.height() - bar.height()) * row / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRect(QRectF(QPointF(x, y), bar));
    return QIcon(pixmap);
}

template <class Enum> void SelectData(QComboBox* box, Enum value)
{
    box->setCurrentIndex(box->findData(static_cast<int>(value)));
}

template <class Enum> Enum SelectedData(const QComboBox* box) { return static_cast<Enum>(box->currentData().toInt()); }

} // namespace

OptionsDialog::OptionsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    // Two pages, so that the dialog fits a small or dense screen whole.
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(pages);
    const auto addPage = [&](const QString& title) {
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pages->addTab(page, title);
        return pageLayout;
    };
    const auto addSection = [&](QVBoxLayout* page, const QString& title) {
        auto* section = new QGroupBox(title);
        page->addWidget(section);
        return section;
    };
    QVBoxLayout* photoAndText = addPage(QStringLiteral("Photo and text"));
    QVBoxLayout* files = addPage(QStringLiteral("Files"));
    buildPhotoSection(addSection(photoAndText, QStringLiteral("Photo information")));
    buildTextSection(addSection(photoAndText, QStringLiteral("Text")));
    buildFilesSection(addSection(files, QStringLiteral("Files")));
    for (QVBoxLayout* page : {photoAndText, files})
        page->addStretch(1);
    pages->setTabToolTip(0, QStringLiteral("The photo's information and how the text reads"));
    pages->setTabToolTip(1, QStringLiteral("Which files are stamped, how, where they go and under what name"));
    // Two tabs always fit; the bar's scroll buttons, which it always has, say so too.
    pages->setUsesScrollButtons(false);
    for (QToolButton* scroll : pages->tabBar()->findChildren<QToolButton*>())
        scroll->setToolTip(QStringLiteral("Shows the tabs out of sight"));
    layout->addWidget(buildButtons());

    // The sections' own check boxes; a box of choices reports its own changes.
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        if (qobject_cast<QGroupBox*>(box->parentWidget()))
            connect(box, &QCheckBox::toggled, this, &OptionsDialog::choiceChanged);
    }
    connect(subfolders_, &SubfolderChoiceBox::changed, this, &OptionsDialog::choiceChanged);
    for (QComboBox* box : {corner_, effect_, reencode_})
        connect(box, &QComboBox::currentIndexChanged, this, &OptionsDialog::choiceChanged);
    connect(effectColor_, &ColorComboBox::colorValueChanged, this, &OptionsDialog::choiceChanged);
    for (QSpinBox* box : {effectWidth_, boxOpacity_})
        connect(box, &QSpinBox::valueChanged, this, &OptionsDialog::choiceChanged);

    setChoices({});
    keepInformation_->setFocus();
}

void OptionsDialog::buildPhotoSection(QWidget* section)
{
    auto* layout = new QVBoxLayout(section);
    keepInformation_ = AddCheckBox(layout, "keepInformation", QStringLiteral("&Keep the photo's information"),
        QStringLiteral("Copies the photo's EXIF, IPTC and XMP data into the stamped file. Its orientation is "
                       "set to upright, as the stamped picture is, and the preview pictures inside are left out, "
                       "as they would show the photo without the stamp. The camera maker's own notes go too "
                       "where their preview cannot be taken out, or where the picture was turned upright."));
    // Indented under the choice it refines.
    auto* indented = new QHBoxLayout;
    indented->addSpacing(style()->pixelMetric(QStyle::PM_IndicatorWidth) * 2);
    layout->addLayout(indented);
    dropLocation_ = AddCheckBox(indented, "dropLocation", QStringLiteral("without the lo&cation"),
        QStringLiteral("Leaves out of the copied information where the photo was taken: the GPS position, "
                       "the place names (city, sub-location, province or state, country and its code) and the "
                       "camera maker's own notes, which may hold either."));
    keepModificationTime_ =
        AddCheckBox(layout, "keepModificationTime", QStringLiteral("Keep the file's &modification time"),
            QStringLiteral("The stamped file takes the original file's modification time, so that it sorts "
                           "by date beside it."));
    auto* profileNote = new QLabel(QStringLiteral("The photo's colour profile is always kept."));
    profileNote->setToolTip(QStringLiteral("Colours look the same in the stamped file as in the original, "
                                           "in every colour-managed viewer; grayscale output has none."));
    // Beside the note, so that the dialog keeps its height.
    creditsDialog_ = new CreditsDialog(this);
    credits_ = creditsDialog_->box();
    auto* creditsButton = new QPushButton(QStringLiteral("Art&ist and copyright…"));
    creditsButton->setObjectName(QStringLiteral("creditsButton"));
    creditsButton->setAutoDefault(false);
    creditsButton->setToolTip(QStringLiteral("Who made the photo and who holds its rights, written into the "
                                             "information of every stamped file, kept or not."));
    creditsNote_ = new QLabel;
    creditsNote_->setObjectName(QStringLiteral("creditsNote"));
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(profileNote, 1);
    noteRow->addWidget(creditsButton);
    noteRow->addWidget(creditsNote_);
    layout->addLayout(noteRow);
    connect(credits_, &CreditsBox::changed, this, &OptionsDialog::choiceChanged);
    connect(creditsButton, &QPushButton::clicked, this, [this] {
        creditsDialog_->show();
        creditsDialog_->raise();
        creditsDialog_->activateWindow();
    });
}

void OptionsDialog::buildTextSection(QWidget* section)
{
    auto* layout = new QFormLayout(section);
    auto* checks = new QVBoxLayout;
    relativeSize_ = AddCheckBox(checks, "relativeSize", QStringLiteral("Size &relative to the picture"),
        QStringLiteral("The size box gives the text's height in per cent of the picture's shorter side, so "
                       "that one size fits portrait and landscape, small and large photos alike."));
    layout->addRow(checks);

    corner_ = new QComboBox;
    corner_->setObjectName(QStringLiteral("corner"));
    // The five places offered first keep their places in the list; the
    // middles of the edges follow. Each shows its place on a small grid.
    const struct {
        const char* caption;
        StampCorner place;
        int column, row;
    } places[] = {
        {"Bottom left", StampCorner::BottomLeft, 0, 2},
        {"Bottom right", StampCorner::BottomRight, 2, 2},
        {"Top left", StampCorner::TopLeft, 0, 0},
        {"Top right", StampCorner::TopRight, 2, 0},
        {"Centre", StampCorner::Center, 1, 1},
        {"Top centre", StampCorner::TopCenter, 1, 0},
        {"Middle left", StampCorner::MiddleLeft, 0, 1},
        {"Middle right", StampCorner::MiddleRight, 2, 1},
        {"Bottom centre", StampCorner::BottomCenter, 1, 2},
    };
    const int iconSide = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    corner_->setIconSize(QSize(iconSide, iconSide));
    for (const auto& place : places)
        corner_->addItem(GridPlaceIcon(place.column, place.row, iconSide, devicePixelRatio()),
            QString::fromLatin1(place.caption), static_cast<int>(place.place));
    corner_->setMaxVisibleItems(static_cast<int>(std::size(places)));
    corner_->setToolTip(QStringLiteral("Where the X and Y offsets are measured from, inward: a corner, the "
                                       "middle of an edge or the centre. The text is aligned to that place, "
                                       "so a caption of any length stays in it."));
    layout->addRow(QStringLiteral("Offsets &from:"), corner_);

    auto* fields = new QVBoxLayout;
    textFields_ = AddCheckBox(fields, "textFields", QStringLiteral("Fields in the &text"),
        QStringLiteral("Replaces the fields below in the stamp text by each photo's own values. Off, braces "
                       "are drawn as typed."));
    auto* fieldList = new QLabel(
        QStringLiteral("{name} {date} {time} {camera} {n} {exposure} {aperture} {iso} {focal} {lens} {artist} "
                       "{copyright} {width} {height} {date:%d.%m.%Y} {n:1:3}, {{ a brace."));
    fieldList->setWordWrap(true);
    fieldList->setToolTip(textFields_->toolTip() +
        QStringLiteral("\n{name} the file's name, {date} and {time} when the photo was taken (else the file's "
                       "time), {camera} the camera, {n} the photo's number in the run, {n:START:WIDTH} that "
                       "number counted from START with leading zeros ({n:1:3} is 001), {exposure} (1/125 s), "
                       "{aperture} (f/2.8), {iso}, {focal} (35 mm), {lens}, {artist} and {copyright} from the "
                       "photo's EXIF data, {width} and {height} in pixels, {date:FORMAT} and {time:FORMAT} with "
                       "strftime's conversions (%Y %m %d %H %M %S %b %B %a %A ...). A field the photo lacks is "
                       "empty; an unknown field stays as typed."));
    fields->addWidget(fieldList);
    layout->addRow(fields);

    auto* around = new QHBoxLayout;
    effect_ = new QComboBox;
    effect_->setObjectName(QStringLiteral("effect"));
    effect_->addItem(QStringLiteral("Nothing"), static_cast<int>(TextEffect::None));
    effect_->addItem(QStringLiteral("Outline"), static_cast<int>(TextEffect::Outline));
    effect_->addItem(QStringLiteral("Shadow"), static_cast<int>(TextEffect::Shadow));
    effect_->setToolTip(QStringLiteral("An outline or a soft shadow around the letters, so that the text "
                                       "reads on light and dark parts of any photo."));
    effectColor_ = new ColorComboBox;
    effectColor_->setObjectName(QStringLiteral("effectColor"));
    effectColor_->setToolTip(QStringLiteral("The colour of the outline or the shadow."));
    effectWidth_ = new QSpinBox;
    effectWidth_->setObjectName(QStringLiteral("effectWidth"));
    effectWidth_->setRange(kEffectWidthChoice.range.low, kEffectWidthChoice.range.high);
    effectWidth_->setSuffix(QStringLiteral(" px"));
    effectWidth_->setToolTip(QStringLiteral("How wide the outline or the shadow is, in pixels of the photo."));
    around->addWidget(effect_);
    around->addWidget(effectColor_);
    around->addWidget(effectWidth_);
    auto* aroundLabel = new QLabel(QStringLiteral("&Around the text:"));
    aroundLabel->setBuddy(effect_);
    layout->addRow(aroundLabel, around);

    boxOpacity_ = new QSpinBox;
    boxOpacity_->setObjectName(QStringLiteral("boxOpacity"));
    boxOpacity_->setRange(kBoxOpacityChoice.range.low, kBoxOpacityChoice.range.high);
    boxOpacity_->setSuffix(QStringLiteral(" %"));
    boxOpacity_->setToolTip(QStringLiteral("How much the box behind the text (\"Background\") covers the "
                                           "photo: 100 % hides it, less lets it show through."));

    stampsDialog_ = new StampsDialog(this);
    stampsButton_ = new QPushButton(QStringLiteral("Texts and lo&gos…"));
    stampsButton_->setObjectName(QStringLiteral("stamps"));
    stampsButton_->setAutoDefault(false);
    stampsButton_->setToolTip(QStringLiteral("More texts and images on each photo after the window's text: a "
                                             "logo, a copyright line, a repeated proof mark."));
    stampCount_ = new QLabel;
    stampCount_->setObjectName(QStringLiteral("stampCount"));
    // Beside the box's opacity, so that the dialog keeps its height.
    auto* opacityRow = new QHBoxLayout;
    opacityRow->addWidget(boxOpacity_);
    opacityRow->addSpacing(fontMetrics().averageCharWidth() * 2);
    opacityRow->addWidget(new QLabel(QStringLiteral("More stamps:")));
    opacityRow->addWidget(stampsButton_);
    opacityRow->addWidget(stampCount_, 1);
    auto* opacityLabel = new QLabel(QStringLiteral("Box o&pacity:"));
    opacityLabel->setBuddy(boxOpacity_);
    layout->addRow(opacityLabel, opacityRow);
    connect(stampsButton_, &QPushButton::clicked, this, [this] {
        stampsDialog_->setFieldValues(fieldValues ? fieldValues() : TextFieldValues {});
        stampsDialog_->show();
        stampsDialog_->raise();
        stampsDialog_->activateWindow();
    });
    connect(stampsDialog_, &StampsDialog::stampsChanged, this, &OptionsDialog::choiceChanged);
}

void OptionsDialog::buildFilesSection(QWidget* section)
{
    auto* layout = new QVBoxLayout(section);
    // Side by side, so that the dialog keeps its height on small, dense screens.
    auto* scope = new QHBoxLayout;
    stampOnce_ = AddCheckBox(scope, "stampOnce", QStringLiteral("Stamp each photo &once"),
        QStringLiteral("\"All files\" passes over the files this program wrote (name_New.jpg), so that a "
                       "second run does not write name_New_New.jpg."));
    subfolders_ = new SubfolderChoiceBox;
    scope->addWidget(subfolders_);
    photoFormats_ = new PhotoFormatsBox;
    scope->addWidget(photoFormats_, 1);
    connect(photoFormats_, &PhotoFormatsBox::changed, this, &OptionsDialog::choiceChanged);
    layout->addLayout(scope);

    // One row, so that the dialog keeps its height on small, dense screens.
    auto* row = new QHBoxLayout;
    reencode_ = new QComboBox;
    reencode_->setObjectName(QStringLiteral("reencode"));
    reencode_->addItem(QStringLiteral("Whole photo, chosen quality"), static_cast<int>(Reencode::All));
    reencode_->addItem(
        QStringLiteral("Whole photo, its own quality"), static_cast<int>(Reencode::AllAtOriginalQuality));
    reencode_->addItem(QStringLiteral("Only the blocks under the stamp"), static_cast<int>(Reencode::StampedBlocks));
    reencode_->setToolTip(
        QStringLiteral("Saving a JPEG again costs the whole photo a little quality. At its own quality, the "
                       "photo keeps its size and sharpness; with only the blocks under the stamp, every "
                       "part of the photo away from the stamp stays exactly as it was (a CMYK photo, or one "
                       "of arithmetic coding, is saved whole at the chosen quality)."));
    auto* reencodeLabel = new QLabel(QStringLiteral("&Encode anew:"));
    reencodeLabel->setBuddy(reencode_);
    qualityNote_ = new QLabel;
    qualityNote_->setObjectName(QStringLiteral("qualityNote"));
    row->addWidget(reencodeLabel);
    row->addWidget(reencode_);
    row->addWidget(qualityNote_, 1);
    layout->addLayout(row);

    resize_ = new ResizeChoicesBox;
    connect(resize_, &ResizeChoicesBox::changed, this, &OptionsDialog::choiceChanged);
    layout->addWidget(resize_);

    outputs_ = new OutputChoicesBox;
    outputs_->setObjectName(QStringLiteral("outputs"));
    layout->addWidget(outputs_);
    connect(outputs_, &OutputChoicesBox::changed, this, &OptionsDialog::choiceChanged);
}

QDialogButtonBox* OptionsDialog::buildButtons()
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::RestoreDefaults | QDialogButtonBox::Close, this);
    restoreDefaults_ = buttons->button(QDialogButtonBox::RestoreDefaults);
    restoreDefaults_->setText(QStringLiteral("Restore d&efaults"));
    restoreDefaults_->setToolTip(QStringLiteral("Sets every choice of this dialog back to its default."));
    save_ = buttons->addButton(QStringLiteral("&Save choices as…"), QDialogButtonBox::ActionRole);
    save_->setToolTip(QStringLiteral("Writes the stamp's choices in the window and in this dialog to a "
                                     "file, to load them again another time."));
    load_ = buttons->addButton(QStringLiteral("&Load choices…"), QDialogButtonBox::ActionRole);
    load_->setToolTip(QStringLiteral("Sets the choices a saved file holds, in the window and in this dialog."));
    buttons->button(QDialogButtonBox::Close)
        ->setToolTip(QStringLiteral("Closes the dialog; the choices "
                                    "stay as they are."));
    // No button takes Enter: a check box has it for toggling.
    for (QAbstractButton* button : buttons->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setAutoDefault(false);
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(restoreDefaults_, &QPushButton::clicked, this, &OptionsDialog::restoreDefaults);
    connect(save_, &QPushButton::clicked, this, [this] {
        const QString path = askFileName(true);
        if (!path.isEmpty())
            emit saveChoicesRequested(path);
    });
    connect(load_, &QPushButton::clicked, this, [this] {
        const QString path = askFileName(false);
        if (!path.isEmpty())
            emit loadChoicesRequested(path);
    });
    return buttons;
}

ExtraOptions OptionsDialog::choices() const
{
    ExtraOptions choices;
    choices.keepMetadata = keepInformation_->isChecked();
    choices.dropLocation = dropLocation_->isChecked();
    choices.keepModificationTime = keepModificationTime_->isChecked();
    choices.relativeSize = relativeSize_->isChecked();
    choices.corner = SelectedData<StampCorner>(corner_);
    choices.textFields = textFields_->isChecked();
    choices.effect = SelectedData<TextEffect>(effect_);
    choices.effectColor = effectColor_->colorValue();
    choices.effectWidth = effectWidth_->value();
    choices.boxOpacity = boxOpacity_->value();
    choices.stampOnce = stampOnce_->isChecked();
    subfolders_->choicesInto(choices);
    choices.reencode = SelectedData<Reencode>(reencode_);
    photoFormats_->takeChoices(choices);
    choices.stamps = stampsDialog_->stamps();
    outputs_->writeChoices(choices);
    credits_->readInto(choices);
    resize_->writeChoices(choices);
    return choices;
}

void OptionsDialog::setChoices(const ExtraOptions& choices)
{
    showing_ = true;
    keepInformation_->setChecked(choices.keepMetadata);
    dropLocation_->setChecked(choices.dropLocation);
    keepModificationTime_->setChecked(choices.keepModificationTime);
    relativeSize_->setChecked(choices.relativeSize);
    SelectData(corner_, choices.corner);
    textFields_->setChecked(choices.textFields);
    SelectData(effect_, choices.effect);
    effectColor_->setColorValue(choices.effectColor);
    effectWidth_->setValue(choices.effectWidth);
    boxOpacity_->setValue(choices.boxOpacity);
    stampOnce_->setChecked(choices.stampOnce);
    subfolders_->showChoices(choices);
    SelectData(reencode_, choices.reencode);
    photoFormats_->setChoices(choices);
    stampsDialog_->setStamps(choices.stamps);
    outputs_->setChoices(choices);
    credits_->showChoices(choices);
    resize_->setChoices(choices);
    showing_ = false;
    followChoices();
}

void OptionsDialog::setVisible(bool visible)
{
    if (visible && !isVisible())
        fitToScreen();
    QDialog::setVisible(visible);
}

void OptionsDialog::fitToScreen()
{
    // A window is first made no larger than two thirds of the screen, and a
    // wrapped text asks for no more than one line of height: on a small or
    // dense screen the help text would be cut. The size is fixed instead at
    // the width the texts want and the height the wrapped text takes there,
    // wider where that leaves too little height, which wraps fewer lines.
    QLayout* content = layout();
    content->activate();
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect available = shownOn->availableGeometry();
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int room = available.height() - titleBar;
    int width = content->totalSizeHint().width();
    int height = content->totalHeightForWidth(width);
    const int step = fontMetrics().averageCharWidth() * 4;
    while (height > room && width + step <= available.width()) {
        width += step;
        height = content->totalHeightForWidth(width);
    }
    setFixedSize(width, height);
}

void OptionsDialog::setLoadEnabled(bool enabled) { load_->setEnabled(enabled); }

void OptionsDialog::choiceChanged()
{
    if (showing_)
        return;
    followChoices();
    emit choicesChanged();
}

// A choice that refines another is offered only while that one is on.
void OptionsDialog::followChoices()
{
    dropLocation_->setEnabled(keepInformation_->isChecked());
    const bool effect = SelectedData<TextEffect>(effect_) != TextEffect::None;
    effectColor_->setEnabled(effect);
    effectWidth_->setEnabled(effect);
    const Reencode reencode = SelectedData<Reencode>(reencode_);
    qualityNote_->setText(reencode == Reencode::All ? QString() : QStringLiteral("The quality box is not used."));
    ExtraOptions credits;
    credits_->readInto(credits);
    creditsNote_->setText(
        credits.artist.empty() && credits.copyright.empty() ? QStringLiteral("none") : QStringLiteral("set"));
    const size_t added = stampsDialog_->stamps().size();
    stampCount_->setText(added == 0 ? QStringLiteral("none added")
            : added == 1            ? QStringLiteral("1 added")
                                    : QStringLiteral("%1 added").arg(added));
}

void OptionsDialog::restoreDefaults()
{
    if (choices() == ExtraOptions {})
        return;
    setChoices({});
    emit choicesChanged();
}

QString OptionsDialog::askFileName(bool saving)
{
    if (fileNameInterceptor)
        return fileNameInterceptor(saving);
    QFileDialog dialog(this, saving ? QStringLiteral("Save choices as") : QStringLiteral("Load choices"),
        lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_, QStringLiteral("Choices (*.ini);;All files (*)"));
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString path = dialog.selectedFiles().constFirst();
    lastFolder_ = QFileInfo(path).absolutePath();
    return path;
}

} // namespace vellumark
