// Writes the seed corpora of the fuzz harnesses: small JPEG files of every
// kind the codec meets (made with libjpeg-turbo), photos and blocks with EXIF
// tags, and settings files.
// Usage: make_seeds <folder>; creates <folder>/codec, <folder>/tags and
// <folder>/settings.

#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;
using vellumark::test::CameraExifFixture;
using vellumark::test::JpegFixture;
using vellumark::test::MakeCameraExif;
using vellumark::test::MakeJpeg;
using vellumark::test::WriteBytes;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_seeds <folder>\n";
        return 2;
    }
    const fs::path root = argv[1];
    fs::create_directories(root / "codec");
    fs::create_directories(root / "settings");
    fs::create_directories(root / "tags");

    auto jpeg = [&](const std::string& name, JpegFixture f) {
        WriteBytes((root / "codec" / name).string(), MakeJpeg(f));
    };
    JpegFixture base;
    base.width = 16;
    base.height = 12;
    jpeg("baseline.jpg", base);
    JpegFixture progressive = base;
    progressive.progressive = true;
    jpeg("progressive.jpg", progressive);
    JpegFixture gray = base;
    gray.components = 1;
    jpeg("grayscale.jpg", gray);
    JpegFixture restarts = base;
    restarts.restartInterval = 1;
    jpeg("restart.jpg", restarts);
    JpegFixture arithmetic = base;
    arithmetic.arithmetic = true;
    jpeg("arithmetic.jpg", arithmetic);
    JpegFixture exif = base;
    exif.markers.push_back({0xE1,
        {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0,
            0}});
    exif.markers.push_back({0xFE, {'h', 'i'}});
    jpeg("exif-comment.jpg", exif);
    // Every block the codec keeps: a profile, EXIF with a thumbnail and GPS, XMP, IPTC.
    JpegFixture metadata = base;
    metadata.markers.push_back({0xE1, vellumark::test::MakeExif({}).app1});
    metadata.markers.push_back({0xE1,
        vellumark::test::MakeXmp(
            " tiff:Orientation=\"6\" exif:GPSLatitude=\"51,30N\"", "<exif:GPSAltitude>12/1</exif:GPSAltitude>")});
    metadata.markers.push_back({0xED,
        vellumark::test::MakePhotoshopBlock(
            {vellumark::test::PhotoshopResource(0x0404, vellumark::test::IptcRecord("Pier")),
                vellumark::test::PhotoshopResource(0x040C, {1, 2, 3})})});
    metadata.iccProfile = vellumark::test::MakeIccProfile("RGB ");
    jpeg("metadata.jpg", metadata);
    auto truncated = MakeJpeg(base);
    truncated.resize(truncated.size() / 2);
    WriteBytes((root / "codec" / "truncated.jpg").string(), truncated);

    const CameraExifFixture camera {"Canon", "Canon EOS R5", "2023:07:14 18:42:07"};
    for (const bool bigEndian : {false, true}) {
        CameraExifFixture tags = camera;
        tags.bigEndian = bigEndian;
        const std::string order = bigEndian ? "mm" : "ii";
        WriteBytes((root / "tags" / ("exif-" + order + ".bin")).string(), MakeCameraExif(tags));
        JpegFixture photo = base;
        photo.markers.push_back({0xE1, MakeCameraExif(tags)});
        WriteBytes((root / "tags" / ("photo-" + order + ".jpg")).string(), MakeJpeg(photo));
    }

    auto ini = [&](const std::string& name, const std::string& text) {
        WriteBytes((root / "settings" / name).string(), std::vector<uint8_t>(text.begin(), text.end()));
    };
    ini("first-run.ini",
        "[TForm1]\r\nFormVersion=0\r\nFlags=0\r\nShowCmd=1\r\nPixelsPerInch=96\r\n"
        "MinMaxPos(1024x768)=-1,-1,-4,-4\r\nMinMaxPos=-1,-1,-4,-4\r\nNormPos(1024x768)=47,55,751,535\r\n"
        "NormPos=47,55,751,535\r\nVisible=0\r\nCheckBox2_Checked=True\r\nCheckBox3_Checked=False\r\n"
        "CheckBox4_Checked=False\r\nCheckBox5_Checked=False\r\nDirectoryEdit1_Text=\r\nEdit1_Text=Vellumark\r\n"
        "Edit2_Text=90\r\nEdit3_Text=12\r\nFontComboBox1_FontName=Arial\r\nRadioButton1_Checked=True\r\n"
        "RadioButton2_Checked=False\r\nRxSlider1_Value=90\r\nRxSpinEdit1_Value=5\r\nRxSpinEdit2_Value=5\r\n"
        "CheckBox1_Checked=False\r\nColorComboBox1_ColorValue=0\r\nColorComboBox2_ColorValue=16777215\r\n"
        "CheckBox6_Checked=False\r\n");
    ini("odd.ini",
        "; comment\n[other]\nkey = value\n[tform1]\nEDIT1_TEXT=\"'quoted'\"\nRxSlider1_Value=$5A\n"
        "RxSpinEdit1_Value=2.5\nColorComboBox1_ColorValue=clRed\nShowCmd=3");
    ini("empty.ini", "");
    ini("bom-lf.ini", "\xEF\xBB\xBF[TForm1]\nEdit1_Text=  padded  \nCheckBox2_Checked=true\n");
    ini("no-final-newline.ini", "[TForm1]\r\nEdit3_Text=12");
    ini("two-sections.ini", "[TForm1]\r\nShowCmd=2\r\n\r\n; note\r\n[Other]\r\nShowCmd=3\r\n[TForm1]\r\nShowCmd=9\r\n");
    ini("injection.ini", "[TForm1]\r\nEdit1_Text=a\r\n[Injected]\r\nkey=b\r\nno equals sign\r\n=empty key\r\n");
    ini("numbers.ini",
        "[TForm1]\r\nRxSpinEdit1_Value=-2.5\r\nRxSpinEdit2_Value=1e308\r\nRxSlider1_Value=0xFFFFFFFF\r\n"
        "ColorComboBox2_ColorValue=-2147483648\r\nRxSlider1_Value=2147483648\r\n");
    ini("long-value.ini", "[TForm1]\r\nEdit1_Text=" + std::string(3000, 'x') + "\xD0\x96\r\n");
    std::string garbage;
    for (int i = 0; i < 512; ++i)
        garbage.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    ini("binary.ini", "[TForm1]\r\n" + garbage);
    return 0;
}
