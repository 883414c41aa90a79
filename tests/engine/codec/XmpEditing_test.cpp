#include "engine/codec/XmpEditing.h"

#include "tests/support/MetadataFixtures.h"

#include <gtest/gtest.h>

using namespace vellumark;
using namespace vellumark::test;

namespace {

std::string Edit(const std::vector<uint8_t>& app1, bool dropLocation)
{
    const std::vector<uint8_t> out = XmpForOutput(app1.data(), app1.size(), dropLocation);
    return std::string(out.begin(), out.end());
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

TEST(XmpEditing, OrientationBecomesOneAndTheLocationGoesOnRequest)
{
    const std::string gpsAttributes = "\n    exif:GPSLatitude=\"51,30.4372N\" exif:GPSLongitude='0,7.6W'";
    const std::string gpsElements = "   <exif:GPSAltitude>12/1</exif:GPSAltitude>\n"
                                    "   <exif:GPSVersionID rdf:parseType=\"Literal\"/>\n"
                                    "   <exif:GPSTimeStamp >2024-05-01T10:20:30Z</exif:GPSTimeStamp >\n";
    struct Case {
        const char* what;
        std::string attributes;
        std::string body;
        bool dropLocation;
        std::string expectedAttributes;
        std::string expectedBody;
    };
    const Case cases[] = {
        {"orientation attribute", " tiff:Orientation=\"6\" tiff:Make=\"X\"", "", false,
            " tiff:Orientation=\"1\" tiff:Make=\"X\"", ""},
        {"orientation element", "", "   <tiff:Orientation>8</tiff:Orientation>\n", false, "",
            "   <tiff:Orientation>1</tiff:Orientation>\n"},
        {"a longer name is another property", " tiff:OrientationNote=\"6\"", "", false, " tiff:OrientationNote=\"6\"",
            ""},
        {"location kept", gpsAttributes + " dc:format=\"image/jpeg\"", gpsElements, false,
            gpsAttributes + " dc:format=\"image/jpeg\"", gpsElements},
        {"location attributes cut", gpsAttributes + " dc:format=\"image/jpeg\"", "", true, " dc:format=\"image/jpeg\"",
            ""},
        {"location last attribute cut", " dc:format=\"image/jpeg\"" + gpsAttributes, "", true,
            " dc:format=\"image/jpeg\"", ""},
        {"location elements cut", "", "   <dc:title>Pier</dc:title>\n" + gpsElements + "   <dc:rights>me</dc:rights>\n",
            true, "", "   <dc:title>Pier</dc:title>\n   \n   \n   \n   <dc:rights>me</dc:rights>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            Edit(MakeXmp(c.attributes, c.body), c.dropLocation), Text(MakeXmp(c.expectedAttributes, c.expectedBody)));
    }
}

TEST(XmpEditing, LocationThatCannotBeCutCleanlyTakesThePacketWithIt)
{
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"element never closed", MakeXmp("", "<exif:GPSLatitude>51,30N\n")},
        {"attribute without a value", MakeXmp(" exif:GPSLatitude", "")},
        {"attribute value never closed", MakeXmp(" exif:GPSLatitude=\"51", "")},
        {"closing tag alone", MakeXmp("", "</exif:GPSLatitude>")},
        {"inside other text", MakeXmp("", "<dc:note>at:exif:GPS</dc:note>")},
    };
    for (const auto& [what, block] : cases) {
        EXPECT_EQ(Edit(block, true), "") << what;
        EXPECT_EQ(Edit(block, false), Text(block)) << what; // kept whole when the location may stay
    }
}

TEST(XmpEditing, BlocksThatAreNotTheMainPacketAreLeftOut)
{
    const std::string extension = "http://ns.adobe.com/xmp/extension/";
    std::vector<uint8_t> extended(extension.begin(), extension.end());
    extended.push_back(0);
    extended.insert(extended.end(), 40, 'A');
    const std::string id = "http://ns.adobe.com/xap/1.0/";
    const std::vector<uint8_t> noNul(id.begin(), id.end());
    for (const std::vector<uint8_t>& block : {extended, noNul, std::vector<uint8_t> {}})
        EXPECT_EQ(Edit(block, false), "");
}
