#include "base/Rounding.h"
#include "settings/ProfileFile.h"
#include "tests/settings/TestWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using vellumark::test::TestWindowLayout;
using vellumark::test::TForm1;

class FormStorageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> home_;
    QString configDir_;
    QString iniPath_;

    QByteArray ReadIni() const
    {
        QFile file(iniPath_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteIni(const QByteArray& bytes) const
    {
        QDir().mkpath(configDir_);
        QFile file(iniPath_);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The window as the program starts it: created, then shown, then the
    // queued start-up requests run.
    static std::unique_ptr<TForm1> Open(TestWindowLayout layout = {})
    {
        auto window = std::make_unique<TForm1>(layout);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
    static QStringList FileLines(const QByteArray& bytes)
    {
        QStringList lines = QString::fromUtf8(bytes).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The numbers the window system gives for keys 2 and 4 to 8.
    static QStringList PlacementLines(const TForm1& window)
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QString size = QStringLiteral("(%1x%2)").arg(screen->geometry().width()).arg(screen->geometry().height());
        const QRect frame = window.frameGeometry();
        const QRect client = window.geometry();
        const QString minMax =
            QStringLiteral("-1,-1,%1,%2").arg(frame.left() - client.left()).arg(client.bottom() - frame.bottom());
        const QString norm = QStringLiteral("%1,%2,%3,%4")
                                 .arg(frame.left())
                                 .arg(frame.top())
                                 .arg(frame.left() + frame.width())
                                 .arg(frame.top() + frame.height());
        return {"Flags=0", "ShowCmd=1",
            QStringLiteral("PixelsPerInch=%1").arg(vellumark::RoundHalfEvenToInt32(screen->logicalDotsPerInchY())),
            "MinMaxPos" + size + "=" + minMax, "MinMaxPos=" + minMax, "NormPos" + size + "=" + norm, "NormPos=" + norm};
    }

private slots:
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        configDir_ = home_->filePath("nested/config");
        iniPath_ = configDir_ + "/Vellumark.ini";
        qputenv("XDG_CONFIG_HOME", configDir_.toUtf8());
    }
    void cleanup()
    {
        chmod(configDir_.toLocal8Bit().constData(), 0700);
        chmod(iniPath_.toLocal8Bit().constData(), 0600);
        home_.reset();
    }

    void attachesAsFormStorage1()
    {
        TForm1 window;
        QCOMPARE(window.storage->objectName(), QString("FormStorage1"));
        QCOMPARE(window.storage->IniSection(), QString("TForm1"));
        QCOMPARE(window.storage->IniFileName(), QString("Vellumark.ini"));
        QCOMPARE(QString::fromStdString(window.storage->IniFilePath()), iniPath_);
        QCOMPARE(window.storage->StoredProps().size(), 18);
    }

    void firstCloseWritesEveryKeyInOrder()
    {
        auto window = Open();
        QVERIFY(window->storage->Restored());
        QVERIFY(window->close());
        QStringList expected = {"[TForm1]", "FormVersion=0"};
        expected << PlacementLines(*window);
        expected << "Visible=0"
                 << "CheckBox2_Checked=True"
                 << "CheckBox3_Checked=False"
                 << "CheckBox4_Checked=False"
                 << "CheckBox5_Checked=False"
                 << "DirectoryEdit1_Text="
                 << "Edit1_Text=Vellumark"
                 << "Edit2_Text=90"
                 << "Edit3_Text=12"
                 << "FontComboBox1_FontName=Arial"
                 << "RadioButton1_Checked=True"
                 << "RadioButton2_Checked=False"
                 << "RxSlider1_Value=90"
                 << "RxSpinEdit1_Value=5"
                 << "RxSpinEdit2_Value=5"
                 << "CheckBox1_Checked=False"
                 << "ColorComboBox1_ColorValue=0"
                 << "ColorComboBox2_ColorValue=16777215"
                 << "CheckBox6_Checked=False";
        QCOMPARE(expected.size(), 28);
        QCOMPARE(ReadIni(), expected.join("\r\n").toUtf8() + "\r\n");
        QVERIFY(window->storage->Saved());

        // A completed save is not repeated when the window is destroyed.
        const QByteArray written = ReadIni();
        window->edit1->setText("changed");
        window.reset();
        QCOMPARE(ReadIni(), written);
    }

    void destructionSavesWhenNoCloseDid()
    {
        auto window = Open();
        window.reset();
        QVERIFY(FileLines(ReadIni()).contains("Visible=1"));
    }

    void refusedCloseWritesNothing()
    {
        auto window = Open();
        bool allowed = false;
        window->storage->SetCloseQuery([&] { return allowed; });
        window->close();
        QVERIFY(!QFile::exists(iniPath_));
        allowed = true;
        window->show();
        QVERIFY(window->close());
        QVERIFY(FileLines(ReadIni()).contains("Visible=0"));
    }

    void nothingSavedBeforeRestore()
    {
        auto window = std::make_unique<TForm1>();
        window->close();
        window.reset();
        QVERIFY(!QFile::exists(iniPath_));
    }

    void maximizedComesBackMaximized()
    {
        {
            auto window = Open();
            window->showMaximized();
            QCoreApplication::processEvents();
            window->close();
        }
        QVERIFY(FileLines(ReadIni()).contains("ShowCmd=3"));
        auto window = Open();
        QVERIFY(window->isMaximized());
    }

    void minimizedWritesShowCmd2()
    {
        auto window = Open();
        window->showMaximized();
        window->showMinimized();
        QCoreApplication::processEvents();
        window->close();
        const QStringList lines = FileLines(ReadIni());
        QVERIFY(lines.contains("ShowCmd=2"));
        QVERIFY(lines.contains("Flags=2"));
    }

    void showCmdGivesState_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("state");
        QTest::newRow("missing") << QByteArray() << "normal";
        QTest::newRow("0") << QByteArray("ShowCmd=0") << "normal";
        QTest::newRow("1") << QByteArray("ShowCmd=1") << "normal";
        QTest::newRow("4") << QByteArray("ShowCmd=4") << "normal";
        QTest::newRow("5") << QByteArray("ShowCmd=5") << "normal";
        QTest::newRow("10") << QByteArray("ShowCmd=10") << "normal";
        QTest::newRow("-3") << QByteArray("ShowCmd=-3") << "normal";
        QTest::newRow("abc") << QByteArray("ShowCmd=abc") << "normal";
        QTest::newRow("3") << QByteArray("ShowCmd=3") << "maximized";
        QTest::newRow("hex 3") << QByteArray("ShowCmd=$3") << "maximized";
        QTest::newRow("2") << QByteArray("ShowCmd=2") << "minimized";
        QTest::newRow("6") << QByteArray("ShowCmd=6") << "minimized";
        QTest::newRow("7") << QByteArray("ShowCmd=7") << "minimized";
    }
    void showCmdGivesState()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, state);
        WriteIni("[TForm1]\r\n" + line + "\r\n");
        auto window = Open();
        const QString actual = window->isMinimized() ? "minimized" : window->isMaximized() ? "maximized" : "normal";
        QCOMPARE(actual, state);
    }

    void olderFormVersionRestoresNothing()
    {
        WriteIni("[TForm1]\r\nFormVersion=-1\r\nShowCmd=3\r\nEdit1_Text=Other\r\nCheckBox2_Checked=False\r\n");
        auto window = Open();
        QVERIFY(!window->isMaximized());
        QCOMPARE(window->edit1->text(), QString("Vellumark"));
        QVERIFY(window->checkBox[2]->isChecked());
        window->close();
        const QStringList lines = FileLines(ReadIni());
        QCOMPARE(lines.size(), 28);
        QCOMPARE(lines.mid(0, 2), QStringList({"[TForm1]", "FormVersion=0"}));
        QVERIFY(lines.contains("Edit1_Text=Vellumark"));
        QVERIFY(lines.contains("CheckBox2_Checked=True"));
    }

    void sliderValue_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("quality");
        QTest::newRow("abc") << QByteArray("abc") << 1;
        QTest::newRow("0") << QByteArray("0") << 1;
        QTest::newRow("250") << QByteArray("250") << 100;
        QTest::newRow("42") << QByteArray("42") << 42;
        QTest::newRow("hex") << QByteArray("0x10") << 16;
        QTest::newRow("quoted") << QByteArray("\" 42 \"") << 42;
    }
    void sliderValue()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, quality);
        WriteIni("[TForm1]\r\nRxSlider1_Value=" + stored + "\r\n");
        auto window = Open();
        QCOMPARE(window->rxSlider1->value(), quality);
        QCOMPARE(window->edit2->text(), QString::number(quality));
        QVERIFY(window->errors.isEmpty());
    }

    void sliderKeyDecidesQuality()
    {
        WriteIni("[TForm1]\r\nEdit2_Text=50\r\nRxSlider1_Value=70\r\n");
        auto window = Open();
        QCOMPARE(window->rxSlider1->value(), 70);
        QCOMPARE(window->edit2->text(), QString("70"));
    }

    void restoringFlagWhileChoicesAreSet()
    {
        WriteIni("[TForm1]\r\nEdit3_Text=20\r\n");
        auto window = std::make_unique<TForm1>();
        bool restoringSeen = false;
        connect(window->edit3, &QLineEdit::textChanged, window.get(),
            [&] { restoringSeen = window->storage->Restoring(); });
        window->show();
        QVERIFY(restoringSeen);
        QVERIFY(!window->storage->Restoring());
    }

    void qualityBoxKeepsTextSliderUnmoved()
    {
        WriteIni("[TForm1]\r\nEdit2_Text=abc\r\nRxSlider1_Value=90\r\n");
        auto window = Open();
        QCOMPARE(window->edit2->text(), QString("abc"));
        QCOMPARE(window->rxSlider1->value(), 90);
        QVERIFY(window->errors.isEmpty());
    }

    void spinEditValue_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << QByteArray("7") << 7.0;
        QTest::newRow("negative") << QByteArray("-3") << -3.0;
        QTest::newRow("half up to even") << QByteArray("5.5") << 6.0;
        QTest::newRow("half down to even") << QByteArray("6.5") << 6.0;
        QTest::newRow("exponent") << QByteArray("1e1") << 10.0;
        QTest::newRow("not a number") << QByteArray("abc") << 5.0;
        QTest::newRow("comma") << QByteArray("7,5") << 5.0;
    }
    void spinEditValue()
    {
        QFETCH(QByteArray, stored);
        QFETCH(double, value);
        WriteIni("[TForm1]\r\nRxSpinEdit1_Value=" + stored + "\r\n");
        auto window = Open();
        QCOMPARE(window->rxSpinEdit1->Value(), value);
    }

    void failingSetterEndsOnlyItsEntry()
    {
        WriteIni("[TForm1]\r\nRxSpinEdit1_Value=13\r\nRxSpinEdit2_Value=7\r\nCheckBox1_Checked=True\r\n");
        auto window = Open();
        QCOMPARE(window->rxSpinEdit1->Value(), 5.0);
        QCOMPARE(window->rxSpinEdit2->Value(), 7.0);
        QVERIFY(window->checkBox[1]->isChecked());
        QVERIFY(window->errors.isEmpty());
    }

    void colours()
    {
        WriteIni("[TForm1]\r\nColorComboBox1_ColorValue=255\r\nColorComboBox2_ColorValue=clRed\r\n");
        {
            auto window = Open();
            QCOMPARE(window->colorComboBox1->ColorValue(), 255);
            QCOMPARE(window->colorComboBox1->currentData().toInt(), 255);
            QCOMPARE(window->colorComboBox2->ColorValue(), 0);
        }
        WriteIni("[TForm1]\r\nColorComboBox1_ColorValue=12345\r\n");
        auto window = Open();
        QCOMPARE(window->colorComboBox1->ColorValue(), 12345);
        QCOMPARE(window->colorComboBox1->currentIndex(), -1);
        window->close();
        QVERIFY(FileLines(ReadIni()).contains("ColorComboBox1_ColorValue=12345"));
    }

    void flags_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("renameTicked");
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("FALSE") << QByteArray("FALSE") << false;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("0") << QByteArray("0") << true;
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("quoted") << QByteArray("'False'") << false;
    }
    void flags()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, renameTicked);
        WriteIni("[TForm1]\r\nCheckBox2_Checked=" + stored + "\r\nCheckBox3_Checked=true\r\n");
        auto window = Open();
        QCOMPARE(window->checkBox[2]->isChecked(), renameTicked);
        QVERIFY(window->checkBox[3]->isChecked());
    }

    void radioButtons_data()
    {
        QTest::addColumn<QByteArray>("both");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<bool>("pixels");
        QTest::newRow("both True") << QByteArray("True") << false << true;
        QTest::newRow("both False") << QByteArray("False") << false << false;
    }
    void radioButtons()
    {
        QFETCH(QByteArray, both);
        QFETCH(bool, percent);
        QFETCH(bool, pixels);
        WriteIni("[TForm1]\r\nRadioButton1_Checked=" + both + "\r\nRadioButton2_Checked=" + both + "\r\n");
        auto window = Open();
        QCOMPARE(window->radioButton1->isChecked(), percent);
        QCOMPARE(window->radioButton2->isChecked(), pixels);
    }

    void textsRoundTrip_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("restored");
        QTest::newRow("blanks around") << "  spaced out  " << QByteArray("Edit1_Text=spaced out") << "spaced out";
        QTest::newRow("single quotes") << "'quoted'" << QByteArray("Edit1_Text=\"'quoted'\"") << "'quoted'";
        QTest::newRow("double quotes") << "\"quoted\"" << QByteArray("Edit1_Text=\"\"quoted\"\"") << "\"quoted\"";
        QTest::newRow("empty") << "" << QByteArray("Edit1_Text=") << "";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Фото ©") << QByteArray("Edit1_Text=Фото ©")
                                   << QString::fromUtf8("Фото ©");
    }
    void textsRoundTrip()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, line);
        QFETCH(QString, restored);
        {
            auto window = Open();
            window->edit1->setText(typed);
            window->close();
        }
        QVERIFY(ReadIni().contains("\r\n" + line + "\r\n"));
        auto window = Open();
        QCOMPARE(window->edit1->text(), restored);
    }

    // The folder box's text is a path: one whose name holds a line break or
    // ends in a blank comes back as it was, written on one line.
    void folderNamesComeBackWhateverTheyHold_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << "/photos/2024" << QByteArray("DirectoryEdit1_Text=/photos/2024");
        QTest::newRow("line break") << "/photos/a\nb" << QByteArray("DirectoryEdit1_Text=file:///photos/a%0Ab");
        QTest::newRow("closing blank") << "/photos/x " << QByteArray("DirectoryEdit1_Text=file:///photos/x%20");
    }
    void folderNamesComeBackWhateverTheyHold()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, line);
        {
            auto window = Open();
            window->directoryEdit1->setText(folder);
            QCOMPARE(window->directoryEdit1->text(), folder);
            window->close();
        }
        QVERIFY2(ReadIni().contains("\r\n" + line + "\r\n"), ReadIni().constData());
        auto window = Open();
        QCOMPARE(window->directoryEdit1->text(), folder);
    }

    void unlistedTypefaceWrittenEmpty()
    {
        WriteIni("[TForm1]\r\nFontComboBox1_FontName=dejavu sans\r\n");
        {
            auto window = Open();
            QCOMPARE(window->fontComboBox1->FontName(), QString("DejaVu Sans"));
        }
        WriteIni("[TForm1]\r\nFontComboBox1_FontName=Not Installed\r\n");
        auto window = Open();
        window->close();
        QVERIFY(FileLines(ReadIni()).contains("FontComboBox1_FontName="));
    }

    void missingAndOddlyNamedControls()
    {
        TestWindowLayout layout;
        layout.withCheckBox6 = false;
        layout.lowerCaseCheckBox1 = true;
        WriteIni("[TForm1]\r\nCheckBox1_Checked=True\r\n");
        auto window = Open(layout);
        QVERIFY(window->checkBox[1]->isChecked());
        window->close();
        const QStringList lines = FileLines(ReadIni());
        QCOMPARE(lines.size(), 27);
        QVERIFY(lines.contains("CheckBox1_Checked=True"));
        QVERIFY(!ReadIni().contains("CheckBox6"));
    }

    void foreignContentSurvives()
    {
        const QByteArray before = "; my notes\n[Other]\nKey=1\n\n[tform1]\nMine=kept\r\nedit1_text=old\r\n; end\r\n\r\n"
                                  "[Last]\r\nX=1";
        WriteIni(before);
        auto window = Open();
        QCOMPARE(window->edit1->text(), QString("old"));
        window->edit1->setText("new");
        window->close();
        const QByteArray after = ReadIni();
        QVERIFY(after.startsWith(
            "; my notes\n[Other]\nKey=1\n\n[tform1]\nMine=kept\r\nedit1_text=new\r\nFormVersion=0\r\n"));
        QVERIFY(after.endsWith("CheckBox6_Checked=False\r\n; end\r\n\r\n[Last]\r\nX=1"));
        const QStringList lines = FileLines(after);
        QCOMPARE(std::count_if(lines.begin(), lines.end(),
                     [](const QString& line) { return line.startsWith("edit1_text=", Qt::CaseInsensitive); }),
            1);
    }

    void otherScreenSizeKeysStay()
    {
        WriteIni("[TForm1]\r\nMinMaxPos(640x480)=-1,-1,-4,-4\r\nNormPos(640x480)=1,2,3,4\r\nNormPos=1,2,3,4\r\n");
        auto window = Open();
        window->close();
        const QStringList lines = FileLines(ReadIni());
        QVERIFY(lines.contains("MinMaxPos(640x480)=-1,-1,-4,-4"));
        QVERIFY(lines.contains("NormPos(640x480)=1,2,3,4"));
        for (const QString& line : PlacementLines(*window))
            QVERIFY2(lines.contains(line), qPrintable(line));
        QVERIFY(!lines.contains("NormPos=1,2,3,4"));
    }

    void unwritableFileReportedTwice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only file") << "file";
        QTest::newRow("read-only folder") << "folder";
        QTest::newRow("folder in its place") << "directory";
    }
    void unwritableFileReportedTwice()
    {
        QFETCH(QString, kind);
        const QByteArray before = "[TForm1]\r\nEdit1_Text=kept\r\n";
        if (kind == "directory") {
            QVERIFY(QDir().mkpath(iniPath_));
        } else {
            WriteIni(before);
            const QString target = kind == "file" ? iniPath_ : configDir_;
            QVERIFY(chmod(target.toLocal8Bit().constData(), kind == "file" ? 0444 : 0555) == 0);
        }
        auto window = Open();
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QCOMPARE(window->errors, QStringList({"Unable to write to Vellumark.ini"}));
        QVERIFY(!window->storage->Saved());
        window->storage->WindowDestroying();
        QCOMPARE(window->errors.size(), 2);
        QCOMPARE(window->errors.last(), QString("Unable to write to Vellumark.ini"));
        if (kind != "directory")
            QCOMPARE(ReadIni(), before);
    }

    void badSettingsFileKeepsDefaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("binary garbage") << "garbage";
        QTest::newRow("huge") << "huge";
        QTest::newRow("folder") << "folder";
        QTest::newRow("unreadable") << "unreadable";
    }
    void badSettingsFileKeepsDefaults()
    {
        QFETCH(QString, kind);
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(iniPath_));
        } else {
            QByteArray bytes(kind == "huge" ? 48 << 20 : 4096, '\0');
            QRandomGenerator generator(7);
            generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            if (kind == "huge")
                bytes.replace('\n', 'x');
            if (kind == "unreadable")
                bytes = "[TForm1]\r\nEdit1_Text=Vellumark\r\n";
            WriteIni(bytes);
            if (kind == "unreadable")
                QVERIFY(chmod(iniPath_.toLocal8Bit().constData(), 0) == 0);
        }
        auto window = Open();
        QVERIFY(window->storage->Restored());
        QCOMPARE(window->edit1->text(), QString("Vellumark"));
        QCOMPARE(window->rxSlider1->value(), 90);
        QVERIFY(window->checkBox[2]->isChecked());
        QVERIFY(window->errors.isEmpty());
    }

    // The restore at start reads the file's first 16 MB and no more; the
    // close then leaves the too large file as it is and says so.
    void restoreReadsNoFurtherThanTheCap()
    {
        WriteIni("[TForm1]\r\nEdit1_Text=Lake");
        QVERIFY(truncate(iniPath_.toLocal8Bit().constData(), vellumark::kMaxProfileFileBytes) == 0);
        QFile tail(iniPath_);
        QVERIFY(tail.open(QIODevice::Append));
        tail.write("\r\nRxSlider1_Value=55\r\n");
        tail.close();
        const qint64 size = QFileInfo(iniPath_).size();
        auto window = Open();
        QCOMPARE(window->edit1->text(), QString("Lake"));
        QCOMPARE(window->rxSlider1->value(), 90);
        QVERIFY(window->errors.isEmpty());
        window->close();
        QCOMPARE(window->errors, QStringList {"Unable to write to Vellumark.ini"});
        QCOMPARE(QFileInfo(iniPath_).size(), size);
    }

    // A section another part of the window keeps: restored before the
    // choices, from its own section; written after them in the same save.
    void storedSectionRestoredAndWrittenWithTheChoices()
    {
        WriteIni("[Extra]\r\nColour=red\r\n[TForm1]\r\nEdit1_Text=Lake\r\n");
        auto window = std::make_unique<TForm1>();
        QString restored;
        QString edit1WhenRestored;
        QString kept = "blue";
        window->storage->AddStoredSection({
            "Extra",
            [&](const vellumark::ProfileSection& section) {
                restored = QString::fromStdString(section.ReadString("Colour", "none"));
                edit1WhenRestored = window->edit1->text();
                QVERIFY(window->storage->Restoring());
            },
            [&](vellumark::ProfileText& text) { text.WriteString("Extra", "Colour", kept.toStdString()); },
        });
        window->show();
        QCOMPARE(restored, QString("red"));
        QCOMPARE(edit1WhenRestored, QString("Vellumark"));
        QCOMPARE(window->edit1->text(), QString("Lake"));
        window->close();
        const QByteArray written = ReadIni();
        QVERIFY(written.startsWith("[Extra]\r\nColour=blue\r\n[TForm1]\r\n"));
        QCOMPARE(FileLines(written).size(), 30);
    }

    void storedSectionFollowsFormVersion_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("restored");
        QTest::newRow("no file: an empty section") << QByteArray() << "none";
        QTest::newRow("older version: not restored")
            << QByteArray("[TForm1]\r\nFormVersion=-1\r\n[Extra]\r\nColour=red\r\n") << "not called";
    }
    void storedSectionFollowsFormVersion()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, restored);
        if (!file.isEmpty())
            WriteIni(file);
        auto window = std::make_unique<TForm1>();
        QString seen = "not called";
        window->storage->AddStoredSection({
            "Extra",
            [&](const vellumark::ProfileSection& section) {
                seen = QString::fromStdString(section.ReadString("Colour", "none"));
            },
            [](vellumark::ProfileText&) {},
        });
        window->show();
        QCOMPARE(seen, restored);
    }

    // The choices alone, as a file of choices holds them: no window state,
    // and a key the section lacks keeps its control's value.
    void choicesAloneWrittenAndRestored()
    {
        auto window = Open();
        window->edit1->setText("Lake");
        window->rxSlider1->setValue(40);
        vellumark::ProfileText text;
        window->storage->WriteChoices(text);
        const QStringList lines = FileLines(QByteArray::fromStdString(text.Bytes()));
        QCOMPARE(lines.size(), 19);
        QCOMPARE(lines.first(), QString("[TForm1]"));
        QVERIFY(lines.contains("Edit1_Text=Lake"));
        QVERIFY(lines.contains("RxSlider1_Value=40"));

        window->edit1->setText("Other");
        window->rxSlider1->setValue(70);
        bool restoringSeen = false;
        connect(window->edit1, &QLineEdit::textChanged, window.get(),
            [&] { restoringSeen = window->storage->Restoring(); });
        window->storage->RestoreChoices(vellumark::ProfileSection::Parse("[TForm1]\r\nEdit1_Text=Lake\r\n", "TForm1"));
        QCOMPARE(window->edit1->text(), QString("Lake"));
        QCOMPARE(window->rxSlider1->value(), 70);
        QVERIFY(restoringSeen);
        QVERIFY(!window->storage->Restoring());
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FormStorageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FormStorage_test.moc"
