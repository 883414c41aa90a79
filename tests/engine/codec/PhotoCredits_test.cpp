// Artist and Copyright in an output's information, read back by an
// independent reader (exiftool) from the encoded stream: each block, with
// and without the source's information, kept or replaced.

#include "engine/codec/PhotoCredits.h"

#include "engine/codec/JpegImage.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <memory>
#include <sstream>

using namespace vellumark;
using namespace vellumark::test;

namespace {

// EXIF and XMP both travel in APP1 (0xE1), the Photoshop resources with the IPTC record in APP13
// (0xED).
constexpr int kApp1 = JPEG_APP0 + 1, kApp13 = JPEG_APP0 + 13;

// The bytes are taken by the string's length, so zeros in it survive. The EXIF texts below rely on
// this for their terminator.
std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The tags in the order exiftool is asked for them; "-" for a missing one.
const char* const kTags[] = {
    "-EXIF:Artist", "-EXIF:Copyright", "-XMP-dc:Creator", "-XMP-dc:Rights", "-IPTC:By-line", "-IPTC:CopyrightNotice"};

// The values stand in the order of kTags. If exiftool prints too little, there are fewer than six
// and the comparison with the expected list fails.
struct Read {
    std::vector<std::string> values;
    std::string all; // every tag, for the messages
};

Read ReadWithExiftool(const std::vector<uint8_t>& jpeg)
{
    TempDir dir;
    const std::string path = dir.File("out.jpg");
    WriteBytes(path, jpeg);
    // With -s3 exiftool prints bare values, one a line, and with -f a missing tag still gets its
    // line. So line i belongs to kTags[i]; without -f one missing tag would shift all later values
    // up.
    std::string command = "exiftool -q -m -s3 -f -charset UTF8";
    for (const char* tag : kTags)
        command += std::string(" ") + tag;
    // The second call runs only if the first succeeds, and its full listing follows the six value
    // lines in the same output. -a keeps duplicate tags and -G1 names the group each comes from.
    command += " '" + path + "' && exiftool -a -G1 -s '" + path + "'";
    const std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
        throw std::runtime_error("exiftool does not run");
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        output.append(buffer, n);
    Read read;
    std::istringstream lines(output);
    std::string line;
    // The count is tested before getline, so the listing after the sixth value is never taken for
    // a value.
    for (size_t i = 0; i < std::size(kTags) && std::getline(lines, line); ++i)
        read.values.push_back(line);
    read.all = output;
    return read;
}

// Takes a stream through load, decode and encode, and returns the new one. The choices must be set
// before EncodeJpeg, which writes the stream they are to shape.
std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& jpeg, const MetadataChoices& choices)
{
    TempDir dir;
    WriteBytes(dir.File("in.jpg"), jpeg);
    TJPEGImage j;
    j.LoadJpegFile(dir.File("in.jpg"));
    const Bitmap picture = j.DecodeJpeg();
    j.SetMetadataChoices(choices);
    j.ReplaceImage(picture);
    j.EncodeJpeg();
    return j.Stream();
}

// One IPTC dataset: the marker 0x1C, record, number, a two-byte length with the high byte first,
// then the text. "Bob Jones" as 2:80 starts 1C 02 50 00 09. The text must stay below 32768 bytes,
// as a set top bit in the length means an extended dataset.
std::vector<uint8_t> IptcDataset(uint8_t record, uint8_t number, const std::string& text)
{
    const std::string header = {'\x1C', char(record), char(number), char(text.size() >> 8), char(text.size())};
    return Text(header + text);
}

// Bare gets no metadata markers, Credited names another person in all three blocks, and Blank has
// artist fields that are present but say nothing, which must count as unnamed.
enum class Source { Bare, Credited, Blank };

std::vector<uint8_t> SourceJpeg(Source source)
{
    JpegFixture f;
    if (source == Source::Bare)
        return MakeJpeg(f);
    ExifFixture exif;
    exif.orientation = 0;
    // "Pier" goes into both sources with metadata; the test looks for it to tell whether the
    // source's other information survived.
    std::vector<uint8_t> record = IptcRecord("Pier");
    if (source == Source::Credited) {
        exif.ifd0Extra = {
            {{0x013B, 2}, Text(std::string("Bob Jones", 10))}, {{0x8298, 2}, Text(std::string("(c) Bob", 8))}};
        f.markers.push_back({kApp1, MakeExif(exif).app1});
        f.markers.push_back({kApp1,
            MakeXmp("",
                "<dc:creator><rdf:Seq><rdf:li>Bob Jones</rdf:li></rdf:Seq></dc:creator>"
                "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">(c) Bob</rdf:li></rdf:Alt></dc:rights>")});
        for (const auto& d : {IptcDataset(2, 80, "Bob Jones"), IptcDataset(2, 116, "(c) Bob")})
            record.insert(record.end(), d.begin(), d.end());
    } else {
        // As cameras without a set owner write them: blanks, and an empty list.
        exif.ifd0Extra = {{{0x013B, 2}, Text(std::string(12, ' ') + '\0')}};
        f.markers.push_back({kApp1, MakeExif(exif).app1});
        f.markers.push_back(
            {kApp1, MakeXmp(" dc:format=\"image/jpeg\"", "<dc:creator><rdf:Seq><rdf:li/></rdf:Seq></dc:creator>")});
        const std::vector<uint8_t> blank = IptcDataset(2, 80, "  ");
        record.insert(record.end(), blank.begin(), blank.end());
    }
    f.markers.push_back({kApp13, MakePhotoshopBlock({PhotoshopResource(0x0404, record)})});
    return MakeJpeg(f);
}

} // namespace

TEST(PhotoCredits, EachBlockCarriesTheCreditsUnlessItNamesItsOwn)
{
    const std::string artist = "Ann Smith";
    const std::string copyright = "\xC2\xA9 2026 Ann Smith"; // "©" is no ASCII
    const std::vector<std::string> ours = {artist, copyright, artist, copyright, artist, copyright};
    const std::vector<std::string> bobs = {"Bob Jones", "(c) Bob", "Bob Jones", "(c) Bob", "Bob Jones", "(c) Bob"};
    struct Case {
        Source source;
        bool keep;
        bool replace;
        std::vector<std::string> expected;
    };
    // Without keeping, Bob's credits go with the rest of his information and ours take their
    // place. Kept, they win over ours unless replace is set; blank ones never win.
    const Case cases[] = {
        {Source::Bare, false, false, ours},
        {Source::Bare, true, false, ours},
        {Source::Credited, false, false, ours},
        {Source::Credited, true, false, bobs},
        {Source::Credited, true, true, ours},
        {Source::Blank, true, false, ours},
        {Source::Blank, false, true, ours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << int(c.source) << (c.keep ? ", kept" : "")
                                        << (c.replace ? ", replacing" : ""));
        MetadataChoices choices;
        choices.keepMetadata = c.keep;
        choices.credits = {artist, copyright, c.replace};
        const std::vector<uint8_t> out = RoundTrip(SourceJpeg(c.source), choices);
        const Read read = ReadWithExiftool(out);
        EXPECT_EQ(read.values, c.expected) << read.all;
        // What else the source said goes with it or stays out, as without credits.
        const bool caption = c.keep && c.source != Source::Bare;
        // With {Credited, true, true} only the credits change and "Pier" must remain; with {Blank,
        // false, true} it must be gone although the credits are written.
        EXPECT_EQ(read.all.find("Pier") != std::string::npos, caption) << read.all;
        // The reader finds nothing amiss (the fixture's maker note is of no make it knows).
        std::istringstream lines(read.all);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Warning") != std::string::npos) {
                EXPECT_NE(line.find("Unrecognized MakerNotes"), std::string::npos) << line;
            }
        }
    }
}
