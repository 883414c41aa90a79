// The main window against the real engine: first-start state, the quality box
// and slider, the size label, preview failures, the stretch toggle, runs with
// the overwrite question, and what a run does to handlers that come in the
// middle of it. Dialogs are answered through their test hooks.

#include "tests/support/TestSupport.h"
#include "tests/ui/WindowTestMain.h"
#include "ui/ApplicationTitle.h"
#include "ui/ConfirmDialog.h"
#include "ui/ErrorBox.h"
#include "ui/FormScaling.h"
#include "ui/RunProgress.h"
#include "ui/StampOverrun.h"
#include "ui/StatusText.h"
#include "ui/Unit1.h"
#include "ui/controls/ColorComboBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>

using vellumark::test::JpegFixture;
using vellumark::test::ReadBytes;
using vellumark::test::TempDir;
using vellumark::test::WriteBytes;

namespace {

struct ErrorRecord {
    QString title;
    QString text;
    QString informative;
};

// Records every error box and confirmation instead of showing them.
class DialogRecorder {
public:
    DialogRecorder()
    {
        // Told before the box is intercepted.
        vellumark::errorBoxInformativeObserver = [this](const QString& informative) { informative_ = informative; };
        vellumark::errorBoxInterceptor = [this](const QString& title, const QString& text) {
            errors.push_back({title, text, informative_});
        };
        vellumark::ConfirmDialog::interceptor = [this](const QString& message) {
            questions.push_back(message);
            if (onQuestion)
                onQuestion();
            return answer;
        };
    }
    ~DialogRecorder()
    {
        vellumark::errorBoxInformativeObserver = nullptr;
        vellumark::errorBoxInterceptor = nullptr;
        vellumark::ConfirmDialog::interceptor = nullptr;
    }
    QStringList errorTexts() const
    {
        QStringList texts;
        for (const ErrorRecord& e : errors)
            texts << e.text;
        return texts;
    }

    std::vector<ErrorRecord> errors;
    QStringList questions;
    bool answer = true;
    std::function<void()> onQuestion;

private:
    QString informative_;
};

QString Native(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

void WriteJpegFile(const TempDir& dir, const std::string& name, int width, int height)
{
    JpegFixture fixture;
    fixture.width = width;
    fixture.height = height;
    vellumark::test::WriteJpeg(dir.File(name), fixture);
}

// Clicks the list item with this name as the user would.
void ClickListItem(TForm1& form, const QString& name, Qt::KeyboardModifiers modifiers = {})
{
    QAbstractItemModel* model = form.FileListBox1->model();
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    const QRect rect = form.FileListBox1->visualRect(found.first());
    QTest::mouseClick(form.FileListBox1->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// Types the keys one by one into the widget; "\b" is a Backspace.
void TypeKeys(QWidget* widget, const QString& keys)
{
    for (QChar key : keys) {
        if (key == QLatin1Char('\b'))
            QTest::keyClick(widget, Qt::Key_Backspace);
        else
            QTest::keyClicks(widget, QString(key));
    }
}

// The text that typing the keys into an empty box leaves.
QString TextAfterKeys(const QString& keys)
{
    QString text;
    for (QChar key : keys) {
        if (key == QLatin1Char('\b'))
            text.chop(1);
        else
            text += key;
    }
    return text;
}

// Ends the typing as the user does: Enter, or the focus moves on.
void FinishTyping(QWidget* box, QWidget* next, const QString& how)
{
    if (how == QStringLiteral("enter")) {
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        next->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(next->hasFocus());
    }
}

// The texts the status bar showed while the run lasted, each once, in order.
class StatusWatch {
public:
    explicit StatusWatch(TForm1& form) : form_(form)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const QString text = form_.Progress()->label()->text();
            if (form_.Engine().Running() && (texts.isEmpty() || texts.back() != text))
                texts << text;
            if (onTick)
                onTick();
        });
        timer_.start(0);
    }
    QStringList texts;
    std::function<void()> onTick;

private:
    TForm1& form_;
    QTimer timer_;
};

int ListedRows(TForm1& form) { return form.FileListBox1->model()->rowCount(); }

// A window that lists `folder`, shown so that its layout is real.
struct ShownForm {
    explicit ShownForm(const QString& folder = QString())
    {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        if (!folder.isEmpty())
            form->DirectoryEdit1->setText(folder);
    }
    ~ShownForm()
    {
        if (form && form->isVisible())
            form->close();
    }
    std::unique_ptr<TForm1> form;
};

} // namespace

class Unit1Test : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartState();
    void startsInARemovedFolder();
    void designedGeometry();
    void storedControlsAreFoundByName();
    void scalesLayoutByTextHeight();
    void tabOrder();
    void groupBoxCaptionSitsInTheTopBorder();
    void globeButtonOpensHomePage();

    void qualityBox_data();
    void qualityBox();
    void typingIntoQualityBox_data();
    void typingIntoQualityBox();
    void typingAFolderPath_data();
    void typingAFolderPath();
    void pastedOrSetTextReportsAtOnce();
    void typedFileNameLastsForItsFolderOnly();
    void sliderRewritesQualityBox();
    void typedChoiceReadsMinusOne();

    void sizeLabel_data();
    void sizeLabel();
    void previewMissingFile();
    void previewNotAJpeg();
    void previewReadOnlyFile();
    void deselectingClickKeepsPreview();
    void typedSelectedFileMovesTheCurrentItem();
    void stretchToggle();
    void previewShowsTheStampTheRunDraws_data();
    void previewShowsTheStampTheRunDraws();
    void fullSizeLayerCoversWhatTheViewportShows();
    void stampLayerFollowsEveryStampChoice();
    void statusBarSaysWhereTheTextRunsOff_data();
    void statusBarSaysWhereTheTextRunsOff();
    void stampOverrunText_data();
    void stampOverrunText();

    void runAnswersOverwriteQuestion_data();
    void runAnswersOverwriteQuestion();
    void runFailureIsShown();
    void nestedStartPreviewAndFolderChangeDoNothing();
    void keysTypedDuringRunChangeNoOption();
    void runProgressInTheStatusBar();
    void runProgressShowsTheCaptionsFileABarAndTheWayOut();
    void timeLeft_data();
    void timeLeft();
    void runEndText_data();
    void runEndText();
    void runEndTextNamesPhotosSavedWhole();
    void summaryNamesKeptAndDamagedFiles();
    void summaryCountsEachOutcomeOfTheExistingFilesRule();
    void summaryTimeLeavesOutTheQuestions();
    void secondStartStampsThePhotoOnScreen();
    void errorBoxesNameTheFileAndTheReason();
    void escapeStopsTheRunAfterTheCurrentFile();
    void closeDuringRunStopsAfterTheCurrentFile();
    void closeReleasesWorkingJpeg();
    void remembersChoicesAcrossStarts();
    void customColoursAreRememberedAsSwatches();
    void remembersAFolderWhoseNameHoldsALineBreak();
    void firstCloseWritesEveryKey();
    void unwritableSettingsAreReportedTwice();
    void restoreShowsOnlyTheFolderError();
    void restoreRadioKeys_data();
    void restoreRadioKeys();

private:
    std::unique_ptr<vellumark::test::CurrentDirGuard> dirGuard_;
    std::unique_ptr<QTemporaryDir> config_;
};

// Each test starts without a settings file, as at a first start.
void Unit1Test::init()
{
    dirGuard_ = std::make_unique<vellumark::test::CurrentDirGuard>();
    config_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
}

void Unit1Test::cleanup()
{
    config_.reset();
    dirGuard_.reset();
}

void Unit1Test::firstStartState()
{
    DialogRecorder dialogs;
    ShownForm shown;
    TForm1& form = *shown.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Vellumark 1.2 31.10.2001"));
    QCOMPARE(form.Edit2->text(), QStringLiteral("90"));
    QCOMPARE(form.Label1->text(), QStringLiteral("0"));
    QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("24 bit"));
    QCOMPARE(form.ComboBox3->currentText(), QStringLiteral("Quality"));
    QCOMPARE(form.ComboBox4->currentText(), QStringLiteral("RGB"));
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);

    // The options as the engine reads them.
    QCOMPARE(form.StampText(), std::string("Vellumark"));
    QCOMPARE(form.FontSize(), 12);
    QCOMPARE(form.TextColor(), 0);
    QCOMPARE(form.BackgroundColor(), 16777215);
    QCOMPARE(form.OpaqueBackground(), false);
    QCOMPARE(form.OffsetX(), 5);
    QCOMPARE(form.OffsetY(), 5);
    QVERIFY(form.OffsetUnit() == vellumark::OffsetUnitKind::Percent);
    QCOMPARE(form.RenameOutput(), true);
    QCOMPARE(form.OverwriteExisting(), false);
    QCOMPARE(form.FileScopeSelectedFiles(), true);
    QCOMPARE(form.FileScopeAllFiles(), false);
    QCOMPARE(form.PixelFormat(), 0);
    QCOMPARE(form.Performance(), 0);
    QCOMPARE(form.Grayscale(), 0);
    QCOMPARE(form.ProgressiveDisplay(), false);
    QCOMPARE(form.ProgressiveEncoding(), false);
    QCOMPARE(form.CompressionQuality(), 90);
    QCOMPARE(form.Engine().Listing().Mask(), std::string("*.jpg"));
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::startsInARemovedFolder()
{
    TempDir remembered;
    WriteJpegFile(remembered, "a.jpg", 8, 8);
    QFile ini(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[TForm1]\r\nDirectoryEdit1_Text=" + QFile::encodeName(Native(remembered.Path())) + "\r\n");
    ini.close();
    const QString gone = config_->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkdir(gone));
    QVERIFY(QDir::setCurrent(gone));
    QVERIFY(QDir().rmdir(gone));

    DialogRecorder dialogs;
    TForm1 form;
    QCOMPARE(form.Engine().Listing().Count(), 0);
    form.show();
    // The first show lists the remembered folder as usual.
    QCOMPARE(form.Engine().Listing().Folder(), remembered.Path().string());
    QCOMPARE(form.FileListBox1->model()->rowCount(), 1);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::designedGeometry()
{
    if (qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()) != 96)
        QSKIP("the designed sizes hold at 96 pixels per inch");
    DialogRecorder dialogs;
    ShownForm shown;
    TForm1& form = *shown.form;
    QCOMPARE(form.size(), QSize(696, 453));
    QCOMPARE(form.pos(), QPoint(47, 55));
    QCOMPARE(form.Panel1->geometry(), QRect(0, 0, 696, 41));
    QCOMPARE(form.Panel2->geometry(), QRect(0, 0, 477, 393));
    QCOMPARE(form.Panel3->geometry(), QRect(480, 0, 216, 393));
    QCOMPARE(form.Splitter1->geometry(), QRect(0, 41, 696, 393));
    QCOMPARE(form.StatusBar1->geometry(), QRect(0, 434, 696, 19));
    QCOMPARE(form.ScrollBox1->geometry(), QRect(1, 1, 475, 391));
    QCOMPARE(form.PageControl1->geometry(), QRect(1, 1, 214, 391));
    QCOMPARE(form.Edit1->geometry(), QRect(8, 12, 465, 21));
    QCOMPARE(form.Button5->geometry(), QRect(480, 8, 105, 25));
    QCOMPARE(form.Label1->geometry().right() + 1, 197);
    QCOMPARE(form.Label1->y(), 344);

    // Only the preview area follows the window's size.
    form.resize(800, 500);
    QTRY_COMPARE(form.Panel3->width(), 216);
    QCOMPARE(form.Panel2->size(), QSize(581, 440));
    QCOMPARE(form.Panel1->size(), QSize(800, 41));
    QCOMPARE(form.StatusBar1->size(), QSize(800, 19));
}

void Unit1Test::storedControlsAreFoundByName()
{
    DialogRecorder dialogs;
    TForm1 form;
    QCOMPARE(form.metaObject()->className(), "TForm1");
    const std::pair<const char*, const char*> stored[] = {
        {"CheckBox2", "Checked"},
        {"CheckBox3", "Checked"},
        {"CheckBox4", "Checked"},
        {"CheckBox5", "Checked"},
        {"DirectoryEdit1", "Text"},
        {"Edit1", "Text"},
        {"Edit2", "Text"},
        {"Edit3", "Text"},
        {"FontComboBox1", "FontName"},
        {"RadioButton1", "Checked"},
        {"RadioButton2", "Checked"},
        {"RxSlider1", "Value"},
        {"RxSpinEdit1", "Value"},
        {"RxSpinEdit2", "Value"},
        {"CheckBox1", "Checked"},
        {"ColorComboBox1", "ColorValue"},
        {"ColorComboBox2", "ColorValue"},
        {"CheckBox6", "Checked"},
    };
    for (const auto& [name, property] : stored) {
        QObject* control = form.findChild<QObject*>(QString::fromLatin1(name));
        QVERIFY2(control, name);
        const QMetaObject* meta = control->metaObject();
        bool found = false;
        for (int i = 0; i < meta->propertyCount(); ++i)
            found = found ||
                QString::fromLatin1(meta->property(i).name())
                        .compare(QString::fromLatin1(property), Qt::CaseInsensitive) == 0;
        QVERIFY2(found, property);
    }
    QCOMPARE(form.GroupBox5->title(), QStringLiteral(" Обрабатывать "));
    QCOMPARE(form.Label2->text(), QStringLiteral("Смещение по осям  X и Y"));
}

void Unit1Test::scalesLayoutByTextHeight()
{
    DialogRecorder dialogs;
    TForm1 form;
    const QRect edit1 = form.Edit1->geometry();
    const QRect image = form.Image1->geometry();
    const vellumark::ScaleRatio ratio {16, 13};
    vellumark::ScaleForm(&form, ratio);
    QCOMPARE(form.Edit1->geometry(), QRect(10, 15, 572, 26)); // 8, 12, 465, 21 by 16/13
    QVERIFY(edit1 != form.Edit1->geometry());
    QCOMPARE(form.Image1->size(),
        QSize(vellumark::ScaleBy(image.width(), ratio), vellumark::ScaleBy(image.height(), ratio)));
    QCOMPARE(form.Panel1->maximumHeight(), 50);
    QCOMPARE(form.StatusBar1->minimumHeight(), 23);
    QCOMPARE(form.size(), QSize(857, 558));
    QCOMPARE(vellumark::FormScaleFor(96).identity(), true);
    QVERIFY(vellumark::FormScaleFor(192).numerator > vellumark::FormScaleFor(192).denominator);
}

void Unit1Test::tabOrder()
{
    DialogRecorder dialogs;
    ShownForm shown;
    TForm1& form = *shown.form;
    QCOMPARE(QApplication::focusWidget(), form.Button5);
    const QList<QWidget*> chain = {form.Button5, form.Edit1, form.Button1};
    for (QWidget* expected : chain) {
        QCOMPARE(QApplication::focusWidget(), expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Within " Position " the Y offset comes before the X offset.
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    form.RxSpinEdit2->setFocus();
    QTest::keyClick(form.RxSpinEdit2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.RxSpinEdit1);
    QVERIFY(form.RxSpeedButton1->focusPolicy() == Qt::NoFocus);
}

void Unit1Test::groupBoxCaptionSitsInTheTopBorder()
{
    DialogRecorder dialogs;
    ShownForm shown;
    TForm1& form = *shown.form;
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    for (QGroupBox* box : {form.GroupBox3, form.GroupBox1}) {
        const QImage image = box->grab().toImage();
        const int borderRow = box->fontMetrics().height() / 2;
        const QRgb border = box->palette().color(QPalette::Dark).rgb();
        const QRgb face = image.pixel(4, image.height() / 2);
        // The border's top runs through the caption's middle, from edge to
        // edge but for the caption, 8 pixels in, whose leading blank leaves
        // a gap.
        const int captionLeft = 8;
        QCOMPARE(image.pixel(2, borderRow), border);
        QCOMPARE(image.pixel(image.width() - 3, borderRow), border);
        QCOMPARE(image.pixel(captionLeft + 1, borderRow), face);
        bool captionAboveTheBorder = false;
        for (int y = 0; y < borderRow; ++y)
            for (int x = captionLeft; x < captionLeft + box->fontMetrics().horizontalAdvance(box->title()); ++x)
                captionAboveTheBorder = captionAboveTheBorder || image.pixel(x, y) != face;
        QVERIFY2(captionAboveTheBorder, qPrintable(box->title()));
    }
}

// Stands in for the desktop's browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

void Unit1Test::globeButtonOpensHomePage()
{
    DialogRecorder dialogs;
    UrlRecorder browser;
    const QString scheme = QUrl(QStringLiteral(VELLUMARK_HOME_PAGE)).scheme();
    QDesktopServices::setUrlHandler(scheme, &browser, "open");
    TForm1 form;
    form.RxSpeedButton1->click();
    QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(browser.opened, QList<QUrl> {QUrl(QStringLiteral(VELLUMARK_HOME_PAGE))});
    QVERIFY(dialogs.errors.empty());
}

void Unit1Test::qualityBox_data()
{
    QTest::addColumn<int>("sliderBefore");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<int>("sliderAfter");
    QTest::addColumn<QString>("error");

    QTest::newRow("above the range") << 90 << "150"
                                     << "100" << 100 << "";
    QTest::newRow("zero") << 90 << "0"
                          << "1" << 1 << "";
    QTest::newRow("negative") << 90 << "-5"
                              << "1" << 1 << "";
    QTest::newRow("hexadecimal") << 50 << "$5A"
                                 << "90" << 90 << "";
    QTest::newRow("same value stays as typed") << 100 << "150"
                                               << "150" << 100 << "";
    QTest::newRow("leading zero same value") << 100 << "0100"
                                             << "0100" << 100 << "";
    QTest::newRow("empty") << 90 << ""
                           << "" << 90 << "'' is not a valid integer value.";
    QTest::newRow("letters") << 90 << "9a"
                             << "9a" << 90 << "'9a' is not a valid integer value.";
    QTest::newRow("trailing blank") << 90 << "50 "
                                    << "50 " << 90 << "'50 ' is not a valid integer value.";
}

void Unit1Test::qualityBox()
{
    QFETCH(int, sliderBefore);
    QFETCH(QString, typed);
    QFETCH(QString, boxAfter);
    QFETCH(int, sliderAfter);
    QFETCH(QString, error);

    DialogRecorder dialogs;
    TForm1 form;
    form.RxSlider1->setValue(sliderBefore);
    QCOMPARE(form.Edit2->text(), QString::number(sliderBefore));
    form.Edit2->setText(typed);
    QCOMPARE(form.Edit2->text(), boxAfter);
    QCOMPARE(form.RxSlider1->value(), sliderAfter);
    QCOMPARE(form.CompressionQuality(), sliderAfter);
    QCOMPARE(dialogs.errorTexts(), error.isEmpty() ? QStringList() : QStringList {error});
}

void Unit1Test::typingIntoQualityBox_data()
{
    QTest::addColumn<int>("sliderBefore");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<int>("sliderAfter");
    QTest::addColumn<QString>("errorAtEnd");

    QTest::newRow("letters, Enter") << 90 << "abc"
                                    << "enter"
                                    << "abc" << 90 << "'abc' is not a valid integer value.";
    QTest::newRow("letters, leaving") << 90 << "abc"
                                      << "leave"
                                      << "abc" << 90 << "'abc' is not a valid integer value.";
    QTest::newRow("emptied") << 90 << ""
                             << "enter"
                             << "" << 90 << "'' is not a valid integer value.";
    QTest::newRow("negative") << 90 << "-5"
                              << "enter"
                              << "1" << 1 << "";
    QTest::newRow("above the range") << 90 << "150"
                                     << "leave"
                                     << "100" << 100 << "";
    QTest::newRow("hexadecimal, $5 being the value") << 5 << "$5A"
                                                     << "enter"
                                                     << "90" << 90 << "";
    QTest::newRow("typo mended") << 90 << "9x\b5"
                                 << "enter"
                                 << "95" << 95 << "";
}

// Keyboard edits that are no whole number yet bring no box until the user is
// done; every whole number takes effect at once.
void Unit1Test::typingIntoQualityBox()
{
    QFETCH(int, sliderBefore);
    QFETCH(QString, keys);
    QFETCH(QString, finish);
    QFETCH(QString, boxAfter);
    QFETCH(int, sliderAfter);
    QFETCH(QString, errorAtEnd);

    DialogRecorder dialogs;
    ShownForm shown;
    TForm1& form = *shown.form;
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.RxSlider1->setValue(sliderBefore);
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    form.Edit2->setFocus();
    QTRY_VERIFY(form.Edit2->hasFocus());
    form.Edit2->selectAll();
    QTest::keyClick(form.Edit2, Qt::Key_Backspace);
    TypeKeys(form.Edit2, keys);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
    QCOMPARE(form.Edit2->text(), boxAfter);
    QCOMPARE(form.RxSlider1->value(), sliderAfter);

    FinishTyping(form.Edit2, form.RxSlider1, finish);
    const QStringList expected = errorAtEnd.isEmpty() ? QStringList() : QStringList {errorAtEnd};
    QCOMPARE(dialogs.errorTexts(), expected);
    QCOMPARE(form.Edit2->text(), boxAfter);
    QCOMPARE(form.RxSlider1->value(), sliderAfter);
    // Shown once.
    QTest::keyClick(form.Edit2, Qt::Key_Return);
    QCOMPARE(dialogs.errorTexts(), expected);
}

void Unit1Test::sliderRewritesQualityBox()
{
    DialogRecorder dialogs;
    TForm1 form;
    QSignalSpy edits(form.Edit2, &QLineEdit::textChanged);
    form.RxSlider1->setValue(42);
    QCOMPARE(form.Edit2->text(), QStringLiteral("42"));
    form.RxSlider1->stepUp();
    QCOMPARE(form.Edit2->text(), QStringLiteral("50"));
    form.RxSlider1->setValue(250);
    QCOMPARE(form.Edit2->text(), QStringLiteral("100"));
    QCOMPARE(edits.count(), 3);
}

void Unit1Test::typedChoiceReadsMinusOne()
{
    DialogRecorder dialogs;
    ShownForm shown;
    TForm1& form = *shown.form;
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    form.ComboBox4->setFocus();
    QTest::keyClicks(form.ComboBox4->lineEdit(), "x");
    QCOMPARE(form.Grayscale(), -1);
    QCOMPARE(form.PixelFormat(), 0);
    form.ComboBox4->setCurrentIndex(1);
    QCOMPARE(form.Grayscale(), 1);
    form.FormCreate();
    QCOMPARE(form.Grayscale(), 0);
    QCOMPARE(form.ComboBox4->count(), 2);
}

void Unit1Test::sizeLabel_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("label");
    QTest::newRow("512 is half, to even 0") << 512 << "0 kb";
    QTest::newRow("513") << 513 << "1 kb";
    QTest::newRow("1536 is one and a half, to even 2") << 1536 << "2 kb";
    QTest::newRow("2560 is two and a half, to even 2") << 2560 << "2 kb";
}

void Unit1Test::sizeLabel()
{
    QFETCH(int, bytes);
    QFETCH(QString, label);
    TempDir dir;
    WriteBytes(dir.File("plain.jpg"), std::vector<uint8_t>(static_cast<size_t>(bytes), 0));
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    ClickListItem(form, "plain.jpg");
    QCOMPARE(form.Label1->text(), label);
    QCOMPARE(form.Label1->geometry().right() + 1, 197);
    // The bytes are no JPEG: the label has changed, then the codec's error shows.
    QCOMPARE(dialogs.errorTexts(), QStringList {"JPEG error #52."});
}

void Unit1Test::previewMissingFile()
{
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 40, 30);
    WriteJpegFile(dir, "b.jpg", 20, 10);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    ClickListItem(form, "a.jpg");
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
    const QString label = form.Label1->text();
    QCOMPARE(form.Engine().WorkingImage().Width(), 40);

    std::filesystem::remove(dir.File("b.jpg"));
    ClickListItem(form, "b.jpg");
    QCOMPARE(dialogs.errorTexts(), QStringList {"File not found."});
    QCOMPARE(form.Label1->text(), label);
    QCOMPARE(form.Engine().WorkingImage().Width(), 40);
}

void Unit1Test::previewNotAJpeg()
{
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 40, 30);
    WriteBytes(dir.File("b.jpg"), std::vector<uint8_t>(3000, 'x'));
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    ClickListItem(form, "a.jpg");
    const auto anchor = form.Engine().TextAnchor();
    ClickListItem(form, "b.jpg");
    QCOMPARE(dialogs.errorTexts(), QStringList {"JPEG error #52."});
    QCOMPARE(form.Label1->text(), QStringLiteral("3 kb"));
    QCOMPARE(form.Engine().WorkingImage().Width(), 40);
    QCOMPARE(form.Engine().WorkingImage().Height(), 30);
    QVERIFY(form.Engine().TextAnchor() == anchor);
    QCOMPARE(form.Image1->image().width(), 40);
}

void Unit1Test::previewReadOnlyFile()
{
    // Opening for reading only is enough to measure the file. (Run as root
    // the permission bits do not stop a write open; the test then only shows
    // that the read-only file previews.)
    TempDir dir;
    WriteJpegFile(dir, "locked.jpg", 24, 16);
    ::chmod(dir.File("locked.jpg").c_str(), 0444);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    ClickListItem(form, "locked.jpg");
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
    QCOMPARE(form.Engine().WorkingImage().Width(), 24);
    QVERIFY(form.Label1->text().endsWith(QStringLiteral(" kb")));
}

void Unit1Test::deselectingClickKeepsPreview()
{
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 40, 30);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    ClickListItem(form, "a.jpg");
    const QString label = form.Label1->text();
    ::unlink(dir.File("a.jpg").c_str());
    // Ctrl+click deselects the current item: nothing to measure or show.
    ClickListItem(form, "a.jpg", Qt::ControlModifier);
    QCOMPARE(form.Engine().Listing().SelectedPath(), std::string());
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
    QCOMPARE(form.Label1->text(), label);
    QCOMPARE(form.Engine().WorkingImage().Width(), 40);
}

void Unit1Test::typingAFolderPath_data()
{
    // Typed after the temporary folder's own path, which is typed key by key too.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("errorAtEnd");

    QTest::newRow("a folder") << "/Photos"
                              << "enter"
                              << "Photos" << 2 << "";
    QTest::newRow("a typo mended") << "/Photoz\bs"
                                   << "leave"
                                   << "Photos" << 2 << "";
    QTest::newRow("a file") << "/Photos/b.jpg"
                            << "enter"
                            << "Photos" << 1 << "";
    QTest::newRow("nothing, Enter") << "/Nothing"
                                    << "enter"
                                    << "" << 1 << "File not found.";
    QTest::newRow("nothing, leaving") << "/Nothing"
                                      << "leave"
                                      << "" << 1 << "File not found.";
}

// A typed text that names nothing yet leaves the listing as it is and brings
// no box; each text that names a folder or file is listed at once.
void Unit1Test::typingAFolderPath()
{
    QFETCH(QString, keys);
    QFETCH(QString, finish);
    QFETCH(QString, listed);
    QFETCH(int, count);
    QFETCH(QString, errorAtEnd);

    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "Photos");
    WriteJpegFile(dir, "top.jpg", 8, 8);
    WriteJpegFile(dir, "Photos/a.jpg", 8, 8);
    WriteJpegFile(dir, "Photos/b.jpg", 8, 8);
    const std::filesystem::path folder = std::filesystem::canonical(dir.Path());
    DialogRecorder dialogs;
    ShownForm shown;
    TForm1& form = *shown.form;
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.DirectoryEdit1->setFocus();
    QTRY_VERIFY(form.DirectoryEdit1->hasFocus());
    TypeKeys(form.DirectoryEdit1, Native(folder) + keys);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
    QCOMPARE(form.DirectoryEdit1->text(), TextAfterKeys(Native(folder) + keys));
    const std::filesystem::path expected = listed.isEmpty() ? folder : folder / listed.toStdString();
    QCOMPARE(form.Engine().Listing().Folder(), expected.string());
    QCOMPARE(form.Engine().Listing().Count(), count);
    QCOMPARE(ListedRows(form), count);

    FinishTyping(form.DirectoryEdit1, form.FileListBox1, finish);
    const QStringList errors = errorAtEnd.isEmpty() ? QStringList() : QStringList {errorAtEnd};
    QCOMPARE(dialogs.errorTexts(), errors);
    QCOMPARE(form.Engine().Listing().Folder(), expected.string());
    QCOMPARE(form.Engine().Listing().Count(), count);
}

// A paste and a text set from code report at once, as before.
void Unit1Test::pastedOrSetTextReportsAtOnce()
{
    DialogRecorder dialogs;
    ShownForm shown;
    TForm1& form = *shown.form;
    const std::string listed = form.Engine().Listing().Folder();
    QApplication::clipboard()->setText(QStringLiteral("/no/such/folder"));
    if (QApplication::clipboard()->text() == QStringLiteral("/no/such/folder")) {
        QTest::keyClick(form.DirectoryEdit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(dialogs.errorTexts(), QStringList {"File not found."});
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        form.Edit2->selectAll();
        QTest::keyClick(form.Edit2, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(dialogs.errors.size(), size_t(2));
        QCOMPARE(dialogs.errors.back().text, QStringLiteral("'abc' is not a valid integer value."));
        dialogs.errors.clear();
    }
    form.DirectoryEdit1->setText(QStringLiteral("/no/such/other"));
    form.Edit2->setText(QStringLiteral("x"));
    QCOMPARE(dialogs.errorTexts(), (QStringList {"File not found.", "'x' is not a valid integer value."}));
    // Nothing is held for later.
    QTest::keyClick(form.DirectoryEdit1, Qt::Key_Return);
    QTest::keyClick(form.Edit2, Qt::Key_Return);
    QCOMPARE(dialogs.errors.size(), size_t(2));
    QCOMPARE(form.Engine().Listing().Folder(), listed);
}

// A file's path typed once no longer empties the folders chosen after it.
void Unit1Test::typedFileNameLastsForItsFolderOnly()
{
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "Photos");
    std::filesystem::create_directory(dir.Path() / "Other");
    WriteJpegFile(dir, "Photos/a.jpg", 8, 8);
    WriteJpegFile(dir, "Photos/b.jpg", 8, 8);
    for (const char* name : {"Other/x.jpg", "Other/y.jpg", "Other/z.jpg"})
        WriteJpegFile(dir, name, 8, 8);
    DialogRecorder dialogs;
    ShownForm shown;
    TForm1& form = *shown.form;
    TypeKeys(form.DirectoryEdit1, Native(dir.Path() / "Photos" / "a.jpg"));
    QCOMPARE(ListedRows(form), 1);
    QCOMPARE(form.Engine().Listing().Mask(), std::string("a.jpg"));

    const QString other = Native(dir.Path() / "Other");
    vellumark::FolderEdit::chooseFolder = [&](QWidget*, const QString&) { return other; };
    form.DirectoryEdit1->button()->click();
    vellumark::FolderEdit::chooseFolder = nullptr;
    QCOMPARE(form.DirectoryEdit1->text(), other);
    QCOMPARE(form.Engine().Listing().Mask(), std::string("*.jpg"));
    QCOMPARE(ListedRows(form), 3);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::typedSelectedFileMovesTheCurrentItem()
{
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 8, 8);
    WriteJpegFile(dir, "b.jpg", 8, 8);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    ClickListItem(form, "a.jpg");
    ClickListItem(form, "b.jpg", Qt::ControlModifier);
    QCOMPARE(form.FileListBox1->currentIndex().row(), 1);
    // a.jpg is selected, so naming it only moves the focus entry there.
    form.DirectoryEdit1->setText(Native(dir.Path() / "a.jpg"));
    QCOMPARE(form.Engine().Listing().Count(), 2);
    QCOMPARE(form.Engine().Listing().FocusIndex(), 0);
    QCOMPARE(form.FileListBox1->currentIndex().row(), 0);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::stretchToggle()
{
    TempDir dir;
    WriteJpegFile(dir, "big.jpg", 900, 700);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    form.CheckBox1->setChecked(true);
    QVERIFY(form.Image1->stretch());
    ClickListItem(form, "big.jpg");
    QTRY_COMPARE(form.Image1->size(), form.ScrollBox1->viewport()->size());
    form.CheckBox1->click();
    QVERIFY(!form.Image1->stretch());
    QTRY_COMPARE(form.Image1->size(), QSize(900, 700));
    QCOMPARE(form.Engine().WorkingImage().Width(), 900);
}

void Unit1Test::previewShowsTheStampTheRunDraws_data()
{
    QTest::addColumn<bool>("stretched");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("full size") << false << QSize(300, 200);
    QTest::newRow("stretched") << true << QSize(300, 200);
    // Larger than the area: the layer is made for the screen's pixels.
    QTest::newRow("stretched, shown smaller") << true << QSize(1500, 1000);
}

void Unit1Test::previewShowsTheStampTheRunDraws()
{
    QFETCH(bool, stretched);
    QFETCH(QSize, picture);
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", picture.width(), picture.height());
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    form.CheckBox1->setChecked(stretched);
    form.Edit1->setText(QStringLiteral("Lake Geneva"));
    form.Edit3->setText(QString::number(picture.width() / 15));
    form.RxSpinEdit2->setText(QStringLiteral("50"));
    form.ColorComboBox1->setColorValue(255);
    form.CheckBox6->setChecked(true);
    ClickListItem(form, "a.jpg");
    QVERIFY(!form.Image1->stampRect().isEmpty());
    const QSize viewport = form.ScrollBox1->viewport()->size();
    QCOMPARE(form.Image1->stampOverlay().OnGrid(),
        stretched && (picture.width() > viewport.width() || picture.height() > viewport.height()));
    const QImage withLayer = form.Image1->grab().toImage();
    QCOMPARE(withLayer.size(), stretched ? viewport : picture);

    form.Button5->click();
    QVERIFY(std::filesystem::exists(dir.File("a_New.jpg")));
    // The run drew the stamp into the picture: no layer over it, and the
    // preview looks as it did with the layer.
    QVERIFY(form.Image1->stampRect().isEmpty());
    const QImage stamped = form.Image1->grab().toImage();
    QCOMPARE(stamped.size(), withLayer.size());
    // Shown smaller, the display samples the stamped photo at points where
    // the layer holds what covers each screen pixel: they are compared over
    // blocks of 3 x 3 screen pixels, which a layer a screen pixel off
    // still misses by a third of the red.
    const bool onGrid = picture.width() > viewport.width() || picture.height() > viewport.height();
    const int block = stretched && onGrid ? 3 : 1;
    int apart = 0;
    for (int y = 0; y + block <= stamped.height(); y += block)
        for (int x = 0; x + block <= stamped.width(); x += block) {
            int sums[2][3] = {};
            for (int dy = 0; dy < block; ++dy)
                for (int dx = 0; dx < block; ++dx)
                    for (int k = 0; k < 2; ++k) {
                        const QRgb c = (k == 0 ? stamped : withLayer).pixel(x + dx, y + dy);
                        sums[k][0] += qRed(c), sums[k][1] += qGreen(c), sums[k][2] += qBlue(c);
                    }
            int d = 0;
            for (int i = 0; i < 3; ++i)
                d = std::max(d, std::abs(sums[0][i] - sums[1][i]) / (block * block));
            // Scaled, the layer's edges are smoothed on their own, a few levels apart;
            // a layer a scaled pixel off would differ by the whole red.
            apart += d > (stretched ? 64 : 0) ? 1 : 0;
        }
    QCOMPARE(apart, 0);

    // A later choice shows the file afresh with the layer, as a click does:
    // never the stamp the choices no longer make.
    form.Edit1->setText(QStringLiteral("Other"));
    QVERIFY(!form.Image1->stampRect().isEmpty());
    const QImage afresh = form.Image1->grab().toImage();
    ClickListItem(form, "a.jpg");
    QCOMPARE(form.Image1->grab().toImage(), afresh);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

// At full size a large photo shows a part at a time: a stamp larger than
// that part is drawn where it shows, and scrolling to it shows it, as the run
// draws it.
void Unit1Test::fullSizeLayerCoversWhatTheViewportShows()
{
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 1500, 1000);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    form.Edit1->setText(QStringLiteral("Lake Geneva, Switzerland"));
    form.Edit3->setText(QStringLiteral("150"));
    form.RxSpinEdit2->setText(QStringLiteral("45"));
    ClickListItem(form, "a.jpg");
    // The stamp lies below the middle, far wider than the viewport, which
    // shows the top left.
    const vellumark::StampOverlay& layer = form.Image1->stampOverlay();
    QVERIFY(layer.inkTop > 500);
    QVERIFY(layer.inkRight - layer.inkLeft > 1000);
    QVERIFY(form.Image1->stampRect().isEmpty());
    form.ScrollBox1->verticalScrollBar()->setValue(form.ScrollBox1->verticalScrollBar()->maximum());
    QTRY_VERIFY(!form.Image1->stampRect().isEmpty());
    const QRect part = form.Image1->visiblePart();
    QVERIFY(part.bottom() == 999 && part.height() < 1000);
    QVERIFY(part.contains(form.Image1->stampRect()));
    // Only the part shown is drawn, yet every pixel of it is the run's.
    const std::vector<uint32_t> pixels = layer.pixels;
    const QRect rect = form.Image1->stampRect();
    form.Button5->click();
    const vellumark::Bitmap& stamped = form.Engine().WorkingImage();
    int changed = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const uint32_t word = pixels[static_cast<size_t>(y - rect.top()) * rect.width() + (x - rect.left())];
            if (word == 0)
                continue;
            ++changed;
            // A colour value holds red in its lowest byte, the layer's word in its third.
            const uint32_t run = stamped.PixelColor(x, y);
            QCOMPARE(word, 0xFF000000u | (run & 0xFFu) << 16 | (run & 0xFF00u) | (run >> 16 & 0xFFu));
        }
    QVERIFY(changed > 100);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::stampLayerFollowsEveryStampChoice()
{
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 400, 300);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    form.RxSpinEdit2->setText(QStringLiteral("50"));
    ClickListItem(form, "a.jpg");
    QVERIFY(!form.Image1->stampRect().isEmpty());

    struct Step {
        const char* name;
        std::function<void(TForm1&)> change;
        bool shown; // whether a layer is shown afterwards
    };
    const Step steps[] = {
        {"text", [](TForm1& f) { f.Edit1->setText(QStringLiteral("Lake Geneva")); }, true},
        {"size", [](TForm1& f) { f.Edit3->setText(QStringLiteral("24")); }, true},
        {"size not a number", [](TForm1& f) { f.Edit3->setText(QStringLiteral("2a")); }, false},
        {"size again", [](TForm1& f) { f.Edit3->setText(QStringLiteral("18")); }, true},
        {"typeface", [](TForm1& f) { f.FontComboBox1->setFontName(QStringLiteral("DejaVu Serif")); }, true},
        {"text colour", [](TForm1& f) { f.ColorComboBox1->setColorValue(0x123456); }, true},
        {"box", [](TForm1& f) { f.CheckBox6->setChecked(true); }, true},
        {"box colour", [](TForm1& f) { f.ColorComboBox2->setColorValue(255); }, true},
        {"left offset", [](TForm1& f) { f.RxSpinEdit1->setText(QStringLiteral("20")); }, true},
        {"bottom offset", [](TForm1& f) { f.RxSpinEdit2->setText(QStringLiteral("70")); }, true},
        {"pixels", [](TForm1& f) { f.RadioButton2->click(); }, true},
        {"show stamp off", [](TForm1& f) { f.Image1->showStampAction()->trigger(); }, false},
        {"show stamp on", [](TForm1& f) { f.Image1->showStampAction()->trigger(); }, true},
    };
    QImage previous = form.Image1->grab().toImage();
    for (const Step& step : steps) {
        step.change(form);
        const QImage now = form.Image1->grab().toImage();
        QVERIFY2(now != previous, step.name);
        QVERIFY2(form.Image1->stampRect().isEmpty() != step.shown, step.name);
        previous = now;
    }
    // What the run reads stayed as it was: the next run sets the attributes.
    QCOMPARE(form.Engine().Attributes().FontName, std::string("MS Sans Serif"));
    QCOMPARE(form.Engine().WorkingImage().Width(), 400);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

// The run cuts a text that leaves the picture where the offsets put it; while
// the preview's layer shows it, the status bar says which edge and how far.
void Unit1Test::statusBarSaysWhereTheTextRunsOff_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("offsetX");
    QTest::addColumn<QString>("offsetY");
    QTest::addColumn<QString>("said"); // a regular expression; empty: nothing
    QTest::newRow("inside") << "12"
                            << "5"
                            << "50" << QString();
    // 5 % of 300 up is 15 pixels for a cell of about 56.
    QTest::newRow("bottom") << "36"
                            << "5"
                            << "5"
                            << "^The text runs \\d+ px past the bottom edge$";
    QTest::newRow("left and top") << "12"
                                  << "-3"
                                  << "110"
                                  << "^The text runs \\d+ px past the top edge and \\d+ px past the left edge$";
    QTest::newRow("right") << "12"
                           << "95"
                           << "50"
                           << "^The text runs \\d+ px past the right edge$";
    QTest::newRow("wholly below") << "12"
                                  << "5"
                                  << "-20"
                                  << "^The text runs \\d+ px past the bottom edge$";
}

void Unit1Test::statusBarSaysWhereTheTextRunsOff()
{
    QFETCH(QString, size);
    QFETCH(QString, offsetX);
    QFETCH(QString, offsetY);
    QFETCH(QString, said);
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 400, 300);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    ClickListItem(form, "a.jpg");
    form.Edit3->setText(size);
    form.RxSpinEdit1->setText(offsetX);
    form.RxSpinEdit2->setText(offsetY);
    const QString message = form.StatusBar1->currentMessage();
    if (said.isEmpty())
        QVERIFY2(message.isEmpty(), qPrintable(message));
    else
        QVERIFY2(QRegularExpression(said).match(message).hasMatch(), qPrintable(message));
    if (said.isEmpty())
        return;
    // Moved back inside, or the layer off, the bar says nothing more.
    form.Image1->showStampAction()->trigger();
    QCOMPARE(form.StatusBar1->currentMessage(), QString());
    form.Image1->showStampAction()->trigger();
    QCOMPARE(form.StatusBar1->currentMessage(), message);
    form.Edit3->setText(QStringLiteral("8"));
    form.RxSpinEdit1->setText(QStringLiteral("5"));
    form.RxSpinEdit2->setText(QStringLiteral("50"));
    QCOMPARE(form.StatusBar1->currentMessage(), QString());
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::stampOverrunText_data()
{
    QTest::addColumn<QList<qint64>>("ink"); // left, top, right, bottom
    QTest::addColumn<QString>("text");
    // On a 400 x 300 picture.
    QTest::newRow("inside") << QList<qint64> {10, 10, 390, 290} << QString();
    QTest::newRow("touching the edges") << QList<qint64> {0, 0, 400, 300} << QString();
    QTest::newRow("bottom") << QList<qint64> {10, 280, 200, 318} << "The text runs 18 px past the bottom edge";
    QTest::newRow("two edges") << QList<qint64> {-4, 200, 430, 250}
                               << "The text runs 4 px past the left edge and 30 px past the right edge";
    QTest::newRow("three edges")
        << QList<qint64> {-1, -2, 401, 250}
        << "The text runs 2 px past the top edge, 1 px past the left edge and 1 px past the right edge";
    QTest::newRow("no ink") << QList<qint64> {0, 0, 0, 0} << QString();
}

void Unit1Test::stampOverrunText()
{
    QFETCH(QList<qint64>, ink);
    QFETCH(QString, text);
    vellumark::StampOverlay overlay;
    overlay.inkLeft = ink[0];
    overlay.inkTop = ink[1];
    overlay.inkRight = ink[2];
    overlay.inkBottom = ink[3];
    overlay.pictureWidth = 400;
    overlay.pictureHeight = 300;
    QCOMPARE(vellumark::StampOverrunText(overlay), text);
}

void Unit1Test::runAnswersOverwriteQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes replaces") << true;
    QTest::newRow("no keeps") << false;
}

void Unit1Test::runAnswersOverwriteQuestion()
{
    QFETCH(bool, answer);
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 40, 30);
    WriteBytes(dir.File("a_New.jpg"), {'o', 'l', 'd'});
    const auto source = ReadBytes(dir.File("a.jpg"));
    DialogRecorder dialogs;
    dialogs.answer = answer;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    form.Button5->click();
    QCOMPARE(dialogs.questions, QStringList {"File Exists. Overwrite?"});
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
    QCOMPARE(form.windowTitle(), QStringLiteral("a.jpg"));
    QCOMPARE(ReadBytes(dir.File("a.jpg")), source);
    const auto output = ReadBytes(dir.File("a_New.jpg"));
    if (answer) {
        QCOMPARE(vellumark::test::DecodeJpegStream(output).width, 40);
    } else {
        QCOMPARE(output, (std::vector<uint8_t> {'o', 'l', 'd'}));
    }
    // A refused overwrite writes nothing and is counted as kept.
    const QString done = form.Progress()->label()->text();
    if (answer)
        QVERIFY2(done.startsWith(QStringLiteral("1 file stamped in ")), qPrintable(done));
    else
        QCOMPARE(done, QStringLiteral("0 files written; 1 existing file kept"));
    QVERIFY(form.Button5->isEnabled());
    QVERIFY(form.FileListBox1->isEnabled());
    QVERIFY(form.DirectoryEdit1->isEnabled());
}

void Unit1Test::runFailureIsShown()
{
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 40, 30);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    form.Edit3->setText("abc");
    form.Button5->click();
    QCOMPARE(dialogs.errorTexts(), QStringList {"'abc' is not a valid integer value."});
    QCOMPARE(dialogs.errors.front().title, vellumark::ApplicationTitle());
    QCOMPARE(form.Progress()->label()->text(), QStringLiteral("0 files stamped before a failure"));
    QVERIFY(!std::filesystem::exists(dir.File("a_New.jpg")));
    QVERIFY(form.Button5->isEnabled());
}

void Unit1Test::nestedStartPreviewAndFolderChangeDoNothing()
{
    TempDir dir;
    TempDir other;
    WriteJpegFile(dir, "a.jpg", 40, 30);
    WriteJpegFile(dir, "b.jpg", 600, 400);
    WriteJpegFile(other, "c.jpg", 8, 8);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    ClickListItem(form, "a.jpg");
    const QString label = form.Label1->text();
    const std::string listed = form.Engine().Listing().Folder();

    bool ranInside = false;
    QTimer::singleShot(0, &form, [&] {
        ranInside = form.Engine().Running();
        QVERIFY(!form.Button5->isEnabled());
        QVERIFY(!form.FileListBox1->isEnabled());
        QVERIFY(!form.DirectoryEdit1->isEnabled());
        form.Button5Click(); // a second Start
        form.Engine().Listing().SetSelected(0, false);
        form.Engine().Listing().SetSelected(1, true);
        form.Engine().Listing().SetFocusIndex(1);
        form.FileListBox1Click(); // a preview of b.jpg
        form.DirectoryEdit1->setText(Native(other.Path())); // a folder change
    });
    form.Button5->click();

    QVERIFY(ranInside);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
    QVERIFY(dialogs.questions.isEmpty()); // a nested run would have met a_New.jpg
    QCOMPARE(form.Label1->text(), label);
    QCOMPARE(form.Engine().WorkingImage().Width(), 40);
    QCOMPARE(form.Engine().Listing().Folder(), listed);
    QVERIFY(std::filesystem::exists(dir.File("a_New.jpg")));
    QVERIFY(!std::filesystem::exists(dir.File("b_New.jpg")));
    QVERIFY(!std::filesystem::exists(other.File("c_New.jpg")));
    QVERIFY(form.Button5->isEnabled());
}

void Unit1Test::keysTypedDuringRunChangeNoOption()
{
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 40, 30);
    WriteJpegFile(dir, "b.jpg", 20, 10);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.RadioButton4->setChecked(true);

    QWidget* focusDuringRun = nullptr;
    QTimer::singleShot(0, &form, [&] {
        focusDuringRun = QApplication::focusWidget();
        // Typed as the user types: to whatever has the focus.
        QTest::keyClicks(nullptr, "ZZZ");
    });
    QTest::mouseClick(form.Button5, Qt::LeftButton);

    QCOMPARE(form.Edit1->text(), QStringLiteral("Vellumark"));
    QCOMPARE(focusDuringRun, &form);
    QCOMPARE(QApplication::focusWidget(), form.Button5);
    QVERIFY(std::filesystem::exists(dir.File("b_New.jpg")));
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::runProgressInTheStatusBar()
{
    TempDir dir;
    // A name far wider than the window.
    const std::string longName = std::string(200, 'c') + ".jpg";
    for (const std::string& name : {std::string("a.jpg"), std::string("b.jpg"), longName})
        WriteJpegFile(dir, name, 40, 30);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    const QSize size = form.size();
    form.RadioButton4->setChecked(true);
    vellumark::StatusText* status = form.Progress()->label();
    QCOMPARE(status->parentWidget(), form.StatusBar1);
    QVERIFY(form.StatusBar1->isSizeGripEnabled());
    QCOMPARE(status->text(), QString());

    // Every file shown, however quick the run.
    StatusWatch watch(form);
    form.Button5->click();
    QCOMPARE(watch.texts,
        (QStringList {
            "1 of 3 \u2014 a.jpg", "2 of 3 \u2014 b.jpg", "3 of 3 \u2014 " + QString::fromStdString(longName)}));
    // The status bar keeps the window's size.
    QCOMPARE(form.size(), size);
    QVERIFY(form.minimumWidth() < size.width());
    QVERIFY2(QRegularExpression(QStringLiteral("^3 files stamped in \\d+\\.\\d s$")).match(status->text()).hasMatch(),
        qPrintable(status->text()));
    // The caption still names the last file.
    QCOMPARE(form.windowTitle(), QString::fromStdString(longName));
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));

    // The bar and the way out show only while a run lasts.
    QVERIFY(!form.Progress()->bar()->isVisible());
    QVERIFY(!form.Progress()->hint()->isVisible());
    QVERIFY(status->toolTip().isEmpty());
}

void Unit1Test::runProgressShowsTheCaptionsFileABarAndTheWayOut()
{
    TempDir dir;
    const QStringList names = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"};
    for (const QString& name : names)
        WriteJpegFile(dir, name.toStdString(), 40, 30);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    form.RadioButton4->setChecked(true);
    QVERIFY(!form.Progress()->bar()->isVisible());

    // What the window shows each time it gets to paint during the run.
    QStringList seen;
    StatusWatch watch(form);
    watch.onTick = [&] {
        if (!form.Engine().Running())
            return;
        const QProgressBar* bar = form.Progress()->bar();
        seen << QStringLiteral("%1 | %2 | %3/%4 %5 | %6")
                    .arg(form.Progress()->label()->text(), form.windowTitle())
                    .arg(bar->value())
                    .arg(bar->maximum())
                    .arg(bar->isVisible() ? "shown" : "hidden", form.Progress()->hint()->text());
    };
    form.Button5->click();
    QVERIFY(!seen.isEmpty());
    for (const QString& line : seen) {
        const QStringList parts = line.split(QStringLiteral(" | "));
        // The status bar names the file the caption names.
        QVERIFY2(parts[0].endsWith(QStringLiteral(" \u2014 ") + parts[1]), qPrintable(line));
        // The bar has the pass's count and at most the files done, shown.
        const int index = parts[0].section(QLatin1Char(' '), 0, 0).toInt();
        const QRegularExpressionMatch bar = QRegularExpression(QStringLiteral("^(\\d+)/6 shown$")).match(parts[2]);
        QVERIFY2(bar.hasMatch() && bar.captured(1).toInt() <= index - 1, qPrintable(line));
        QVERIFY2(parts[3].endsWith(QStringLiteral("Esc stops")), qPrintable(line));
    }
    QVERIFY(!form.Progress()->bar()->isVisible());
    QVERIFY(!form.Progress()->hint()->isVisible());
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::timeLeft_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("two files are too few") << qint64(20000) << 2 << 100 << "";
    QTest::newRow("under a second is too soon") << qint64(900) << 10 << 100 << "";
    QTest::newRow("the last file") << qint64(9000) << 9 << 9 << "";
    QTest::newRow("a few seconds") << qint64(3000) << 3 << 10 << "a few seconds left";
    QTest::newRow("seconds in fives") << qint64(3000) << 3 << 15 << "about 15 s left";
    QTest::newRow("almost a minute") << qint64(3000) << 3 << 61 << "about 1 min left";
    QTest::newRow("minutes") << qint64(30000) << 100 << 1000 << "about 5 min left";
    QTest::newRow("hours") << qint64(60000) << 10 << 1000 << "about 1 h 39 min left";
}

void Unit1Test::timeLeft()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(int, done);
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(vellumark::TimeLeftText(elapsedMs, done, count), text);
}

void Unit1Test::runEndText_data()
{
    using vellumark::RunEnd;
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QStringList>("damaged");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    const auto end = [](RunEnd e) { return static_cast<int>(e); };
    QTest::newRow("plain") << end(RunEnd::Completed) << 200 << 0 << QStringList() << "200 files stamped in 7.1 s"
                           << "200 files stamped in 7.1 s";
    QTest::newRow("one") << end(RunEnd::Completed) << 1 << 0 << QStringList() << "1 file stamped in 7.1 s"
                         << "1 file stamped in 7.1 s";
    QTest::newRow("every question answered no")
        << end(RunEnd::Completed) << 0 << 100 << QStringList() << "0 files written; 100 existing files kept"
        << "0 files written in 7.1 s\n100 existing files kept";
    QTest::newRow("some kept") << end(RunEnd::Completed) << 98 << 2 << QStringList()
                               << "98 files stamped; 2 existing files kept"
                               << "98 files stamped in 7.1 s\n2 existing files kept";
    QTest::newRow("damaged") << end(RunEnd::Completed) << 6 << 0 << QStringList {"C4.jpg"}
                             << "6 files stamped; 1 damaged (gray where data was missing): C4.jpg"
                             << "6 files stamped in 7.1 s\n1 damaged (gray where data was missing):\nC4.jpg";
    QTest::newRow("kept and damaged")
        << end(RunEnd::Completed) << 5 << 1 << QStringList {"C4.jpg", "C9.jpg"}
        << "5 files stamped; 1 existing file kept; 2 damaged (gray where data was missing): C4.jpg, C9.jpg"
        << "5 files stamped in 7.1 s\n1 existing file kept\n2 damaged (gray where data was missing):\nC4.jpg\nC9.jpg";
    QTest::newRow("stopped") << end(RunEnd::Stopped) << 12 << 0 << QStringList() << "Stopped: 12 files stamped in 7.1 s"
                             << "Stopped: 12 files stamped in 7.1 s";
    QTest::newRow("stopped with kept") << end(RunEnd::Stopped) << 3 << 4 << QStringList()
                                       << "Stopped: 3 files stamped; 4 existing files kept"
                                       << "Stopped: 3 files stamped in 7.1 s\n4 existing files kept";
    QTest::newRow("failed") << end(RunEnd::Failed) << 3 << 0 << QStringList() << "3 files stamped before a failure"
                            << "3 files stamped before a failure";
    QTest::newRow("failed with kept and damaged")
        << end(RunEnd::Failed) << 3 << 1 << QStringList {"b.jpg"}
        << "3 files stamped before a failure; 1 existing file kept; 1 damaged (gray where data was missing): b.jpg"
        << "3 files stamped before a failure\n1 existing file kept\n1 damaged (gray where data was missing):\nb.jpg";
}

void Unit1Test::runEndText()
{
    QFETCH(int, end);
    QFETCH(int, written);
    QFETCH(int, kept);
    QFETCH(QStringList, damaged);
    QFETCH(QString, text);
    QFETCH(QString, details);
    const vellumark::RunTally tally {written, kept, damaged, {}};
    QCOMPARE(vellumark::RunEndText(static_cast<vellumark::RunEnd>(end), tally, 7100), text);
    QCOMPARE(vellumark::RunEndDetails(static_cast<vellumark::RunEnd>(end), tally, 7100), details);
}

void Unit1Test::runEndTextNamesPhotosSavedWhole()
{
    vellumark::RunTally tally {6, 0, {}, {"scan.jpg (CMYK colours)", "old.jpg (arithmetic coding)"}};
    QCOMPARE(vellumark::RunEndText(vellumark::RunEnd::Completed, tally, 7100),
        QStringLiteral("6 files stamped; 2 saved whole: scan.jpg (CMYK colours), old.jpg (arithmetic coding)"));
    QCOMPARE(vellumark::RunEndDetails(vellumark::RunEnd::Completed, tally, 7100),
        QStringLiteral("6 files stamped in 7.1 s\n2 saved whole at the chosen quality, as their blocks could not be "
                       "kept:\nscan.jpg (CMYK colours)\nold.jpg (arithmetic coding)"));
    // Resized photos are told once, however many there were.
    tally = {40, 0, {}, {}};
    tally.resizedWhole = 37;
    QCOMPARE(vellumark::RunEndText(vellumark::RunEnd::Completed, tally, 7100),
        QStringLiteral("40 files stamped; resized photos encoded whole"));
    QCOMPARE(vellumark::RunEndDetails(vellumark::RunEnd::Completed, tally, 7100),
        QStringLiteral("40 files stamped in 7.1 s\nResized photos encoded whole at the chosen quality, as their "
                       "blocks cannot be kept"));
}

void Unit1Test::summaryNamesKeptAndDamagedFiles()
{
    TempDir dir;
    JpegFixture fixture;
    fixture.width = 320;
    fixture.height = 240;
    std::vector<uint8_t> cut = vellumark::test::MakeJpeg(fixture);
    cut.resize(vellumark::test::FindMarker(cut, 0xDA) + 300);
    // Names long enough that all of them do not fit the status bar.
    QStringList damaged;
    for (int i = 1; i <= 12; ++i) {
        const QString name = QStringLiteral("a damaged photo with a long name %1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        WriteBytes(dir.File(name.toStdString()), cut);
        damaged << name;
    }
    // z_New.jpg stays, and is stamped itself into z_New_New.jpg.
    WriteJpegFile(dir, "z.jpg", 40, 30);
    WriteJpegFile(dir, "z_New.jpg", 40, 30);
    DialogRecorder dialogs;
    dialogs.answer = false;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    form.RadioButton4->setChecked(true);
    form.Button5->click();
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
    QCOMPARE(dialogs.questions, QStringList {"File Exists. Overwrite?"});

    const QString whole = QStringLiteral("13 files stamped; 1 existing file kept; 12 damaged (gray where data was "
                                         "missing): ") +
        damaged.join(QStringLiteral(", "));
    vellumark::StatusText* status = form.Progress()->label();
    QCOMPARE(status->text(), whole);
    // Cut to fit, the tooltip holding every name.
    const QString shownCut = status->shownText();
    QVERIFY2(shownCut.endsWith(QStringLiteral("\u2026")), qPrintable(shownCut));
    QVERIFY(whole.startsWith(shownCut.chopped(1)));
    QVERIFY(status->fontMetrics().horizontalAdvance(shownCut) <= status->contentsRect().width());
    for (const QString& name : damaged)
        QVERIFY2(status->toolTip().contains(QStringLiteral("\n") + name), qPrintable(name));
    QVERIFY(status->toolTip().startsWith(QStringLiteral("13 files stamped in ")));
    QVERIFY(status->toolTip().contains(QStringLiteral("\n1 existing file kept\n")));
    // A wider window shows more of it.
    form.resize(form.width() * 3, form.height());
    QTRY_VERIFY(status->shownText().size() > shownCut.size());
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

// "Keep all" and "Add a number" answer for every existing file, and the
// summary counts what each did.
void Unit1Test::summaryCountsEachOutcomeOfTheExistingFilesRule()
{
    vellumark::RunTally tally {12, 3, {}, {}};
    tally.renamed = 2;
    QCOMPARE(vellumark::RunEndText(vellumark::RunEnd::Completed, tally, 7100),
        QStringLiteral("12 files stamped; 3 existing files kept; 2 written under a new name"));
    QCOMPARE(vellumark::RunEndDetails(vellumark::RunEnd::Completed, tally, 7100),
        QStringLiteral("12 files stamped in 7.1 s\n3 existing files kept\n2 written under a new name"));

    TempDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WriteJpegFile(dir, name, 40, 30);
    WriteBytes(dir.File("a_New.jpg"), {'o', 'l', 'd'});
    WriteBytes(dir.File("b_New.jpg"), {'o', 'l', 'd'});
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    vellumark::ExtraOptions extras;
    extras.stampOnce = true;
    extras.whenFileExists = vellumark::WhenFileExists::AddNumber;
    form.SetExtras(extras);
    form.RadioButton4->setChecked(true);
    form.Button5->click();
    QVERIFY(dialogs.questions.isEmpty());
    QCOMPARE(form.Progress()->label()->text(), QStringLiteral("3 files stamped; 2 written under a new name"));
    QVERIFY(QFileInfo::exists(dir.File("b_New (2).jpg").c_str()));

    extras.whenFileExists = vellumark::WhenFileExists::KeepAll;
    form.SetExtras(extras);
    form.Button5->click();
    QVERIFY(dialogs.questions.isEmpty());
    QCOMPARE(form.Progress()->label()->text(), QStringLiteral("0 files written; 3 existing files kept"));
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::summaryTimeLeavesOutTheQuestions()
{
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 40, 30);
    WriteBytes(dir.File("a_New.jpg"), {'o', 'l', 'd'});
    DialogRecorder dialogs;
    constexpr int kAnsweringMs = 1500;
    dialogs.onQuestion = [] { QThread::msleep(kAnsweringMs); };
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    QElapsedTimer wall;
    wall.start();
    form.Button5->click();
    const qint64 wallMs = wall.elapsed();
    const QString done = form.Progress()->label()->text();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^1 file stamped in (\\d+\\.\\d) s$")).match(done);
    QVERIFY2(match.hasMatch(), qPrintable(done));
    // Shown to a tenth of a second: no more than the click took without the question.
    QVERIFY2(match.captured(1).toDouble() <= (wallMs - kAnsweringMs) / 1000.0 + 0.05, qPrintable(done));
}

void Unit1Test::secondStartStampsThePhotoOnScreen()
{
    TempDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WriteJpegFile(dir, name, 40, 30);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    ClickListItem(form, "c.jpg");
    form.Button5->click();
    QCOMPARE(form.windowTitle(), QStringLiteral("c.jpg"));
    // The re-read lists the output too; the current item is still c.jpg.
    QCOMPARE(ListedRows(form), 4);
    QCOMPARE(form.FileListBox1->currentIndex().data().toString(), QStringLiteral("c.jpg"));

    // The user changes the text and wants the same photo again.
    form.Edit1->setText(QStringLiteral("Second"));
    form.Button5->click();
    QCOMPARE(dialogs.questions, QStringList {"File Exists. Overwrite?"}); // for c_New.jpg
    QCOMPARE(form.windowTitle(), QStringLiteral("c.jpg"));
    QVERIFY(!std::filesystem::exists(dir.File("a_New.jpg")));

    // A folder the user lists starts at its first file, as before.
    TempDir other;
    form.DirectoryEdit1->setText(Native(other.Path()));
    form.DirectoryEdit1->setText(Native(dir.Path()));
    QCOMPARE(form.Engine().Listing().FocusIndex(), 0);
    QCOMPARE(form.FileListBox1->currentIndex().row(), 0);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::errorBoxesNameTheFileAndTheReason()
{
    TempDir dir;
    WriteBytes(dir.File("b.jpg"), std::vector<uint8_t>(3000, 'x'));
    WriteJpegFile(dir, "a.jpg", 40, 30);
    std::filesystem::create_directory(dir.File("a_New.jpg"));
    const std::filesystem::path folder = std::filesystem::canonical(dir.Path());
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;

    // The message as before; below it the file in full, and why when the
    // system said why.
    ClickListItem(form, "b.jpg");
    ClickListItem(form, "a.jpg");
    form.Button5->click();
    std::filesystem::remove(dir.File("b.jpg"));
    ClickListItem(form, "b.jpg");
    QCOMPARE(
        dialogs.errorTexts(), (QStringList {"JPEG error #52.", "Cannot create file a_New.jpg.", "File not found."}));
    QCOMPARE(dialogs.errors[0].informative, Native(folder / "b.jpg"));
    QCOMPARE(dialogs.errors[1].informative, Native(folder / "a_New.jpg") + QStringLiteral("\nIs a directory"));
    QCOMPARE(dialogs.errors[2].informative, Native(folder / "b.jpg"));
    // A failure of no file has nothing below it.
    form.Edit2->setText(QStringLiteral("x"));
    QCOMPARE(dialogs.errors.back().informative, QString());
}

void Unit1Test::escapeStopsTheRunAfterTheCurrentFile()
{
    TempDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        WriteJpegFile(dir, name, 40, 30);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.RadioButton4->setChecked(true);
    // The stamp text box has the keyboard and passes Escape on.
    form.Edit1->setFocus();
    QTRY_VERIFY(form.Edit1->hasFocus());

    StatusWatch watch(form);
    bool pressed = false;
    watch.onTick = [&] {
        if (!pressed && form.Engine().Running() && form.windowTitle() == QStringLiteral("b.jpg")) {
            pressed = true;
            QTest::keyClick(form.Edit1, Qt::Key_Escape);
        }
    };
    form.Button5->click();

    QVERIFY(pressed);
    QVERIFY(!form.Engine().Running());
    QCOMPARE(form.windowTitle(), QStringLiteral("b.jpg"));
    for (const char* name : {"a_New.jpg", "b_New.jpg"})
        QCOMPARE(vellumark::test::DecodeJpegStream(ReadBytes(dir.File(name))).width, 40);
    for (const char* name : {"c_New.jpg", "d_New.jpg", "e_New.jpg"})
        QVERIFY2(!std::filesystem::exists(dir.File(name)), name);
    QCOMPARE(ListedRows(form), 7); // re-listed with the two outputs
    const QString stopped = form.Progress()->label()->text();
    QVERIFY2(QRegularExpression(QStringLiteral("^Stopped: 2 files stamped in \\d+\\.\\d s$")).match(stopped).hasMatch(),
        qPrintable(stopped));
    QVERIFY(form.isVisible());

    // Outside a run Escape does nothing.
    QTest::keyClick(form.Edit1, Qt::Key_Escape);
    QCOMPARE(form.Progress()->label()->text(), stopped);
    QVERIFY(form.isVisible());
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::closeDuringRunStopsAfterTheCurrentFile()
{
    TempDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WriteJpegFile(dir, name, 40, 30);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    form.RadioButton4->setChecked(true);

    const QString ini = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini");
    bool visibleAfterClose = false;
    bool writtenAtRefusedClose = true;
    QTimer::singleShot(0, &form, [&] {
        form.close();
        visibleAfterClose = form.isVisible() && form.Engine().Running();
        writtenAtRefusedClose = QFile::exists(ini);
    });
    form.Button5->click();

    QVERIFY(visibleAfterClose);
    QVERIFY(!writtenAtRefusedClose);
    // The file being stamped was written whole, the later ones not at all;
    // then the window closed.
    QCOMPARE(vellumark::test::DecodeJpegStream(ReadBytes(dir.File("a_New.jpg"))).width, 40);
    QVERIFY(!std::filesystem::exists(dir.File("b_New.jpg")));
    QVERIFY(!std::filesystem::exists(dir.File("c_New.jpg")));
    QVERIFY(!form.isVisible());
    QVERIFY(form.Engine().WorkingJpeg() == nullptr);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
    QVERIFY(QFile::exists(ini));
}

void Unit1Test::closeReleasesWorkingJpeg()
{
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 40, 30);
    DialogRecorder dialogs;
    ShownForm shown(Native(dir.Path()));
    TForm1& form = *shown.form;
    ClickListItem(form, "a.jpg");
    QVERIFY(form.Engine().WorkingJpeg() != nullptr);
    form.Button1->click();
    QVERIFY(!form.isVisible());
    QVERIFY(form.Engine().WorkingJpeg() == nullptr);
    QVERIFY(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini")));
}

void Unit1Test::remembersChoicesAcrossStarts()
{
    TempDir dir;
    WriteJpegFile(dir, "a.jpg", 40, 30);
    DialogRecorder dialogs;
    {
        ShownForm shown(Native(dir.Path()));
        shown.form->RxSlider1->setValue(42);
        shown.form->CheckBox1->setChecked(true);
        shown.form->close();
    }
    // The next start lists the remembered folder and applies the choices
    // through the ordinary handlers at the first show.
    ShownForm again;
    TForm1& form = *again.form;
    QCOMPARE(form.DirectoryEdit1->text(), Native(dir.Path()));
    QCOMPARE(form.Engine().Listing().Count(), 1);
    QCOMPARE(form.FileListBox1->model()->rowCount(), 1);
    QCOMPARE(form.RxSlider1->value(), 42);
    QCOMPARE(form.Edit2->text(), QStringLiteral("42"));
    QVERIFY(form.Image1->stretch());
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

// "Custom colour…" sets any colour, which is stored as any colour value is
// and comes back at the next start as the list's swatch entry.
void Unit1Test::customColoursAreRememberedAsSwatches()
{
    DialogRecorder dialogs;
    vellumark::ColorComboBox::colorDialogInterceptor = [](int) { return std::optional<int>(0x3366CC); };
    {
        ShownForm shown;
        TForm1& form = *shown.form;
        for (vellumark::ColorComboBox* list : {form.ColorComboBox1, form.ColorComboBox2})
            QCOMPARE(list->itemText(list->count() - 1), QStringLiteral("Custom colour…"));
        form.ColorComboBox2->setCurrentIndex(form.ColorComboBox2->customChoiceIndex());
        QTRY_COMPARE(form.BackgroundColor(), 0x3366CC);
        form.close();
    }
    vellumark::ColorComboBox::colorDialogInterceptor = nullptr;
    QFile ini(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("\r\nColorComboBox2_ColorValue=3368652\r\n"));
    ShownForm again;
    QCOMPARE(again.form->BackgroundColor(), 0x3366CC);
    QCOMPARE(again.form->ColorComboBox2->currentIndex(), again.form->ColorComboBox2->customColorIndex());
    QCOMPARE(again.form->ColorComboBox2->currentText(), QStringLiteral("Custom"));
    QCOMPARE(again.form->ColorComboBox1->currentText(), QStringLiteral("Black"));
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

// The folder box's text is kept as a path: a folder whose name holds a line
// break is listed again at the next start.
void Unit1Test::remembersAFolderWhoseNameHoldsALineBreak()
{
    TempDir dir;
    const std::filesystem::path folder = dir.Path() / "two\nlines";
    std::filesystem::create_directory(folder);
    vellumark::test::WriteJpeg((folder / "a.jpg").string(), {});
    DialogRecorder dialogs;
    {
        ShownForm shown(Native(folder));
        QCOMPARE(shown.form->Engine().Listing().Count(), 1);
        shown.form->close();
    }
    ShownForm again;
    QCOMPARE(again.form->DirectoryEdit1->text(), Native(folder));
    QCOMPARE(again.form->Engine().Listing().Folder(), folder.string());
    QCOMPARE(again.form->Engine().Listing().Count(), 1);
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::firstCloseWritesEveryKey()
{
    DialogRecorder dialogs;
    {
        ShownForm shown;
        shown.form->close();
    }
    QFile ini(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(ini.readAll()).split(QStringLiteral("\r\n"));
    // Keys 2 and 4 to 8 carry this machine's numbers; the rest are fixed.
    const QStringList expected = {"[TForm1]", "FormVersion=0", "Flags=*", "ShowCmd=1", "PixelsPerInch=*",
        "MinMaxPos(*)=*", "MinMaxPos=*", "NormPos(*)=*", "NormPos=*", "Visible=0", "CheckBox2_Checked=True",
        "CheckBox3_Checked=False", "CheckBox4_Checked=False", "CheckBox5_Checked=False",
        "DirectoryEdit1_Text=", "Edit1_Text=Vellumark", "Edit2_Text=90", "Edit3_Text=12",
        "FontComboBox1_FontName=", "RadioButton1_Checked=True", "RadioButton2_Checked=False", "RxSlider1_Value=90",
        "RxSpinEdit1_Value=5", "RxSpinEdit2_Value=5", "CheckBox1_Checked=False", "ColorComboBox1_ColorValue=0",
        "ColorComboBox2_ColorValue=16777215", "CheckBox6_Checked=False", ""};
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // "*" stands for a machine's number in the expected line.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(expected[i]).replace(QStringLiteral("\\*"), QStringLiteral(".*"))));
        QVERIFY2(pattern.match(lines[i]).hasMatch(), qPrintable(lines[i] + QStringLiteral(" ~ ") + expected[i]));
    }
    QVERIFY(lines[5].startsWith(QStringLiteral("MinMaxPos(%1x%2)=")
                                    .arg(QGuiApplication::primaryScreen()->size().width())
                                    .arg(QGuiApplication::primaryScreen()->size().height())));
    QCOMPARE(lines[6].section('=', 1), lines[5].section('=', 1));
    QCOMPARE(lines[8].section('=', 1), lines[7].section('=', 1));
    QVERIFY2(dialogs.errors.empty(), qPrintable(dialogs.errorTexts().join('\n')));
}

void Unit1Test::unwritableSettingsAreReportedTwice()
{
    // A folder where the file should be: nothing can be written there.
    QVERIFY(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).mkdir(QStringLiteral("Vellumark.ini")));
    DialogRecorder dialogs;
    {
        ShownForm shown;
        shown.form->close();
        QCOMPARE(dialogs.errorTexts(), QStringList {"Unable to write to Vellumark.ini."});
        QVERIFY(!shown.form->isVisible());
    }
    // Once more as the window is destroyed, since no save completed.
    QCOMPARE(
        dialogs.errorTexts(), QStringList({"Unable to write to Vellumark.ini.", "Unable to write to Vellumark.ini."}));
}

void Unit1Test::restoreShowsOnlyTheFolderError()
{
    QFile ini(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[TForm1]\r\nDirectoryEdit1_Text=/no/such/folder\r\nEdit2_Text=abc\r\nRxSlider1_Value=90\r\n"
              "CheckBox5_Checked=True\r\n");
    ini.close();
    DialogRecorder dialogs;
    ShownForm shown;
    TForm1& form = *shown.form;
    QCOMPARE(dialogs.errorTexts(), QStringList {"File not found."});
    QCOMPARE(form.Edit2->text(), QStringLiteral("abc"));
    QCOMPARE(form.RxSlider1->value(), 90);
    QVERIFY(form.CheckBox5->isChecked());
    // After the restore the quality box reports again.
    form.Edit2->setText(QStringLiteral("x"));
    QCOMPARE(dialogs.errors.size(), size_t(2));
}

void Unit1Test::restoreRadioKeys_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<bool>("procent");
    QTest::addColumn<bool>("pixels");
    QTest::newRow("both true: the later wins")
        << QByteArray("RadioButton1_Checked=True\r\nRadioButton2_Checked=True\r\n") << false << true;
    QTest::newRow("both false: neither") << QByteArray("RadioButton1_Checked=False\r\nRadioButton2_Checked=False\r\n")
                                         << false << false;
    QTest::newRow("pixels only") << QByteArray("RadioButton1_Checked=False\r\nRadioButton2_Checked=True\r\n") << false
                                 << true;
}

void Unit1Test::restoreRadioKeys()
{
    QFETCH(QByteArray, keys);
    QFETCH(bool, procent);
    QFETCH(bool, pixels);
    QFile ini(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumark.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[TForm1]\r\n" + keys);
    ini.close();
    DialogRecorder dialogs;
    ShownForm shown;
    TForm1& form = *shown.form;
    QCOMPARE(form.RadioButton1->isChecked(), procent);
    QCOMPARE(form.RadioButton2->isChecked(), pixels);
    // Anything but a checked "Procent" counts as pixels.
    QCOMPARE(form.OffsetUnit(), vellumark::OffsetUnitKind::Pixels);
    // The user can still select a button of the cleared group.
    form.RadioButton1->click();
    QVERIFY(form.RadioButton1->isChecked());
    QVERIFY(!form.RadioButton2->isChecked());
}

int main(int argc, char** argv) { return RunWindowTests<Unit1Test>(argc, argv, QStringLiteral("Unit1_test")); }

#include "Unit1_test.moc"
