// Fields in the stamp text: the expansion rule, the camera's name, and the
// values of a file from its EXIF tags or, without them, its modification time.

#include "engine/run/TextFields.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <jpeglib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

using namespace vellumark;
using namespace vellumark::test;

// Braces pair up from the left: in "{{{name}}}" the first two give one brace, then {name} is a
// field, then the last two give one more. A brace that opens no complete field is kept and reading
// goes on behind it, so "{a{name}" still expands its second part.
TEST(ExpandTextFields, KnownFieldsAndDoubledBracesOnlyTheRestAsTyped)
{
    // The values stand in the order name, date, time, camera, number.
    const TextFieldValues v {"IMG_0042", "2023-07-14", "18:42", "Canon EOS 5D", 7};
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"{name} {date} {time} {camera} #{n}", "IMG_0042 2023-07-14 18:42 Canon EOS 5D #7"},
        {"\xc2\xa9 {date}, {name}", "\xc2\xa9 2023-07-14, IMG_0042"},
        {"{name}{n}{n}", "IMG_004277"},
        // Doubled braces stand for one each; a brace alone is kept.
        {"{{name}}", "{name}"},
        {"{{{name}}}", "{IMG_0042}"},
        {"a { b } c", "a { b } c"},
        {"{n}}", "7}"},
        {"}}{{", "}{"},
        // Unknown, misspelt and unfinished fields show as typed.
        {"{Name} {nom} {} {n", "{Name} {nom} {} {n"},
        {"{a{name}", "{aIMG_0042"},
        {"{ name}", "{ name}"},
        {"", ""},
        {"no fields at all", "no fields at all"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandTextFields(c.text, v), c.expanded) << c.text;

    // A value holding a field is not expanded again.
    const TextFieldValues braced {"a{n}b", "", "", "", 3};
    // The three empty values leave nothing between the bars, and the {n} that came in with the
    // name stays as text although the number is 3.
    EXPECT_EQ(ExpandTextFields("{name}|{date}|{camera}|{n}", braced), "a{n}b|||3");
}

TEST(CameraName, MakeAndModelTrimmedMakeNotRepeated)
{
    // The make is left out only when the model begins with the whole of it, whatever the case:
    // "SONY" is covered by "Sony ILCE-7M3", but "NIKON CORPORATION" is not by "NIKON D850", so
    // both are shown. Blanks and tabs are trimmed first, and the joining space appears only
    // between two parts that are not empty.
    const struct {
        const char* make;
        const char* model;
        const char* name;
    } cases[] = {
        {"Canon", "Canon EOS 5D Mark IV", "Canon EOS 5D Mark IV"},
        {"Apple", "iPhone 14 Pro", "Apple iPhone 14 Pro"},
        {"NIKON CORPORATION", "NIKON D850", "NIKON CORPORATION NIKON D850"},
        {"SONY", "Sony ILCE-7M3", "Sony ILCE-7M3"},
        {"  FUJIFILM ", " X-T4  ", "FUJIFILM X-T4"},
        {"Google", "", "Google"},
        {"", "Pixel 7", "Pixel 7"},
        {"   ", "\t", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameraName(c.make, c.model), c.name) << c.make << "|" << c.model;
}

namespace {

// Gives each test a temporary folder and a process-wide time zone of UTC, put back when the test
// ends, so expected file times can be written as constants.
class FieldValuesTest : public ::testing::Test {
protected:
    FieldValuesTest()
    {
        // File times read in a fixed zone, whatever the machine's.
        const char* tz = std::getenv("TZ");
        // Copied before setenv, which may invalidate the string that getenv returned.
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~FieldValuesTest() override
    {
        // An unset TZ and an empty one can mean different zones, so the variable is removed again
        // if it was not there before.
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // A photo with the EXIF block, its modification time set.
    std::vector<uint8_t> Photo(const std::string& path, const CameraExifFixture* exif, time_t modified)
    {
        JpegFixture f;
        f.width = 8;
        f.height = 8;
        // EXIF lives in an APP1 segment, hence APP0 + 1. With a null pointer the file gets no such
        // segment at all.
        if (exif)
            f.markers.push_back({JPEG_APP0 + 1, MakeCameraExif(*exif)});
        WriteJpeg(path, f);
        // The first entry is the access time, the second the modification time. They are set after
        // the write, which would otherwise replace them with the present.
        const timespec times[2] = {{modified, 0}, {modified, 0}};
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return ReadBytes(path);
    }

    TempDir dir;

private:
    std::string savedTz_;
    bool hadTz_ = false;
};

constexpr time_t kNewYear2021 = 1609459200 + 9 * 3600 + 5 * 60; // 2021-01-01 09:05 UTC

} // namespace

TEST_F(FieldValuesTest, ExifDateElseTheFileTime)
{
    // The tag is taken whole or not at all: an hour of 24 also discards the valid day before it,
    // and both date and time then come from the file.
    const struct {
        const char* what;
        const char* dateTimeOriginal; // nullptr: no EXIF block at all
        const char* date;
        const char* time;
    } cases[] = {
        {"EXIF date", "2023:07:14 18:42:07", "2023-07-14", "18:42"},
        {"EXIF date without seconds", "1999:12:31 23:59", "1999-12-31", "23:59"},
        {"no EXIF block", nullptr, "2021-01-01", "09:05"},
        {"EXIF without the date", "", "2021-01-01", "09:05"},
        {"clock never set", "0000:00:00 00:00:00", "2021-01-01", "09:05"},
        {"blanks for unknown", "    :  :     :  :  ", "2021-01-01", "09:05"},
        {"dashes instead of colons", "2023-07-14 18:42:07", "2021-01-01", "09:05"},
        {"hour out of range", "2023:07:14 24:00:00", "2021-01-01", "09:05"},
        {"cut short", "2023:07:14 18", "2021-01-01", "09:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty string only stands in for the null pointer while the fixture is filled; the
        // null check two lines below decides whether the block is written.
        const CameraExifFixture exif {"Canon", "Canon EOS R5", c.dateTimeOriginal ? c.dateTimeOriginal : ""};
        const std::string path = dir.File("IMG_0042.JPG");
        const std::vector<uint8_t> bytes = Photo(path, c.dateTimeOriginal ? &exif : nullptr, kNewYear2021);
        const TextFieldValues v = FieldValuesOf(path, bytes.data(), bytes.size(), 4);
        EXPECT_EQ(v.date, c.date);
        EXPECT_EQ(v.time, c.time);
        EXPECT_EQ(v.name, "IMG_0042");
        // The camera is expected even where the date is unusable, since a bad date must not cost
        // the other tags. The make is not repeated, as the model begins with it.
        EXPECT_EQ(v.camera, c.dateTimeOriginal ? "Canon EOS R5" : "");
        EXPECT_EQ(v.number, 4);
    }
}

TEST_F(FieldValuesTest, NameIsTheBareNameWithoutItsLastExtension)
{
    // With no bytes there are no tags, and data() of an empty vector may be null; the name must
    // come from the path alone. Only the last dot of the last path part counts, so "dir.d/x" keeps
    // its x and ".jpg" leaves nothing.
    const std::vector<uint8_t> none;
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"photo.jpg", "photo"},
        {"/home/u/Pictures/a.b.c.jpg", "a.b.c"},
        {"photo_New.jpg", "photo_New"},
        {"noext", "noext"},
        {".jpg", ""},
        {"dir.d/x", "x"},
        {"Caf\xc3\xa9.JPG", "Caf\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldValuesOf(c.path, none.data(), 0, 1).name, c.name) << c.path;
    // A file gone since its load: no time to show.
    const TextFieldValues gone = FieldValuesOf(dir.File("gone.jpg"), none.data(), 0, 1);
    EXPECT_EQ(gone.date, "");
    EXPECT_EQ(gone.time, "");
}

TEST(ExposureApertureFocal, AsPhotographersWriteThem)
{
    // Short exposures are shown as a fraction of one, so 10/1250 becomes 1/125, and longer ones as
    // decimals, so 28/10 becomes 2.8. Values are given to one decimal, which is dropped when it is
    // zero: 8, not 8.0. A zero denominator or a zero exposure gives an empty text.
    const struct {
        uint32_t numerator, denominator;
        const char *exposure, *aperture, *focal;
    } cases[] = {
        {1, 125, "1/125 s", "f/0", "0 mm"},
        {10, 1250, "1/125 s", "f/0", "0 mm"},
        {1, 3, "1/3 s", "f/0.3", "0.3 mm"},
        {28, 10, "2.8 s", "f/2.8", "2.8 mm"},
        {8, 1, "8 s", "f/8", "8 mm"},
        {35, 1, "35 s", "f/35", "35 mm"},
        {243, 10, "24.3 s", "f/24.3", "24.3 mm"},
        {1, 0, "", "", ""},
        {0, 1, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
        EXPECT_EQ(ExposureText(c.numerator, c.denominator), c.exposure);
        // Aperture and focal length are compared from 0.1 upwards, so those columns are not
        // checked for 1/125, 10/1250 and 0/1.
        if (c.numerator * 10 >= c.denominator) {
            EXPECT_EQ(ApertureText(c.numerator, c.denominator), c.aperture);
            EXPECT_EQ(FocalText(c.numerator, c.denominator), c.focal);
        }
    }
}

// The counter takes a start and a minimum width: with number 7, {n:100} gives 100 + 7 - 1 = 106,
// and {n:0:2} gives 6 padded to 06. A width never cuts digits, as {n:5:1} giving 11 shows; a width
// of 21 is refused and the field stays as typed.
TEST(ExpandTextFields, CounterAndFormatsOrAsTypedWhenMalformed)
{
    TextFieldValues v {"a", "2023-07-14", "18:42", "", 7};
    std::tm taken {};
    // tm_year counts from 1900 and tm_mon from 0, so 6 is July.
    taken.tm_year = 2023 - 1900;
    taken.tm_mon = 6;
    taken.tm_mday = 4;
    taken.tm_hour = 8;
    taken.tm_min = 5;
    taken.tm_sec = 9;
    // The day and time differ on purpose from the strings above, 4 against 14 and 08:05 against
    // 18:42: fields with a format must read this moment, not the ready-made texts.
    v.taken = taken;
    v.width = 6000;
    v.height = 4000;
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"{n:1:3}", "007"},
        {"{n:100}", "106"},
        {"{n:0:2}", "06"},
        {"{n:1:0}", "7"},
        {"{n:5:1}", "11"},
        {"{n:1:21} {n:-1} {n:} {n:x:2} {n:1:}", "{n:1:21} {n:-1} {n:} {n:x:2} {n:1:}"},
        {"{date:%d.%m.%Y} {time:%H.%M.%S}", "04.07.2023 08.05.09"},
        {"{date:%y%m%d}-{time:%I%p}", "230704-08AM"},
        {"{date:%F} 100%%", "2023-07-04 100%%"},
        {"{date:%%Y}", "%Y"},
        // Unknown conversions, a lone % and an empty format: as typed.
        {"{date:%Q} {date:50%} {date:}", "{date:%Q} {date:50%} {date:}"},
        {"{width}x{height}", "6000x4000"},
    };
    // A doubled percent sign becomes one only inside a format; in the plain text around the fields
    // it stays as it is.
    for (const auto& c : cases)
        EXPECT_EQ(ExpandTextFields(c.text, v), c.expanded) << c.text;

    // A photo without tags: every field it lacks is empty, the formats too.
    const TextFieldValues bare {"b", "", "", "", 1};
    // A known field without a value disappears, unlike an unknown one, which stays as typed.
    EXPECT_EQ(
        ExpandTextFields(
            "[{exposure}|{aperture}|{iso}|{focal}|{lens}|{artist}|{copyright}|{width}|{date:%Y}|{time:%H}]", bare),
        "[|||||||||]");
}

TEST_F(FieldValuesTest, ExposureApertureIsoFocalLensArtistCopyrightFromTheTags)
{
    CameraExifFixture exif {"Nikon", "Z 6", "2022:03:01 07:08:09"};
    exif.artist = " Ann Lee ";
    exif.copyright = "(c) Ann Lee";
    exif.lens = "NIKKOR Z 24-70mm f/4 S";
    exif.exposure[0] = 1;
    exif.exposure[1] = 250;
    // Tag values are fractions: 40/10 must come out as f/4 and 350/10 below as 35 mm.
    exif.fNumber[0] = 40;
    exif.fNumber[1] = 10;
    exif.focal[0] = 350;
    exif.focal[1] = 10;
    exif.iso = 800;
    // Both byte orders that EXIF allows must give the same texts.
    for (const bool bigEndian : {false, true}) {
        exif.bigEndian = bigEndian;
        const std::string path = dir.File("DSC_1.JPG");
        const std::vector<uint8_t> bytes = Photo(path, &exif, kNewYear2021);
        // Width and height are those passed in, not read from the file, whose picture is 8 x 8.
        const TextFieldValues v = FieldValuesOf(path, bytes.data(), bytes.size(), 1, 640, 480);
        EXPECT_EQ(ExpandTextFields("{exposure} {aperture} ISO {iso} {focal} {lens}", v),
            "1/250 s f/4 ISO 800 35 mm NIKKOR Z 24-70mm f/4 S");
        EXPECT_EQ(ExpandTextFields("{artist}; {copyright}; {width}x{height}", v), "Ann Lee; (c) Ann Lee; 640x480");
        // The tag holds no weekday, so Tuesday has to be worked out from the date.
        EXPECT_EQ(ExpandTextFields("{date:%A %d %B %Y} {time:%H:%M:%S}", v), "Tuesday 01 March 2022 07:08:09");
    }

    // Without EXIF the file's time is the moment; the tags' fields stay empty.
    const std::string path = dir.File("plain.jpg");
    const std::vector<uint8_t> bytes = Photo(path, nullptr, kNewYear2021);
    const TextFieldValues v = FieldValuesOf(path, bytes.data(), bytes.size(), 1);
    // A date format may hold time conversions too, here hour and minute.
    EXPECT_EQ(ExpandTextFields("{date:%Y/%m/%d %H:%M}[{exposure}{aperture}{iso}{focal}{lens}{artist}]", v),
        "2021/01/01 09:05[]");
}
