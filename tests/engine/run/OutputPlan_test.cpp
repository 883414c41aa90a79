/*
 * Checks the work done on a run's outputs before anything is stamped. CheckOutputClashes takes
 * pairs of source and output, resolves them against the listed folder and throws EOutputClash when
 * two outputs meet or one falls on another photo's source. Whether case counts is asked through a
 * function argument, so both answers can be tried on one disk. OutputFieldValues supplies the
 * values a name pattern needs, and is compared with FieldValuesOf run on the whole file.
 */
#include "engine/run/OutputPlan.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace vellumark;
using namespace vellumark::test;

namespace {

// These two answer the question of whether case is ignored, whatever string they are given.
bool Never(const std::string&) { return false; }
bool Always(const std::string&) { return true; }

} // namespace

TEST(CheckOutputClashes, OutputsThatMeetAreNamedInPairs)
{
    struct Case {
        const char* what;
        std::vector<PlannedOutput> planned;
        bool foldsCase;
        const char* message; // empty: no clash
    };
    // Clashing photos are named in planned order even when others stand between them, and the
    // shared output is spelled as the later one has it: X.jpg and x.jpg meet as x.jpg. Paths are
    // compared once resolved, so Trip/../b.jpg is b.jpg itself, and a photo saved over its own
    // source is no clash.
    const Case cases[] = {
        {"apart", {{"a.jpg", "out/a.jpg"}, {"b.jpg", "out/b.jpg"}}, false, ""},
        {"one name", {{"a.jpg", "x.jpg"}, {"b.jpg", "c.jpg"}, {"d.jpg", "x.jpg"}}, false,
            "a.jpg and d.jpg would both be saved as x.jpg; nothing was stamped"},
        {"one name written two ways", {{"a.jpg", "out/x.jpg"}, {"b.jpg", "/photos/out/./x.jpg"}}, false,
            "a.jpg and b.jpg would both be saved as /photos/out/./x.jpg; nothing was stamped"},
        {"names apart by case alone", {{"a.jpg", "X.jpg"}, {"b.jpg", "x.jpg"}}, false, ""},
        {"where case does not count", {{"a.jpg", "X.jpg"}, {"b.jpg", "x.jpg"}}, true,
            "a.jpg and b.jpg would both be saved as x.jpg; nothing was stamped"},
        {"over another photo", {{"a.jpg", "b.jpg"}, {"b.jpg", "b_web.jpg"}}, false,
            "The stamped a.jpg would be saved as b.jpg, over b.jpg, a photo this run stamps too; nothing was "
            "stamped"},
        {"over a later photo's name in another case", {{"a.jpg", "B.JPG"}, {"b.jpg", "c.jpg"}}, true,
            "The stamped a.jpg would be saved as B.JPG, over b.jpg, a photo this run stamps too; nothing was "
            "stamped"},
        {"over its own source", {{"a.jpg", "a.jpg"}, {"b.jpg", "Trip/../b.jpg"}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto check = [&] { CheckOutputClashes(c.planned, "/photos", c.foldsCase ? &Always : &Never); };
        if (*c.message == '\0')
            EXPECT_NO_THROW(check());
        else
            EXPECT_THROW_MESSAGE(check(), EOutputClash, c.message);
    }
}

// An output whose name is a link or a hard link to another photo of the run
// would replace that photo's file before its turn.
TEST(CheckOutputClashes, LinksToAnotherPhotoAreFoundByTheFile)
{
    TempDir dir;
    WriteBytes(dir.File("b.jpg"), {1});
    fs::create_directory(dir.File("out"));
    // A hard link leaves nothing in the path to resolve, so only comparing the files themselves
    // can show that out/a.jpg is b.jpg.
    fs::create_hard_link(dir.File("b.jpg"), dir.File("out/a.jpg"));
    fs::create_symlink(dir.File("b.jpg"), dir.File("out/c.jpg"));
    const std::string folder = dir.Path().string();
    // Neither a.jpg nor out/b.jpg is on disk here; missing files must not stop the check from
    // finding the clash.
    EXPECT_THROW_MESSAGE(CheckOutputClashes({{"a.jpg", "out/a.jpg"}, {"b.jpg", "out/b.jpg"}}, folder, &Never),
        EOutputClash,
        "The stamped a.jpg would be saved as out/a.jpg, over b.jpg, a photo this run stamps too; nothing was "
        "stamped");
    // Here the photo that would be overwritten comes first in the plan, so outputs have to be
    // compared with earlier sources as well as later ones.
    EXPECT_THROW_MESSAGE(CheckOutputClashes({{"b.jpg", "out/b.jpg"}, {"c.jpg", "out/c.jpg"}}, folder, &Never),
        EOutputClash,
        "The stamped c.jpg would be saved as out/c.jpg, over b.jpg, a photo this run stamps too; nothing was "
        "stamped");
    // A link to the photo's own file is the photo's own business.
    EXPECT_NO_THROW(CheckOutputClashes({{"b.jpg", "out/a.jpg"}}, folder, &Never));
}

// The fields are read from the markers before the picture data, as the run
// reads them from the whole file.
TEST(OutputFieldValues, ReadsTheInformationOnlyWhenThePatternNeedsIt)
{
    TempDir dir;
    JpegFixture photo;
    photo.width = 1600;
    photo.height = 1200;
    ExifFixture exif;
    exif.make = "Field Camera";
    // 0xE1 is the APP1 marker, the segment in which a JPEG carries its Exif data.
    photo.markers.push_back({0xE1, MakeExif(exif).app1});
    const std::vector<uint8_t> bytes = MakeJpeg(photo);
    WriteBytes(dir.File("p.jpg"), bytes);
    const TextFieldValues whole = FieldValuesOf(dir.File("p.jpg"), bytes.data(), bytes.size(), 4);
    const TextFieldValues read = OutputFieldValues(dir.File("p.jpg"), 4, true);
    // The literal is needed because the comparison with the whole file's value would also pass if
    // both were empty.
    EXPECT_EQ(read.camera, "Field Camera");
    EXPECT_EQ(read.camera, whole.camera);
    EXPECT_EQ(read.date, whole.date);
    EXPECT_EQ(read.time, whole.time);
    EXPECT_EQ(read.number, 4);
    // The same file does have a camera, so the empty value shows that its information was left
    // unread.
    EXPECT_EQ(OutputFieldValues(dir.File("p.jpg"), 4, false).camera, "");
    // A file that cannot be opened gives an empty camera rather than an exception, even when
    // reading is asked for.
    EXPECT_EQ(OutputFieldValues(dir.File("missing.jpg"), 2, true).camera, "");
}
