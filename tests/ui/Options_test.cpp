// The Options dialog and its choices: their keys in [Options] (read, clamped,
// written only off the default), the dialog's three ways in, the window
// following its choices, the settings file of a user who leaves them alone,
// and the files of choices saved and loaded.

#include "settings/ExtraChoices.h"
#include "settings/FormStorage.h"
#include "settings/ProfileFile.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/WindowTestMain.h"
#include "ui/CreditsBox.h"
#include "ui/ErrorBox.h"
#include "ui/OptionsDialog.h"
#include "ui/OutputChoicesBox.h"
#include "ui/StampsDialog.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

using vellumark::ExtraOptions;
using vellumark::Reencode;
using vellumark::StampCorner;
using vellumark::TextEffect;
using vellumark::test::TempDir;

namespace {

// Every choice off its default, so that a round trip shows each one.
ExtraOptions AllChanged()
{
    ExtraOptions o;
    o.keepMetadata = true;
    o.dropLocation = true;
    o.keepModificationTime = true;
    o.relativeSize = true;
    o.corner = StampCorner::TopRight;
    o.textFields = true;
    o.effect = TextEffect::Shadow;
    o.effectColor = 255;
    o.effectWidth = 7;
    o.boxOpacity = 40;
    o.stampOnce = true;
    o.includeSubfolders = true;
    o.reencode = Reencode::StampedBlocks;
    o.saveInto = "/photos/stamped été";
    o.namePattern = "{date} {name}";
    o.whenFileExists = vellumark::WhenFileExists::AddNumber;
    o.artist = "Ann Smith";
    o.copyright = "\xC2\xA9 {date:%Y} Ann Smith";
    o.replaceCredits = true;
    o.resizeMode = vellumark::ResizeMode::Megapixels;
    o.resizeLimit = 8;
    return o;
}

QString OptionsLines(const std::string& bytes)
{
    return QString::fromStdString(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("|"));
}

QString IniPath() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini"); }

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Error boxes recorded instead of shown.
struct ErrorTexts : QStringList {
    ErrorTexts()
    {
        vellumark::errorBoxInterceptor = [this](const QString&, const QString& text) { append(text); };
    }
    ~ErrorTexts() { vellumark::errorBoxInterceptor = nullptr; }
};

std::unique_ptr<TForm1> ShowForm()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("the window was not exposed");
    return form;
}

vellumark::OptionsDialog& OpenDialog(TForm1& form)
{
    form.OpenOptions();
    return *form.OpenedOptionsDialog();
}

template <class Control> Control* In(vellumark::OptionsDialog& dialog, const char* name)
{
    auto* control = dialog.findChild<Control*>(QLatin1String(name));
    if (!control)
        qFatal("no control %s in the dialog", name);
    return control;
}

} // namespace

class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readChoices_data();
    void readChoices();
    void writeChoices_data();
    void writeChoices();
    void everyChoiceRoundTrips();

    void opensFromThreePlaces_data();
    void opensFromThreePlaces();
    void dialogChoicesReachTheEngine();
    void subfoldersChoiceRelistsTheWindowsList();
    void restoreDefaultsButton();
    void stampLayerFollowsTheCorner();
    void allPhotosListsAndPreviewsOtherFormats();
    void stampLayerInEachPlaceOfTheGrid_data();
    void stampLayerInEachPlaceOfTheGrid();
    void relativeSizeKeepsTheTextsHeight();
    void previewFollowsTheResizeChoice();
    void keepProportionsRememberedApart();
    void stampsAddedEditedAndRemembered();
    void creditsTypedAndRemembered();

    void untouchedOptionsLeaveTheFirstCloseFile();
    void choicesRememberedInOptionsSection();
    void outputChoicesReachTheEngineAndAreRemembered();
    void hostileStoredValuesClampOrFallBack();

    void choicesFileRoundTrip();
    void choicesFileThroughTheButtons();
    void savingWhereNoFileCanBeWritten();
    void loadingIgnoresUnknownKeys();
    void choicesFilesLeaveTheFolderAlone();
    void loadingReadsNoFurtherThanTheCap();
    void notAChoicesFile_data();
    void notAChoicesFile();
    void loadOfferedOnlyOutsideARun();

private:
    std::unique_ptr<vellumark::test::CurrentDirGuard> dirGuard_;
    std::unique_ptr<QTemporaryDir> config_;
};

// Each test starts without a settings file, as at a first start.
void OptionsTest::init()
{
    dirGuard_ = std::make_unique<vellumark::test::CurrentDirGuard>();
    config_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
}

void OptionsTest::cleanup()
{
    vellumark::OptionsDialog::fileNameInterceptor = nullptr;
    vellumark::StampsDialog::imageNameInterceptor = nullptr;
    config_.reset();
    dirGuard_.reset();
}

// What a section reads as, shown by writing it back into an empty file:
// only the choices off their defaults appear, in their written form.
void OptionsTest::readChoices_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("written");
    const QString none;
    QTest::newRow("no section") << QByteArray("[TForm1]\r\nCorner=TopRight\r\n") << none;
    QTest::newRow("flag") << QByteArray("[Options]\r\nKeepInformation=True\r\n") << "[Options]|KeepInformation=True|";
    QTest::newRow("names and words in any case")
        << QByteArray("[options]\r\nstamponce=TRUE\r\ncorner=center\r\n") << "[Options]|Corner=Center|StampOnce=True|";
    QTest::newRow("flag that is no flag") << QByteArray("[Options]\r\nKeepInformation=1\r\n") << none;
    QTest::newRow("unknown corner") << QByteArray("[Options]\r\nCorner=Middle\r\n") << none;
    QTest::newRow("the middle of an edge")
        << QByteArray("[Options]\r\nCorner=middleright\r\n") << "[Options]|Corner=MiddleRight|";
    QTest::newRow("top centre") << QByteArray("[Options]\r\nCorner=TopCenter\r\n") << "[Options]|Corner=TopCenter|";
    QTest::newRow("bottom centre") << QByteArray("[Options]\r\nCorner=BottomCenter\r\n")
                                   << "[Options]|Corner=BottomCenter|";
    QTest::newRow("middle left") << QByteArray("[Options]\r\nCorner=MiddleLeft\r\n") << "[Options]|Corner=MiddleLeft|";
    QTest::newRow("effect") << QByteArray("[Options]\r\nEffect=outline\r\n") << "[Options]|Effect=Outline|";
    QTest::newRow("outputs") << QByteArray("[Options]\r\nwhenfileexists=keepall\r\nSaveInto=stamped\r\n"
                                           "NamePattern={name} {n}\r\n")
                             << "[Options]|SaveInto=stamped|NamePattern={name} {n}|WhenFileExists=KeepAll|";
    QTest::newRow("unknown policy") << QByteArray("[Options]\r\nWhenFileExists=Overwrite\r\n") << none;
    QTest::newRow("width below") << QByteArray("[Options]\r\nEffectWidth=0\r\n") << "[Options]|EffectWidth=1|";
    QTest::newRow("width above") << QByteArray("[Options]\r\nEffectWidth=9999\r\n") << "[Options]|EffectWidth=50|";
    QTest::newRow("width in hexadecimal")
        << QByteArray("[Options]\r\nEffectWidth=$A\r\n") << "[Options]|EffectWidth=10|";
    QTest::newRow("opacity below") << QByteArray("[Options]\r\nBoxOpacity=-5\r\n") << "[Options]|BoxOpacity=0|";
    QTest::newRow("opacity above: the default") << QByteArray("[Options]\r\nBoxOpacity=250\r\n") << none;
    QTest::newRow("opacity no number") << QByteArray("[Options]\r\nBoxOpacity=half\r\n") << none;
    QTest::newRow("colour") << QByteArray("[Options]\r\nEffectColor=16777215\r\n") << "[Options]|EffectColor=16777215|";
    QTest::newRow("colour name") << QByteArray("[Options]\r\nEffectColor=clRed\r\n") << none;
    QTest::newRow("quoted, blanks around")
        << QByteArray("[Options]\r\nBoxOpacity=\" 30 \"\r\n") << "[Options]|BoxOpacity=30|";
    QTest::newRow("unknown key") << QByteArray("[Options]\r\nSparkle=True\r\n") << none;
    QTest::newRow("re-encoding") << QByteArray("[Options]\r\nreencode=stampedblocks\r\n")
                                 << "[Options]|Reencode=StampedBlocks|";
    QTest::newRow("re-encoding at the photo's quality")
        << QByteArray("[Options]\r\nReencode=AllAtOriginalQuality\r\n") << "[Options]|Reencode=AllAtOriginalQuality|";
    QTest::newRow("unknown re-encoding") << QByteArray("[Options]\r\nReencode=Some\r\n") << none;
    QTest::newRow("resize") << QByteArray("[Options]\r\nResize=longedge\r\nResizeLimit=1600\r\n")
                            << "[Options]|Resize=LongEdge|ResizeLimit=1600|";
    QTest::newRow("resize limit above") << QByteArray("[Options]\r\nResizeLimit=100000\r\n")
                                        << "[Options]|ResizeLimit=65535|";
    QTest::newRow("unknown resize") << QByteArray("[Options]\r\nResize=Half\r\n") << none;
}

void OptionsTest::readChoices()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, written);
    const ExtraOptions read =
        vellumark::ReadExtraChoices(vellumark::ProfileSection::Parse(file.toStdString(), vellumark::kOptionsSection));
    vellumark::ProfileText text;
    vellumark::WriteExtraChoices(text, read);
    QCOMPARE(OptionsLines(text.Bytes()), written);
}

void OptionsTest::writeChoices_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("choices"); // as an [Options] section
    QTest::addColumn<QString>("after");
    QTest::newRow("defaults into nothing") << QByteArray() << QByteArray() << QString();
    QTest::newRow("defaults beside the window's keys")
        << QByteArray("[TForm1]\r\nFormVersion=0\r\n") << QByteArray() << "[TForm1]|FormVersion=0|";
    QTest::newRow("a change after the window's keys")
        << QByteArray("[TForm1]\r\nFormVersion=0\r\n") << QByteArray("[Options]\r\nCorner=TopLeft\r\n")
        << "[TForm1]|FormVersion=0|[Options]|Corner=TopLeft|";
    // Back at the default, a key already written is written again, so the
    // old value does not come back at the next start.
    QTest::newRow("back to the default") << QByteArray("[Options]\r\nCorner=TopLeft\r\nStampOnce=True\r\n")
                                         << QByteArray("[Options]\r\nStampOnce=True\r\n")
                                         << "[Options]|Corner=BottomLeft|StampOnce=True|";
    QTest::newRow("foreign keys stay") << QByteArray("[Options]\r\nMine=1\r\n")
                                       << QByteArray("[Options]\r\nBoxOpacity=50\r\n")
                                       << "[Options]|Mine=1|BoxOpacity=50|";
}

void OptionsTest::writeChoices()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, choices);
    QFETCH(QString, after);
    vellumark::ProfileText text(before.toStdString());
    vellumark::WriteExtraChoices(
        text, vellumark::ReadExtraChoices(vellumark::ProfileSection::Parse(choices.toStdString(), "Options")));
    QCOMPARE(OptionsLines(text.Bytes()), after);
}

void OptionsTest::everyChoiceRoundTrips()
{
    vellumark::ProfileText text;
    vellumark::WriteExtraChoices(text, AllChanged());
    QCOMPARE(vellumark::ReadExtraChoices(vellumark::ProfileSection::Parse(text.Bytes(), "Options")), AllChanged());
    // The dialog shows and gives back every choice as well.
    vellumark::OptionsDialog dialog;
    dialog.setChoices(AllChanged());
    QCOMPARE(dialog.choices(), AllChanged());
}

void OptionsTest::opensFromThreePlaces_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("Ctrl+comma") << "shortcut";
    QTest::newRow("status bar button") << "button";
    QTest::newRow("preview's menu") << "menu";
}

void OptionsTest::opensFromThreePlaces()
{
    QFETCH(QString, place);
    ErrorTexts errors;
    auto form = ShowForm();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY(!form->OpenedOptionsDialog());
    if (place == "shortcut") {
        QTest::keyClick(form->Edit1, Qt::Key_Comma, Qt::ControlModifier);
    } else if (place == "button") {
        auto* button = form->StatusBar1->findChild<QToolButton*>(QStringLiteral("OptionsButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Options…"));
        // At the right end of the status bar.
        QVERIFY(button->geometry().right() > form->StatusBar1->width() * 3 / 4);
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        bool chosen = false;
        QTimer::singleShot(0, form.get(), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            const QList<QAction*> actions = menu->actions();
            QCOMPARE(actions.first()->text(), QStringLiteral("Show stamp"));
            QCOMPARE(actions.last(), form->OptionsAction());
            chosen = true;
            menu->close();
            actions.last()->trigger();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), form->Image1->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(form->Image1, &event);
        QVERIFY(chosen);
    }
    QVERIFY(form->OpenedOptionsDialog());
    QTRY_VERIFY(form->OpenedOptionsDialog()->isVisible());
    QCOMPARE(form->OpenedOptionsDialog()->windowTitle(), QStringLiteral("Options"));
    // Every choice says what it does.
    for (QWidget* control : form->OpenedOptionsDialog()->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
            qobject_cast<QSpinBox*>(control))
            QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));
    }
    QVERIFY(errors.isEmpty());
}

// The list follows "Include subfolders" at once, each photo under its path.
void OptionsTest::subfoldersChoiceRelistsTheWindowsList()
{
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "Sub");
    for (const char* name : {"a.jpg", "Sub/b.jpg"})
        vellumark::test::WriteBytes(dir.File(name), {1});
    auto form = ShowForm();
    form->Engine().Listing().SetFolder(dir.Path().string());
    const QAbstractItemModel* rows = form->FileListBox1->model();
    QCOMPARE(rows->rowCount(), 1);
    vellumark::OptionsDialog& dialog = OpenDialog(*form);
    In<QCheckBox>(dialog, "includeSubfolders")->click();
    QVERIFY(form->Extras().includeSubfolders);
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->index(1, 0).data().toString(), QStringLiteral("Sub/b.jpg"));
    In<QCheckBox>(dialog, "includeSubfolders")->click();
    QCOMPARE(rows->rowCount(), 1);
}

void OptionsTest::dialogChoicesReachTheEngine()
{
    auto form = ShowForm();
    vellumark::OptionsDialog& dialog = OpenDialog(*form);
    QCOMPARE(form->Extras(), ExtraOptions {});
    QVERIFY(!In<QCheckBox>(dialog, "dropLocation")->isEnabled());
    // The location is more than the GPS position: the tooltip says what goes.
    for (const char* what : {"GPS position", "place names", "city", "country", "notes"})
        QVERIFY2(In<QCheckBox>(dialog, "dropLocation")->toolTip().contains(QLatin1String(what)), what);
    In<QCheckBox>(dialog, "keepInformation")->click();
    QVERIFY(In<QCheckBox>(dialog, "dropLocation")->isEnabled());
    In<QComboBox>(dialog, "corner")->setCurrentIndex(3);
    In<QSpinBox>(dialog, "boxOpacity")->setValue(60);
    // The note says whether the window's quality box is used.
    auto* note = In<QLabel>(dialog, "qualityNote");
    QVERIFY(note->text().isEmpty());
    In<QComboBox>(dialog, "reencode")->setCurrentIndex(2);
    QVERIFY(note->text().contains(QStringLiteral("The quality box is not used")));
    ExtraOptions expected;
    expected.keepMetadata = true;
    expected.corner = StampCorner::TopRight;
    expected.boxOpacity = 60;
    expected.reencode = Reencode::StampedBlocks;
    QCOMPARE(form->Extras(), expected);

    // The limit is offered once there is something to limit, in its unit.
    auto* limit = In<QSpinBox>(dialog, "resizeLimit");
    QVERIFY(!limit->isEnabled());
    In<QComboBox>(dialog, "resizeMode")->setCurrentIndex(3);
    QVERIFY(limit->isEnabled());
    QCOMPARE(limit->suffix(), QStringLiteral(" MP"));
    limit->setValue(12);
    expected.resizeMode = vellumark::ResizeMode::Megapixels;
    expected.resizeLimit = 12;
    QCOMPARE(form->Extras(), expected);
    In<QComboBox>(dialog, "resizeMode")->setCurrentIndex(1);
    QCOMPARE(limit->suffix(), QStringLiteral(" px"));
    In<QComboBox>(dialog, "resizeMode")->setCurrentIndex(0);
    expected.resizeMode = vellumark::ResizeMode::Off;
    QCOMPARE(form->Extras(), expected);

    // The size box then reads as a percentage, which its label says.
    QCOMPARE(form->Label5->text(), QStringLiteral("Size"));
    In<QCheckBox>(dialog, "relativeSize")->click();
    QCOMPARE(form->Label5->text(), QStringLiteral("Size %"));
    QVERIFY(form->Edit3->toolTip().contains(QStringLiteral("per cent")));
    QVERIFY(form->Label5->width() > 20);
    In<QCheckBox>(dialog, "relativeSize")->click();
    QCOMPARE(form->Label5->text(), QStringLiteral("Size"));
    QVERIFY(form->Edit3->toolTip().isEmpty());
}

void OptionsTest::restoreDefaultsButton()
{
    auto form = ShowForm();
    form->SetExtras(AllChanged());
    vellumark::OptionsDialog& dialog = OpenDialog(*form);
    QCOMPARE(dialog.choices(), AllChanged());
    dialog.restoreDefaultsButton()->click();
    QCOMPARE(dialog.choices(), ExtraOptions {});
    QCOMPARE(form->Extras(), ExtraOptions {});
    QCOMPARE(form->Label5->text(), QStringLiteral("Size"));
}

// The preview's stamp is laid where the run will draw it, in the chosen corner.
void OptionsTest::stampLayerFollowsTheCorner()
{
    TempDir dir;
    vellumark::test::JpegFixture fixture;
    fixture.width = 400;
    fixture.height = 300;
    vellumark::test::WriteJpeg(dir.File("a.jpg"), fixture);
    ErrorTexts errors;
    auto form = ShowForm();
    form->DirectoryEdit1->setText(QFile::decodeName(QByteArray::fromStdString(dir.Path().string())));
    // From the bottom the offset is measured to the text's top: a fifth of
    // the way keeps the text whole in every corner.
    form->RxSpinEdit2->setText(QStringLiteral("20"));
    form->Engine().Listing().SetSelected(0, true);
    form->Engine().Listing().SetFocusIndex(0);
    form->FileListBox1Click();
    const QRect bottomLeft = form->Image1->stampRect();
    QVERIFY(!bottomLeft.isEmpty());
    QVERIFY(bottomLeft.bottom() > 150 && bottomLeft.left() < 100);

    In<QComboBox>(OpenDialog(*form), "corner")->setCurrentIndex(3); // top right
    const QRect topRight = form->Image1->stampRect();
    QVERIFY(!topRight.isEmpty());
    QVERIFY2(topRight.bottom() < 150 && topRight.left() > 200,
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(topRight.x())
                       .arg(topRight.y())
                       .arg(topRight.width())
                       .arg(topRight.height())));
    QVERIFY(errors.isEmpty());
}

// "All photos" lists the other formats beside the JPEGs at once, and the
// preview shows them upright; off again, the folder lists its JPEGs alone.
void OptionsTest::allPhotosListsAndPreviewsOtherFormats()
{
    TempDir dir;
    vellumark::test::WriteJpeg(dir.File("a.jpg"), vellumark::test::JpegFixture {});
    vellumark::test::PhotoRecipe sideways;
    sideways.exif = vellumark::test::ExifTiff(6, "Cam");
    vellumark::test::WriteBytes(dir.File("b.png"), vellumark::test::EncodePng(sideways));
    vellumark::test::WriteBytes(dir.File("c.txt"), {'h', 'i'});
    ErrorTexts errors;
    auto form = ShowForm();
    form->DirectoryEdit1->setText(QFile::decodeName(QByteArray::fromStdString(dir.Path().string())));
    vellumark::FolderListing& listing = form->Engine().Listing();
    QCOMPARE(listing.Count(), 1);

    auto* allPhotos = In<QCheckBox>(OpenDialog(*form), "allPhotos");
    QVERIFY(!allPhotos->toolTip().isEmpty());
    allPhotos->click();
    QCOMPARE(listing.Count(), 2);
    QCOMPARE(QString::fromStdString(listing.Name(1)), QStringLiteral("b.png"));
    QCOMPARE(form->FileListBox1->model()->rowCount(), 2);
    listing.SetSelected(1, true);
    listing.SetFocusIndex(1);
    form->FileListBox1Click();
    QCOMPARE(form->Engine().WorkingImage().Width(), 4);
    QCOMPARE(form->Engine().WorkingImage().Height(), 8);

    allPhotos->click();
    QCOMPARE(listing.Count(), 1);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

// Each of the nine places puts the layer in its third of the picture, across
// and down, whatever the offsets' unit.
void OptionsTest::stampLayerInEachPlaceOfTheGrid_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("column"); // 0 left, 1 centre, 2 right
    QTest::addColumn<int>("row"); // 0 top, 1 middle, 2 bottom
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
    for (const auto& p : places)
        QTest::newRow(p.caption) << QString::fromLatin1(p.caption) << static_cast<int>(p.place) << p.column << p.row;
}

void OptionsTest::stampLayerInEachPlaceOfTheGrid()
{
    QFETCH(QString, caption);
    QFETCH(int, place);
    QFETCH(int, column);
    QFETCH(int, row);
    TempDir dir;
    vellumark::test::JpegFixture fixture;
    fixture.width = 600;
    fixture.height = 450;
    vellumark::test::WriteJpeg(dir.File("a.jpg"), fixture);
    ErrorTexts errors;
    auto form = ShowForm();
    form->DirectoryEdit1->setText(QFile::decodeName(QByteArray::fromStdString(dir.Path().string())));
    form->Edit1->setText(QStringLiteral("HHHH"));
    // From the bottom the offset is measured to the text's top.
    form->RxSpinEdit1->setText(QStringLiteral("3"));
    form->RxSpinEdit2->setText(QStringLiteral("12"));
    form->Engine().Listing().SetSelected(0, true);
    form->Engine().Listing().SetFocusIndex(0);
    form->FileListBox1Click();
    QComboBox* places = In<QComboBox>(OpenDialog(*form), "corner");
    QCOMPARE(places->count(), 9);
    const int index = places->findText(caption);
    QVERIFY(index >= 0);
    QVERIFY(!places->itemIcon(index).isNull());
    places->setCurrentIndex(index);
    QCOMPARE(static_cast<int>(form->Extras().corner), place);
    const QRect stamp = form->Image1->stampRect();
    QVERIFY(!stamp.isEmpty());
    const QPoint centre = stamp.center();
    QCOMPARE(centre.x() * 3 / 600, column);
    QCOMPARE(centre.y() * 3 / 450, row);
    QVERIFY(errors.isEmpty());
}

// Ticking "Size relative to the picture" turns the points into the share of
// the previewed photo that draws the text as high, and back.
void OptionsTest::relativeSizeKeepsTheTextsHeight()
{
    TempDir dir;
    vellumark::test::JpegFixture fixture;
    fixture.width = 640;
    fixture.height = 480;
    vellumark::test::WriteJpeg(dir.File("a.jpg"), fixture);
    ErrorTexts errors;
    auto form = ShowForm();
    QCOMPARE(form->Engine().PixelsPerInch(), 96);
    form->DirectoryEdit1->setText(QFile::decodeName(QByteArray::fromStdString(dir.Path().string())));
    form->RxSpinEdit2->setText(QStringLiteral("50"));
    form->Edit3->setText(QStringLiteral("36")); // 48 pixels: a tenth of 480
    form->Engine().Listing().SetSelected(0, true);
    form->Engine().Listing().SetFocusIndex(0);
    form->FileListBox1Click();
    const QRect inPoints = form->Image1->stampRect();
    QVERIFY(!inPoints.isEmpty());

    QCheckBox* relative = In<QCheckBox>(OpenDialog(*form), "relativeSize");
    relative->click();
    QCOMPARE(form->Edit3->text(), QStringLiteral("10"));
    QCOMPARE(form->Image1->stampRect(), inPoints);
    relative->click();
    QCOMPARE(form->Edit3->text(), QStringLiteral("36"));
    QCOMPARE(form->Image1->stampRect(), inPoints);

    // A size box that holds no number stays as it is.
    form->Edit3->setText(QStringLiteral("big"));
    relative->click();
    QCOMPARE(form->Edit3->text(), QStringLiteral("big"));
    // Set from a file or at start, the number is already in its unit.
    form->Edit3->setText(QStringLiteral("5"));
    form->SetExtras({});
    QCOMPARE(form->Edit3->text(), QStringLiteral("5"));
    QVERIFY(errors.isEmpty());
}

// The preview shows the photo at the size the run gives it, at once.
void OptionsTest::previewFollowsTheResizeChoice()
{
    TempDir dir;
    vellumark::test::JpegFixture fixture;
    fixture.width = 640;
    fixture.height = 480;
    vellumark::test::WriteJpeg(dir.File("a.jpg"), fixture);
    ErrorTexts errors;
    auto form = ShowForm();
    form->DirectoryEdit1->setText(QFile::decodeName(QByteArray::fromStdString(dir.Path().string())));
    form->Engine().Listing().SetSelected(0, true);
    form->Engine().Listing().SetFocusIndex(0);
    form->FileListBox1Click();
    QCOMPARE(form->Engine().WorkingImage().Width(), 640);
    vellumark::OptionsDialog& dialog = OpenDialog(*form);
    In<QComboBox>(dialog, "resizeMode")->setCurrentIndex(1);
    In<QSpinBox>(dialog, "resizeLimit")->setValue(320);
    QCOMPARE(form->Engine().WorkingImage().Width(), 320);
    QCOMPARE(form->Engine().WorkingImage().Height(), 240);
    In<QComboBox>(dialog, "resizeMode")->setCurrentIndex(0);
    QCOMPARE(form->Engine().WorkingImage().Width(), 640);
    QVERIFY(errors.isEmpty());
}

// "Keep proportions" of the preview's menu shows the photo stretched at once,
// is remembered in [Options] and, being no stamp choice, stays out of the
// files of choices.
void OptionsTest::keepProportionsRememberedApart()
{
    TempDir dir;
    const QString path = QFile::decodeName(QByteArray::fromStdString(dir.File("view.ini")));
    {
        auto form = ShowForm();
        QAction* keep = form->Image1->keepProportionsAction();
        QVERIFY(!keep->isChecked());
        QVERIFY(!form->CheckBox1->isChecked());
        QVERIFY(form->Image1->actions().contains(keep));
        keep->trigger();
        QVERIFY(form->Image1->keepsProportions());
        QVERIFY(form->CheckBox1->isChecked());
        QVERIFY(form->Image1->stretch());
        form->SaveChoicesFile(path);
        form->close();
    }
    QVERIFY(ReadFile(IniPath()).endsWith("[Options]\r\nKeepProportions=True\r\n"));
    QVERIFY(!ReadFile(path).contains("KeepProportions"));

    // Stored without "Stretch Image": remembered, and the box stays unticked.
    WriteFile(IniPath(), "[Options]\r\nkeepproportions=true\r\n");
    {
        auto form = ShowForm();
        QVERIFY(form->Image1->keepsProportions());
        QVERIFY(!form->CheckBox1->isChecked());
        // Set back, the key is written as it now is, in its place.
        form->Image1->keepProportionsAction()->trigger();
        form->close();
    }
    QVERIFY(ReadFile(IniPath()).startsWith("[Options]\r\nkeepproportions=False\r\n"));
}

// A user who opens the dialog, tries a choice and goes back has the same
// file as one who never opened it: the 28 lines of [TForm1] alone.
void OptionsTest::untouchedOptionsLeaveTheFirstCloseFile()
{
    ShowForm()->close();
    const QByteArray neverOpened = ReadFile(IniPath());
    QCOMPARE(neverOpened.count("\r\n"), 28);
    QVERIFY(QFile::remove(IniPath()));

    auto form = ShowForm();
    vellumark::OptionsDialog& dialog = OpenDialog(*form);
    In<QCheckBox>(dialog, "stampOnce")->click();
    In<QCheckBox>(dialog, "stampOnce")->click();
    In<QComboBox>(dialog, "effect")->setCurrentIndex(2);
    dialog.restoreDefaultsButton()->click();
    dialog.close();
    form->close();
    QCOMPARE(ReadFile(IniPath()), neverOpened);
}

void OptionsTest::choicesRememberedInOptionsSection()
{
    {
        auto form = ShowForm();
        vellumark::OptionsDialog& dialog = OpenDialog(*form);
        In<QCheckBox>(dialog, "textFields")->click();
        In<QComboBox>(dialog, "corner")->setCurrentIndex(4); // centre
        In<QComboBox>(dialog, "effect")->setCurrentIndex(1); // outline
        In<QSpinBox>(dialog, "effectWidth")->setValue(5);
        form->close();
    }
    const QByteArray file = ReadFile(IniPath());
    QVERIFY(file.endsWith("CheckBox6_Checked=False\r\n"
                          "[Options]\r\nCorner=Center\r\nTextFields=True\r\nEffect=Outline\r\nEffectWidth=5\r\n"));
    auto form = ShowForm();
    ExtraOptions expected;
    expected.textFields = true;
    expected.corner = StampCorner::Center;
    expected.effect = TextEffect::Outline;
    expected.effectWidth = 5;
    QCOMPARE(form->Extras(), expected);
    QCOMPARE(OpenDialog(*form).choices(), expected);
}

// The output controls: typed, browsed and chosen, they reach the engine at
// once, show the name a photo would get, and come back at the next start.
void OptionsTest::outputChoicesReachTheEngineAndAreRemembered()
{
    const QString chosen = QDir::current().absoluteFilePath(QStringLiteral("web out"));
    vellumark::OutputChoicesBox::folderInterceptor = [&] { return chosen; };
    {
        auto form = ShowForm();
        vellumark::OptionsDialog& dialog = OpenDialog(*form);
        auto* example = In<QLabel>(dialog, "nameExample");
        QCOMPARE(example->text(), QStringLiteral("\u2192 IMG_0001_New.jpg"));
        In<QPushButton>(dialog, "saveIntoBrowse")->click();
        auto* pattern = In<QLineEdit>(dialog, "namePattern");
        pattern->selectAll();
        QTest::keyClicks(pattern, QStringLiteral("{date} {name}"));
        In<QComboBox>(dialog, "whenFileExists")->setCurrentIndex(3);
        ExtraOptions expected;
        expected.saveInto = QFile::encodeName(chosen).toStdString();
        expected.namePattern = "{date} {name}";
        expected.whenFileExists = vellumark::WhenFileExists::AddNumber;
        QCOMPARE(form->Extras(), expected);
        QCOMPARE(example->text(), QStringLiteral("\u2192 ") + chosen + QStringLiteral("/2024-07-14 IMG_0001.jpg"));
        // A pattern that gives no name says so at once.
        pattern->setText(QStringLiteral("{camera}/"));
        QCOMPARE(example->text(), QStringLiteral("gives no name"));
        pattern->setText(QStringLiteral("{date} {name}"));
        // Cancelling the folder dialog keeps the folder.
        vellumark::OutputChoicesBox::folderInterceptor = [] { return QString(); };
        In<QPushButton>(dialog, "saveIntoBrowse")->click();
        QCOMPARE(form->Extras(), expected);
        form->close();
    }
    vellumark::OutputChoicesBox::folderInterceptor = nullptr;
    const QByteArray file = ReadFile(IniPath());
    QVERIFY2(file.endsWith("[Options]\r\nSaveInto=" + QFile::encodeName(chosen) +
                 "\r\nNamePattern={date} {name}\r\nWhenFileExists=AddNumber\r\n"),
        file.constData());
    auto form = ShowForm();
    QCOMPARE(OpenDialog(*form).choices().namePattern, "{date} {name}");
    QCOMPARE(form->Extras().whenFileExists, vellumark::WhenFileExists::AddNumber);
}

void OptionsTest::creditsTypedAndRemembered()
{
    {
        auto form = ShowForm();
        vellumark::OptionsDialog& dialog = OpenDialog(*form);
        QCOMPARE(In<QLabel>(dialog, "creditsNote")->text(), QStringLiteral("none"));
        In<QPushButton>(dialog, "creditsButton")->click();
        auto* credits = dialog.findChild<vellumark::CreditsDialog*>();
        QVERIFY(credits && credits->isVisible());
        auto* replace = In<QCheckBox>(dialog, "replaceCredits");
        QVERIFY(!replace->isEnabled());
        QTest::keyClicks(In<QLineEdit>(dialog, "artist"), QStringLiteral("Ann Smith"));
        QCOMPARE(form->Extras().artist, std::string("Ann Smith"));
        QVERIFY(replace->isEnabled());
        In<QToolButton>(dialog, "copyrightSign")->click();
        QTest::keyClicks(In<QLineEdit>(dialog, "copyright"), QStringLiteral(" {date:%Y} Ann"));
        QCOMPARE(form->Extras().copyright, std::string("\xC2\xA9 {date:%Y} Ann"));
        QCOMPARE(In<QLabel>(dialog, "creditsNote")->text(), QStringLiteral("set"));
        form->close();
    }
    QVERIFY(ReadFile(IniPath()).endsWith("[Options]\r\nArtist=Ann Smith\r\nCopyright=\xC2\xA9 {date:%Y} Ann\r\n"));
    auto form = ShowForm();
    QCOMPARE(form->Extras().copyright, std::string("\xC2\xA9 {date:%Y} Ann"));
    vellumark::OptionsDialog& dialog = OpenDialog(*form);
    QCOMPARE(In<QLineEdit>(dialog, "artist")->text(), QStringLiteral("Ann Smith"));
    dialog.restoreDefaultsButton()->click();
    QCOMPARE(form->Extras(), ExtraOptions {});
    QVERIFY(In<QLineEdit>(dialog, "copyright")->text().isEmpty());
}

void OptionsTest::stampsAddedEditedAndRemembered()
{
    using vellumark::AddedStampKind;
    const QString logo = QDir::current().absoluteFilePath(QStringLiteral("logo.png"));
    vellumark::StampsDialog::imageNameInterceptor = [&] { return logo; };
    TempDir dir;
    vellumark::test::JpegFixture photo;
    photo.width = 64;
    photo.height = 48;
    vellumark::test::WriteJpeg(dir.File("photo.jpg"), photo);
    {
        auto form = ShowForm();
        form->DirectoryEdit1->setText(QFile::decodeName(QByteArray::fromStdString(dir.Path().string())));
        form->Engine().Listing().SetSelected(0, true);
        form->Engine().Listing().SetFocusIndex(0);
        form->FileListBox1Click();
        vellumark::OptionsDialog& dialog = OpenDialog(*form);
        QCOMPARE(In<QLabel>(dialog, "stampCount")->text(), QStringLiteral("none added"));
        In<QPushButton>(dialog, "stamps")->click();
        vellumark::StampsDialog& stamps = *dialog.stampsDialog();
        QTRY_VERIFY(stamps.isVisible());
        // Every field listed with its value on the previewed photo.
        const QString examples = In<QLabel>(dialog, "fieldExamples")->text();
        for (const std::string_view field : vellumark::kListedFields)
            QVERIFY2(examples.contains(QString::fromUtf8(field.data(), field.size())), field.data());
        QVERIFY2(examples.contains(QStringLiteral("{name} photo")), qPrintable(examples));
        QVERIFY2(examples.contains(QStringLiteral("{width} 64 ")), qPrintable(examples));
        QVERIFY2(examples.contains(QStringLiteral("{exposure} (none)")), qPrintable(examples));
        // The first entry is the window's own text, which stays.
        QCOMPARE(stamps.list()->count(), 1);
        QVERIFY(!In<QPushButton>(dialog, "remove")->isEnabled());
        In<QPushButton>(dialog, "addText")->click();
        QCOMPARE(form->Extras().stamps.size(), size_t {1});
        In<QPlainTextEdit>(dialog, "stampText")->setPlainText(QStringLiteral("PROOF\nDo not print"));
        In<QSpinBox>(dialog, "stampRotation")->setValue(30);
        In<QCheckBox>(dialog, "stampTiled")->click();
        In<QSpinBox>(dialog, "stampOpacity")->setValue(40);
        In<QPushButton>(dialog, "addImage")->click();
        In<QPushButton>(dialog, "duplicate")->click();
        std::vector<vellumark::AddedStamp> now = form->Extras().stamps;
        QCOMPARE(now.size(), size_t {3});
        QCOMPARE(now[0].text, std::string("PROOF\nDo not print"));
        QCOMPARE(now[0].rotation, 30);
        QVERIFY(now[0].tiled);
        QCOMPARE(now[0].opacity, 40);
        QCOMPARE(now[1].kind, AddedStampKind::Image);
        QCOMPARE(now[1].imagePath, logo.toStdString());
        QCOMPARE(now[2], now[1]);
        QCOMPARE(In<QLabel>(dialog, "stampCount")->text(), QStringLiteral("3 added"));
        // The copy goes first, then is removed; the text ends up last.
        In<QPushButton>(dialog, "moveUp")->click();
        In<QPushButton>(dialog, "moveUp")->click();
        QCOMPARE(form->Extras().stamps[0].kind, AddedStampKind::Image);
        QCOMPARE(stamps.list()->currentRow(), 1);
        In<QPushButton>(dialog, "remove")->click();
        In<QPushButton>(dialog, "moveDown")->click();
        now = form->Extras().stamps;
        QCOMPARE(now.size(), size_t {2});
        QCOMPARE(now[0].kind, AddedStampKind::Image);
        QCOMPARE(now[1].text, std::string("PROOF\nDo not print"));
        form->close();
    }
    const QByteArray file = ReadFile(IniPath());
    QVERIFY(file.contains("[Options]\r\nStampCount=2\r\nStamp1_Kind=Image\r\n"));
    QVERIFY(file.contains("Stamp2_Text=PROOF\\nDo not print\r\n"));
    auto form = ShowForm();
    QCOMPARE(form->Extras().stamps.size(), size_t {2});
    QCOMPARE(OpenDialog(*form).choices().stamps, form->Extras().stamps);
    // Restoring the defaults removes them.
    OpenDialog(*form).restoreDefaultsButton()->click();
    QVERIFY(form->Extras().stamps.empty());
}

void OptionsTest::hostileStoredValuesClampOrFallBack()
{
    WriteFile(IniPath(),
        "[Options]\r\nRelativeSize=yes\r\nCorner=\r\nEffect=Glow\r\nEffectWidth=-3\r\n"
        "BoxOpacity=0x7FFFFFFF\r\nEffectColor=99999999999\r\nStampOnce=true\r\n");
    ErrorTexts errors;
    auto form = ShowForm();
    ExtraOptions expected;
    expected.effectWidth = 1;
    expected.stampOnce = true;
    QCOMPARE(form->Extras(), expected);
    QCOMPARE(form->Label5->text(), QStringLiteral("Size"));
    QVERIFY(errors.isEmpty());
}

// Saved, then everything changed, then loaded: the window's stored choices
// and the dialog's come back, through the controls' own handlers.
void OptionsTest::choicesFileRoundTrip()
{
    TempDir dir;
    const QString path = QFile::decodeName(QByteArray::fromStdString(dir.File("lake.ini")));
    ErrorTexts errors;
    auto form = ShowForm();
    form->Edit1->setText(QStringLiteral("© Lake Geneva"));
    form->RxSlider1->setValue(55);
    form->ColorComboBox1->setColorValue(255);
    form->RadioButton2->click();
    form->SetExtras(AllChanged());
    form->SaveChoicesFile(path);

    const QStringList lines = QString::fromUtf8(ReadFile(path)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), QStringLiteral("[TForm1]"));
    // The eighteen stored choices but the folder and "Stretch Image".
    QCOMPARE(lines.indexOf(QStringLiteral("[Options]")), 17);
    QVERIFY(lines.contains(QStringLiteral("Edit1_Text=© Lake Geneva")));
    // The window's state and placement are no choices.
    for (const char* key : {"FormVersion=", "ShowCmd=", "NormPos", "Visible="})
        QVERIFY2(!lines.join('|').contains(QLatin1String(key)), key);

    form->Edit1->setText(QStringLiteral("Other"));
    form->RxSlider1->setValue(90);
    form->ColorComboBox1->setColorValue(0);
    form->RadioButton1->click();
    form->SetExtras({});
    form->LoadChoicesFile(path);
    QCOMPARE(form->Edit1->text(), QStringLiteral("© Lake Geneva"));
    QCOMPARE(form->RxSlider1->value(), 55);
    QCOMPARE(form->Edit2->text(), QStringLiteral("55"));
    QCOMPARE(form->ColorComboBox1->colorValue(), 255);
    QVERIFY(form->RadioButton2->isChecked());
    QCOMPARE(form->Extras(), AllChanged());
    QCOMPARE(form->Label5->text(), QStringLiteral("Size %"));
    QVERIFY(errors.isEmpty());
}

void OptionsTest::choicesFileThroughTheButtons()
{
    TempDir dir;
    const QString path = QFile::decodeName(QByteArray::fromStdString(dir.File("night.ini")));
    QList<bool> asked;
    vellumark::OptionsDialog::fileNameInterceptor = [&](bool saving) {
        asked << saving;
        return path;
    };
    auto form = ShowForm();
    vellumark::OptionsDialog& dialog = OpenDialog(*form);
    In<QCheckBox>(dialog, "keepModificationTime")->click();
    dialog.saveButton()->click();
    QVERIFY(ReadFile(path).contains("[Options]\r\nKeepModificationTime=True\r\n"));

    In<QCheckBox>(dialog, "keepModificationTime")->click();
    QVERIFY(!form->Extras().keepModificationTime);
    dialog.loadButton()->click();
    QVERIFY(form->Extras().keepModificationTime);
    QVERIFY(In<QCheckBox>(dialog, "keepModificationTime")->isChecked());
    QCOMPARE(asked, QList<bool>({true, false}));

    // A cancelled file dialog does nothing.
    vellumark::OptionsDialog::fileNameInterceptor = [](bool) { return QString(); };
    In<QCheckBox>(dialog, "keepModificationTime")->click();
    dialog.loadButton()->click();
    QVERIFY(!form->Extras().keepModificationTime);
}

void OptionsTest::savingWhereNoFileCanBeWritten()
{
    TempDir dir;
    const QString path = QFile::decodeName(QByteArray::fromStdString(dir.File("taken.ini")));
    QVERIFY(QDir().mkdir(path)); // a folder in its place
    ErrorTexts errors;
    vellumark::OptionsDialog::fileNameInterceptor = [&](bool) { return path; };
    auto form = ShowForm();
    OpenDialog(*form).saveButton()->click();
    QCOMPARE(errors, QStringList {QStringLiteral("Unable to write to taken.ini.")});
}

// A hand-made file: keys it lacks keep the window's values, keys it does not
// know are passed over, and without [Options] the options are the defaults,
// as in a settings file that has none.
void OptionsTest::loadingIgnoresUnknownKeys()
{
    TempDir dir;
    const QString path = QFile::decodeName(QByteArray::fromStdString(dir.File("hand.ini")));
    WriteFile(path, "; mine\n[TForm1]\nEdit1_Text=Hand made\nSparkle=True\nShowCmd=3\n");
    ErrorTexts errors;
    auto form = ShowForm();
    form->Edit3->setText(QStringLiteral("30"));
    form->SetExtras(AllChanged());
    form->LoadChoicesFile(path);
    QCOMPARE(form->Edit1->text(), QStringLiteral("Hand made"));
    QCOMPARE(form->Edit3->text(), QStringLiteral("30"));
    QCOMPARE(form->Extras(), ExtraOptions {});
    QVERIFY(!form->isMaximized());
    QVERIFY(errors.isEmpty());
}

// A file of choices holds the stamp's choices only: loading one, even an
// older one that names a folder, leaves the listed folder and the preview.
void OptionsTest::choicesFilesLeaveTheFolderAlone()
{
    TempDir here, there;
    vellumark::test::WriteJpeg(here.File("here.jpg"), {});
    vellumark::test::WriteJpeg(there.File("there.jpg"), {});
    const QString herePath = QFile::decodeName(QByteArray::fromStdString(here.Path().string()));
    const QString therePath = QFile::decodeName(QByteArray::fromStdString(there.Path().string()));
    const QString saved = QFile::decodeName(QByteArray::fromStdString(here.File("wedding.ini")));
    ErrorTexts errors;
    auto form = ShowForm();
    form->DirectoryEdit1->setText(herePath + QStringLiteral("/*.jpg"));
    form->CheckBox1->setChecked(true);
    form->SaveChoicesFile(saved);
    const QByteArray bytes = ReadFile(saved);
    QVERIFY(bytes.contains("Edit1_Text=Vellumark\r\n"));
    for (const char* key : {"DirectoryEdit1", "CheckBox1_", "ShowCmd", "KeepProportions"})
        QVERIFY2(!bytes.contains(key), key);

    const QString older = QFile::decodeName(QByteArray::fromStdString(there.File("older.ini")));
    WriteFile(older,
        QStringLiteral("[TForm1]\r\nDirectoryEdit1_Text=%1\r\nEdit1_Text=Wedding\r\nCheckBox1_Checked=False\r\n")
            .arg(therePath)
            .toUtf8());
    form->LoadChoicesFile(older);
    QCOMPARE(form->Edit1->text(), QStringLiteral("Wedding"));
    QCOMPARE(form->DirectoryEdit1->text(), herePath + QStringLiteral("/*.jpg"));
    QCOMPARE(form->Engine().Listing().Count(), 1);
    QCOMPARE(form->Engine().Listing().Name(0), std::string("here.jpg"));
    QVERIFY(form->CheckBox1->isChecked());
    QVERIFY(errors.isEmpty());
}

// A file of choices is read as the settings file is: its first 16 MB and no
// more, so a sparse file of gigabytes costs nothing to load.
void OptionsTest::loadingReadsNoFurtherThanTheCap()
{
    TempDir dir;
    const QString path = QFile::decodeName(QByteArray::fromStdString(dir.File("sparse.ini")));
    WriteFile(path, "[TForm1]\r\nEdit1_Text=Sparse");
    QVERIFY(truncate(QFile::encodeName(path).constData(), vellumark::kMaxProfileFileBytes) == 0);
    QFile tail(path);
    QVERIFY(tail.open(QIODevice::Append));
    tail.write("\r\nEdit3_Text=30\r\n[Options]\r\nKeepModificationTime=True\r\n");
    tail.close();
    ErrorTexts errors;
    auto form = ShowForm();
    form->LoadChoicesFile(path);
    QCOMPARE(form->Edit1->text(), QStringLiteral("Sparse"));
    QCOMPARE(form->Edit3->text(), QStringLiteral("12"));
    QVERIFY(!form->Extras().keepModificationTime);
    QVERIFY(errors.isEmpty());
}

void OptionsTest::notAChoicesFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString noChoices = QStringLiteral("photo.ini holds no saved choices (no [TForm1] or [Options] section)");
    QTest::newRow("text") << QByteArray("Dear Alex,\nthe photos are lovely.\n") << noChoices;
    QTest::newRow("another section") << QByteArray("[Desktop Entry]\nName=Vellumark\n") << noChoices;
    QTest::newRow("a JPEG") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) << noChoices;
    QTest::newRow("missing") << QByteArray() << QStringLiteral("Cannot open file %1.");
}

void OptionsTest::notAChoicesFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TempDir dir;
    const QString path = QFile::decodeName(QByteArray::fromStdString(dir.File("photo.ini")));
    if (!bytes.isEmpty())
        WriteFile(path, bytes);
    ErrorTexts errors;
    vellumark::OptionsDialog::fileNameInterceptor = [&](bool) { return path; };
    auto form = ShowForm();
    form->SetExtras(AllChanged());
    OpenDialog(*form).loadButton()->click();
    QCOMPARE(errors, QStringList {vellumark::ErrorBoxText(message.arg(path))});
    QCOMPARE(form->Extras(), AllChanged());
    QCOMPARE(form->Edit1->text(), QStringLiteral("Vellumark"));
}

void OptionsTest::loadOfferedOnlyOutsideARun()
{
    TempDir dir;
    vellumark::test::WriteJpeg(dir.File("a.jpg"), {});
    ErrorTexts errors;
    auto form = ShowForm();
    form->DirectoryEdit1->setText(QFile::decodeName(QByteArray::fromStdString(dir.Path().string())));
    vellumark::OptionsDialog& dialog = OpenDialog(*form);
    bool offeredDuringRun = true;
    QTimer::singleShot(0, form.get(), [&] {
        QVERIFY(form->Engine().Running());
        offeredDuringRun = dialog.loadButton()->isEnabled();
    });
    form->Button5->click();
    QVERIFY(!offeredDuringRun);
    QVERIFY(dialog.loadButton()->isEnabled());
    QVERIFY(dialog.saveButton()->isEnabled());
    QVERIFY(errors.isEmpty());
}

int main(int argc, char** argv) { return RunWindowTests<OptionsTest>(argc, argv, QStringLiteral("Options_test")); }

#include "Options_test.moc"
