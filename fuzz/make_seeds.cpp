// Writes the seed corpora of the fuzz harnesses: small JPEG files of every
// kind the codec meets (made with libjpeg-turbo), photos and blocks with EXIF
// tags, photos of the other formats (made with their own libraries), and
// settings files.
// Usage: make_seeds <folder>; creates <folder>/codec, <folder>/tags,
// <folder>/metadata, <folder>/photos and <folder>/settings.

#include "tests/support/MetadataFixtures.h"
#include "tests/support/PhotoFixtures.h"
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
    fs::create_directories(root / "metadata");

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

    // The metadata harness: a selector byte (the editor, and 0x10 for without
    // the location), then the block.
    auto block = [&](const std::string& name, uint8_t selector, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> seed = {selector};
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        WriteBytes((root / "metadata" / name).string(), seed);
    };
    auto text = [](const std::string& t) { return std::vector<uint8_t>(t.begin(), t.end()); };
    const std::vector<uint8_t> xmp = vellumark::test::MakeXmp(
        " xmlns:e=\"http://ns.adobe.com/exif/1.0/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
        " xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\" xmlns:ps=\"http://ns.adobe.com/photoshop/1.0/\""
        " xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\" tiff:Orientation=\"6\" e:GPSLatitude=\"51,30N\""
        " drone-dji:GpsLongtitude=\"-0.1\" ps:City=\"Brighton\"",
        "<exif:GPSAltitude>12/1</exif:GPSAltitude><tiff:Orientation>8</tiff:Orientation>"
        "<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\"><xmpGImg:image>/9j/4AAQ</xmpGImg:image>"
        "</rdf:li></rdf:Alt></xmp:Thumbnails><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Pier</rdf:li>"
        "</rdf:Alt></dc:title>");
    const std::vector<uint8_t> packet(xmp.begin() + 29, xmp.end());
    block("xmp.bin", 0x00, packet);
    block("xmp-no-location.bin", 0x10, packet);
    // EXIF blocks with maker notes of known kinds, each with a preview.
    const std::vector<uint8_t> preview = vellumark::test::PreviewJpeg(1);
    using vellumark::test::Bytes32;
    using vellumark::test::MakeIfd;
    vellumark::test::ExifFixture nikon;
    nikon.orientation = 1;
    nikon.make = "NIKON";
    nikon.makerNote = [&](const vellumark::test::NotePlace&) {
        std::vector<uint8_t> note = text(std::string("Nikon\0\x02\x10\0\0MM\0\x2A\0\0\0\x08", 18));
        for (const auto& part : {MakeIfd(true, 8, {{0x0011, 4, 1, Bytes32(true, 26)}}),
                 MakeIfd(true, 26,
                     {{0x0201, 4, 1, Bytes32(true, 56)}, {0x0202, 4, 1, Bytes32(true, uint32_t(preview.size()))}}),
                 preview})
            note.insert(note.end(), part.begin(), part.end());
        return note;
    };
    block("exif-nikon.bin", 0x01, vellumark::test::MakeExif(nikon).app1);
    vellumark::test::ExifFixture canon;
    canon.orientation = 1;
    canon.make = "Canon";
    canon.trailer = preview;
    canon.makerNote = [&](const vellumark::test::NotePlace& p) {
        std::vector<uint8_t> info;
        for (uint32_t v : {24u, 1u, uint32_t(preview.size()), 24u, 16u, uint32_t(p.trailerAt)}) {
            const std::vector<uint8_t> b = Bytes32(false, v);
            info.insert(info.end(), b.begin(), b.end());
        }
        return MakeIfd(false, p.noteAt, {{0x0083, 4, 1, Bytes32(false, 80)}, {0x00b6, 4, 6, info}});
    };
    block("exif-canon.bin", 0x01, vellumark::test::MakeExif(canon).app1);
    vellumark::test::ExifFixture olympus;
    olympus.orientation = 1;
    olympus.make = "OLYMPUS";
    olympus.makerNote = [&](const vellumark::test::NotePlace&) {
        std::vector<uint8_t> note = text(std::string("OLYMPUS\0II\x03\0", 12));
        const std::vector<uint8_t> main =
            MakeIfd(false, 12, {{0x0100, 7, uint32_t(preview.size()), preview}, {0x2020, 13, 1, Bytes32(false, 0)}});
        const std::vector<uint8_t> linked = MakeIfd(false, 12,
            {{0x0100, 7, uint32_t(preview.size()), preview},
                {0x2020, 13, 1, Bytes32(false, uint32_t(12 + main.size()))}});
        const std::vector<uint8_t> settings = MakeIfd(false, 12 + main.size(),
            {{0x0101, 4, 1, Bytes32(false, 12)}, {0x0102, 4, 1, Bytes32(false, 10)},
                {0x0200, 4, 1, Bytes32(false, 2)}});
        for (const auto& part : {linked, settings})
            note.insert(note.end(), part.begin(), part.end());
        return note;
    };
    block("exif-olympus.bin", 0x11, vellumark::test::MakeExif(olympus).app1);
    block("exif-turned.bin", 0x01, vellumark::test::MakeExif({}).app1);
    std::vector<uint8_t> record = vellumark::test::IptcRecord("Pier");
    for (uint8_t b :
        std::vector<uint8_t> {0x1C, 0x02, 90, 0, 3, 'H', 'o', 'v', 0x1C, 0x02, 101, 0x80, 0x02, 0, 2, 'U', 'K'})
        record.push_back(b);
    block("iptc.bin", 0x12,
        vellumark::test::MakePhotoshopBlock({vellumark::test::PhotoshopResource(0x0404, record),
            vellumark::test::PhotoshopResource(0x0425, std::vector<uint8_t>(16, 0xAB))}));
    std::vector<uint8_t> chunks;
    for (uint8_t number : {1, 2, 2, 3}) {
        std::vector<uint8_t> chunk = text(std::string("ICC_PROFILE\0", 12));
        chunk.insert(chunk.end(), {number, 3, 'a', 'b', 'c'});
        chunks.push_back(uint8_t(chunk.size()));
        chunks.insert(chunks.end(), chunk.begin(), chunk.end());
    }
    block("icc.bin", 0x03, chunks);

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

    // Each format with a turn, a profile, EXIF and XMP, in each kind of sample.
    fs::create_directories(root / "photos");
    using vellumark::test::PhotoRecipe;
    for (PhotoRecipe::Kind kind : {PhotoRecipe::Kind::Rgb, PhotoRecipe::Kind::Rgba, PhotoRecipe::Kind::Gray,
             PhotoRecipe::Kind::Palette, PhotoRecipe::Kind::Rgb16}) {
        PhotoRecipe recipe;
        recipe.width = 16;
        recipe.height = 8;
        recipe.kind = kind;
        recipe.icc = vellumark::test::FakeIccProfile(kind == PhotoRecipe::Kind::Gray ? "GRAY" : "RGB ");
        recipe.exif = vellumark::test::ExifTiff(6, "Camera");
        recipe.xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
        recipe.tiffOrientation = 8;
        recipe.tiffMake = "Camera";
        const std::string n = std::to_string(static_cast<int>(kind));
        WriteBytes((root / "photos" / ("photo" + n + ".png")).string(), vellumark::test::EncodePng(recipe));
        WriteBytes((root / "photos" / ("photo" + n + ".tif")).string(), vellumark::test::EncodeTiff(recipe));
        if (kind == PhotoRecipe::Kind::Rgb || kind == PhotoRecipe::Kind::Rgba) {
            WriteBytes((root / "photos" / ("photo" + n + ".webp")).string(), vellumark::test::EncodeWebp(recipe));
            recipe.heifOrientation = 6;
            const std::vector<uint8_t> heif = vellumark::test::EncodeHeif(recipe);
            if (!heif.empty())
                WriteBytes((root / "photos" / ("photo" + n + ".heic")).string(), heif);
        }
    }
    return 0;
}
