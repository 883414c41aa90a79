/*
 * Feeds XMP blocks to XmpForOutput and, in the editing tests, compares the result byte for byte
 * with a second block built by the same fixture, so damage outside the intended edit fails just as
 * a missed edit does. A block goes in with its identifier and a NUL in front of the packet and
 * comes back in the same form, or empty when it must not be written. The editing tests go through
 * Edit, which passes no credits. The credits test calls XmpForOutput directly, searches the packet
 * for the added parts and runs it through again to show that it still parses.
 */
#include "engine/codec/XmpEditing.h"

#include "tests/support/MetadataFixtures.h"

#include <gtest/gtest.h>

using namespace vellumark;
using namespace vellumark::test;

namespace {

std::string Edit(const std::vector<uint8_t>& app1, bool dropLocation)
{
    // No credits are passed, so nothing is expected to be added: what comes out may differ only by
    // what was cut and by the orientation value.
    const std::vector<uint8_t> out = XmpForOutput(app1.data(), app1.size(), dropLocation);
    return std::string(out.begin(), out.end());
}

// Built from the iterators, not from a C string, so the NUL after the identifier and any zero
// padding take part in the comparison.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

TEST(XmpEditing, OrientationBecomesOneAndTheLocationGoesOnRequest)
{
    // One attribute follows a line break and the other is in single quotes: a cut has to take the
    // white space in front of the name and run to the quote that opened the value.
    const std::string gpsAttributes = "\n    exif:GPSLatitude=\"51,30.4372N\" exif:GPSLongitude='0,7.6W'";
    // Three spellings of an element: with a value, closed in its own tag, and with a space between
    // the name and the end of the tag.
    const std::string gpsElements = "   <exif:GPSAltitude>12/1</exif:GPSAltitude>\n"
                                    "   <exif:GPSVersionID rdf:parseType=\"Literal\"/>\n"
                                    "   <exif:GPSTimeStamp >2024-05-01T10:20:30Z</exif:GPSTimeStamp >\n";
    struct Case {
        const char* what;
        std::string attributes;
        std::string body;
        bool dropLocation;
        // The expected block is built by MakeXmp from these two, so everything the fixture puts
        // around them must survive unchanged.
        std::string expectedAttributes;
        std::string expectedBody;
    };
    // An attribute goes together with the white space before it, but an element goes alone: its
    // indent and line break stay. That is why cutting the three elements of gpsElements leaves
    // three lines of three spaces between the title and the rights.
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

TEST(XmpEditing, PacketsThatDoNotParseWholeAreLeftOut)
{
    // Each packet has one fault, and the whole of it is expected to go, not just the part after
    // the fault: where the structure is unclear, it is also unclear what belongs to a location.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"element never closed", MakeXmp("", "<exif:GPSLatitude>51,30N\n")},
        {"attribute without a value", MakeXmp(" exif:GPSLatitude", "")},
        {"attribute value never closed", MakeXmp(" exif:GPSLatitude=\"51", "")},
        {"closing tag alone", MakeXmp("", "</exif:GPSLatitude>")},
        {"prefix never bound", MakeXmp(" e:GPSLatitude=\"51,30N\"", "")},
        {"a document type",
            [] {
                std::vector<uint8_t> b = MakeXmp("", "");
                const std::string doctype = "<!DOCTYPE x [<!ENTITY e \"x\">]>";
                // The identifier is 28 characters and its NUL makes 29, so the document type lands
                // at the very start of the packet text.
                b.insert(b.begin() + 29, doctype.begin(), doctype.end());
                return b;
            }()},
    };
    for (const auto& [what, block] : cases) {
        // Tried with both settings because the refusal must not depend on the request: a packet
        // that does not parse is left out even when the location may stay.
        EXPECT_EQ(Edit(block, true), "") << what;
        EXPECT_EQ(Edit(block, false), "") << what;
    }
    // A packet whose root would have to go has nothing left to keep.
    const std::string root = "http://ns.adobe.com/xap/1.0/" + std::string(1, '\0') +
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">/9j/4AAQSkZJRg==</x:xmpmeta>";
    // The text of the root itself starts like an encoded picture, so the element to cut is the
    // root and the result is empty, not an identifier without a packet.
    EXPECT_EQ(Edit(std::vector<uint8_t>(root.begin(), root.end()), false), "");
    // Text that only looks like a property is text.
    const std::vector<uint8_t> note = MakeXmp("", "<dc:note>at:exif:GPS</dc:note>");
    // The value contains a prefix and the start of a GPS name, which a plain search of the bytes
    // would take for a property.
    EXPECT_EQ(Edit(note, true), Text(note));
}

// What a property is follows from its namespace, whatever its prefix.
TEST(XmpEditing, NamespacesDecideNotPrefixes)
{
    // Binds a prefix other than the usual one to the EXIF namespace, so a comparison with the text
    // exif: would miss these properties.
    const std::string exifAs = " xmlns:e=\"http://ns.adobe.com/exif/1.0/\"";
    // The reverse case: prefix and name both speak of GPS, but the namespace is a foreign one and
    // the property has to stay.
    const std::string other = " xmlns:gps=\"http://example.com/not-exif/\"";
    const std::string dji = " xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\"";
    const std::string places = " xmlns:ps=\"http://ns.adobe.com/photoshop/1.0/\""
                               " xmlns:core=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\""
                               " xmlns:ext=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\"";
    const std::string cipa = " xmlns:exifEX=\"http://cipa.jp/exif/1.0/\"";
    struct Case {
        const char* what;
        std::string attributes;
        std::string body;
        std::string expectedAttributes;
        std::string expectedBody;
    };
    // Declarations of namespaces stay even when the last property using them goes, as in the CIPA
    // case, where only the xmlns attribute is left. Cuts are by property, not by namespace:
    // e:FNumber, the drone's yaw and ps:Credit remain beside the removed ones. In the last case
    // only the inner element goes, and the structure around it keeps its other member.
    const Case cases[] = {
        {"another prefix", exifAs + " e:GPSLatitude=\"51,30N\" e:FNumber=\"28/10\"",
            "<e:GPSLongitude>0,7W</e:GPSLongitude>", exifAs + " e:FNumber=\"28/10\"", ""},
        {"the default namespace", "", "<GPSAltitude xmlns=\"http://ns.adobe.com/exif/1.0/\">12</GPSAltitude>", "", ""},
        {"a GPS name in another namespace", other + " gps:GPSLatitude=\"51\"", "", other + " gps:GPSLatitude=\"51\"",
            ""},
        {"a drone's position",
            dji +
                " drone-dji:GpsLatitude=\"+51.5\" drone-dji:GpsLongtitude=\"-0.12\""
                " drone-dji:AbsoluteAltitude=\"+100\" drone-dji:FlightYawDegree=\"+3\"",
            "", dji + " drone-dji:FlightYawDegree=\"+3\"", ""},
        {"place names",
            places +
                " ps:City=\"London\" ps:State=\"-\" ps:Country=\"UK\" core:CountryCode=\"GB\""
                " core:Location=\"Pier\" ps:Credit=\"me\"",
            "<ext:LocationShown><rdf:Bag><rdf:li rdf:parseType=\"Resource\"><ext:City>London</ext:City>"
            "</rdf:li></rdf:Bag></ext:LocationShown><ext:LocationCreated rdf:parseType=\"Resource\"/>",
            places + " ps:Credit=\"me\"", ""},
        {"CIPA's GPS names", cipa + " exifEX:GPSHPositioningError=\"5\"", "", cipa, ""},
        {"GPS inside a structure", "",
            "<dc:x rdf:parseType=\"Resource\"><exif:GPSLatitude>51</exif:GPSLatitude>"
            "<dc:y>1</dc:y></dc:x>",
            "", "<dc:x rdf:parseType=\"Resource\"><dc:y>1</dc:y></dc:x>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Edit(MakeXmp(c.attributes, c.body), true), Text(MakeXmp(c.expectedAttributes, c.expectedBody)));
        // The same packets without the request must come out untouched, so none of the cuts above
        // happens unless it is asked for.
        EXPECT_EQ(Edit(MakeXmp(c.attributes, c.body), false), Text(MakeXmp(c.attributes, c.body)));
    }
    // The orientation under any prefix, as an attribute or an element; one
    // written as a structure cannot say 1 and goes.
    const std::string tiffAs = " xmlns:t=\"http://ns.adobe.com/tiff/1.0/\"";
    EXPECT_EQ(Edit(MakeXmp(tiffAs + " t:Orientation=\"8\""), false), Text(MakeXmp(tiffAs + " t:Orientation=\"1\"")));
    // The whole content is replaced, spaces included: " 6 " becomes "1", not " 1 ".
    EXPECT_EQ(Edit(MakeXmp(tiffAs, "<t:Orientation> 6 </t:Orientation>"), false),
        Text(MakeXmp(tiffAs, "<t:Orientation>1</t:Orientation>")));
    EXPECT_EQ(
        Edit(MakeXmp("", "<tiff:Orientation rdf:parseType=\"Resource\"><rdf:value>6</rdf:value></tiff:Orientation>"),
            false),
        Text(MakeXmp("", "")));
}

// No packet goes on with a picture of the photo or a pointer to one, whatever the choices.
TEST(XmpEditing, PicturesAndPointersToThemGo)
{
    const std::string jpeg = "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDA==";
    const std::string ns = " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
                           " xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\""
                           " xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\""
                           " xmlns:GImage=\"http://ns.google.com/photos/1.0/image/\""
                           " xmlns:GDepth=\"http://ns.google.com/photos/1.0/depthmap/\""
                           " xmlns:GCamera=\"http://ns.google.com/photos/1.0/camera/\""
                           " xmlns:Container=\"http://ns.google.com/photos/1.0/container/\""
                           " xmlns:other=\"http://example.com/other/\"";
    // Properties without picture data, such as GImage:Mime, GDepth:Format and the motion photo
    // entries, go too. Only the rating, which describes the photo itself, is expected to stay.
    const std::string attributes = ns +
        " xmpNote:HasExtendedXMP=\"0123456789ABCDEF0123456789ABCDEF\""
        " GImage:Mime=\"image/jpeg\" GImage:Data=\"" +
        jpeg +
        "\""
        " GDepth:Format=\"RangeInverse\" GCamera:MotionPhoto=\"1\""
        " GCamera:MicroVideoOffset=\"40000\" xmp:Rating=\"3\"";
    // The thumbnail's data is broken by a character reference, and other:Picture has white space
    // before its data and a namespace that says nothing of pictures, so it can be known only by
    // its content. other:Kept starts with /9j but lacks the second slash and has to stay.
    const std::string body =
        "<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\"><xmpGImg:format>JPEG</xmpGImg:format>"
        "<xmpGImg:image>" +
        jpeg +
        "&#xA;AAAA</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails>"
        "<Container:Directory><rdf:Seq><rdf:li>x</rdf:li></rdf:Seq></Container:Directory>"
        "<other:Picture>\n  " +
        jpeg + "</other:Picture><other:Kept>/9j is not a picture</other:Kept>";
    for (bool dropLocation : {false, true}) {
        const std::string out = Edit(MakeXmp(attributes, body), dropLocation);
        EXPECT_EQ(out, Text(MakeXmp(ns + " xmp:Rating=\"3\"", "<other:Kept>/9j is not a picture</other:Kept>")));
        // Repeats the point without relying on the fixture: the kept text has a space after /9j,
        // so any match here would be picture data.
        EXPECT_EQ(out.find("/9j/"), std::string::npos);
    }
}

TEST(XmpEditing, PaddingAfterThePacketStaysAndASecondEditChangesNothing)
{
    // The three zero bytes lie behind the end of the packet, where a strict parser would meet them
    // as stray characters; they must neither cause a refusal nor be dropped.
    std::vector<uint8_t> padded = MakeXmp(" tiff:Orientation=\"6\" exif:GPSLatitude=\"51,30N\"");
    padded.insert(padded.end(), 3, 0);
    const std::string once = Edit(padded, true);
    std::vector<uint8_t> expected = MakeXmp(" tiff:Orientation=\"1\"");
    expected.insert(expected.end(), 3, 0);
    EXPECT_EQ(once, Text(expected));
    // The output is itself valid input, and with the orientation at 1 and the location gone there
    // is nothing left to edit.
    EXPECT_EQ(Edit(std::vector<uint8_t>(once.begin(), once.end()), true), once);
}

TEST(XmpEditing, BlocksThatAreNotTheMainPacketAreLeftOut)
{
    const std::string extension = "http://ns.adobe.com/xmp/extension/";
    std::vector<uint8_t> extended(extension.begin(), extension.end());
    extended.push_back(0);
    extended.insert(extended.end(), 40, 'A');
    const std::string id = "http://ns.adobe.com/xap/1.0/";
    // The right identifier, but the block ends where its NUL should be. The third block in the
    // loop is empty, so there is not even an identifier to compare.
    const std::vector<uint8_t> noNul(id.begin(), id.end());
    for (const std::vector<uint8_t>& block : {extended, noNul, std::vector<uint8_t> {}})
        EXPECT_EQ(Edit(block, false), "");
}

TEST(XmpEditing, CreditsGoInTheirOwnDescriptionUnlessThePacketNamesItsOwn)
{
    const std::string creator = "<dc:creator><rdf:Seq><rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>";
    const std::string blankCreator = "<dc:creator><rdf:Seq><rdf:li> </rdf:li></rdf:Seq></dc:creator>";
    // Binds the xmp prefix on the element itself, so the body does not depend on which prefixes
    // the fixture declares.
    const auto thumbnail = [](const std::string& inside) {
        return "<xmp:Thumbnails xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><rdf:Alt><rdf:li "
               "rdf:parseType=\"Resource\">" +
            inside + "</rdf:li></rdf:Alt></xmp:Thumbnails>";
    };
    // replace goes into the credits passed in, and the two last fields say which names the packet
    // must then hold: Bob from the photo, Ann from the credits.
    struct Case {
        const char* what;
        std::string body;
        bool replace;
        bool bobStays;
        bool artistAdded;
    };
    const Case cases[] = {
        {"none", "", false, false, true},
        {"own creator kept", creator, false, true, false},
        {"own creator replaced", creator, true, false, true},
        {"blank creator counts as none", blankCreator, false, false, true},
        // What goes takes with it the credits it held, and those it would
        // have been given at the end of an rdf:RDF inside it.
        {"creator inside a thumbnail counts as none", thumbnail(creator), false, false, true},
        {"a packet inside a thumbnail",
            thumbnail("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF></rdf:RDF></x:xmpmeta>"), false, false, true},
    };
    // The artist has characters that XML reserves, so the test also shows that they are escaped on
    // the way in. The last member is replace, which each case sets anew.
    const PhotoCredits credits {"Ann & <Co>", "\xC2\xA9 Ann", false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhotoCredits chosen = credits;
        chosen.replace = c.replace;
        const std::vector<uint8_t> source = MakeXmp(" dc:format=\"image/jpeg\"", c.body);
        const std::vector<uint8_t> out = XmpForOutput(source.data(), source.size(), false, chosen);
        const std::string packet = Text(out);
        // Well formed still, and left as it is by another pass.
        EXPECT_EQ(Text(XmpForOutput(out.data(), out.size(), false)), packet);
        EXPECT_NE(packet.find("dc:format=\"image/jpeg\""), std::string::npos);
        EXPECT_EQ(packet.find(">Bob<") != std::string::npos, c.bobStays);
        EXPECT_EQ(packet.find("<rdf:li>Ann &amp; &lt;Co&gt;</rdf:li>") != std::string::npos, c.artistAdded);
        // None of the bodies has a dc:rights, so the rights are added in every case, even where
        // the photo's own creator keeps the artist out.
        EXPECT_NE(
            packet.find("<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">\xC2\xA9 Ann</rdf:li>"), std::string::npos);
        // Inside rdf:RDF, with the prefixes bound where they are used.
        const size_t added = packet.find("<rdf:Description xmlns:rdf=");
        ASSERT_NE(added, std::string::npos);
        // Only a description inside rdf:RDF belongs to the metadata; one added behind the closing
        // tag would be ignored or break the packet.
        EXPECT_LT(added, packet.find("</rdf:RDF>"));
        EXPECT_NE(
            packet.find("xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"\">", added), std::string::npos);
    }

    // The added description is about what the packet's first one is about.
    std::vector<uint8_t> aboutUuid = MakeXmp("");
    const std::string text = Text(aboutUuid);
    // Swaps the empty rdf:about, 12 characters long, for one whose value holds an escaped
    // ampersand.
    const std::string withUuid = text.substr(0, text.find("rdf:about=\"\"")) + "rdf:about=\"uuid:a&amp;b\"" +
        text.substr(text.find("rdf:about=\"\"") + 12);
    aboutUuid.assign(withUuid.begin(), withUuid.end());
    const std::string out = Text(XmpForOutput(aboutUuid.data(), aboutUuid.size(), false, credits));
    // The value must be carried over as it is written: escaping it a second time would give
    // &amp;amp; and so name another subject.
    EXPECT_NE(out.find("xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"uuid:a&amp;b\">"), std::string::npos);

    // Without a packet of the photo's: one of their own.
    const std::vector<uint8_t> own = CreditsOnlyXmp({"Ann", "", false});
    // A packet made from nothing has to meet the same rules as a photo's own, so a pass through
    // the editor leaves it alone.
    EXPECT_EQ(Text(XmpForOutput(own.data(), own.size(), false)), Text(own));
    EXPECT_NE(Text(own).find("<rdf:li>Ann</rdf:li>"), std::string::npos);
    // An empty credit gets no element at all, and with both empty there is no packet either.
    EXPECT_EQ(Text(own).find("dc:rights"), std::string::npos);
    EXPECT_TRUE(CreditsOnlyXmp({}).empty());
}
