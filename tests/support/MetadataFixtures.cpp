#include "tests/support/MetadataFixtures.h"

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vellumark::test {

std::vector<uint8_t> MakeIccProfile(const char* colorSpace, size_t size)
{
    if (size < 128)
        throw std::invalid_argument("a profile header takes 128 bytes");
    std::vector<uint8_t> p(size);
    for (size_t i = 0; i < size; ++i)
        p[i] = static_cast<uint8_t>(i * 31 + 7);
    p[0] = static_cast<uint8_t>(size >> 24);
    p[1] = static_cast<uint8_t>(size >> 16);
    p[2] = static_cast<uint8_t>(size >> 8);
    p[3] = static_cast<uint8_t>(size);
    std::memcpy(&p[12], "mntr", 4);
    std::memcpy(&p[16], colorSpace, 4);
    std::memcpy(&p[20], "XYZ ", 4);
    std::memcpy(&p[36], "acsp", 4);
    return p;
}

namespace {

// Appends TIFF structures in one byte order and patches offsets later.
class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian) : big_(bigEndian) {}

    std::vector<uint8_t> Short(uint16_t v) const
    {
        return big_ ? std::vector<uint8_t> {uint8_t(v >> 8), uint8_t(v)}
                    : std::vector<uint8_t> {uint8_t(v), uint8_t(v >> 8)};
    }
    std::vector<uint8_t> Long(uint32_t v) const
    {
        std::vector<uint8_t> hi = Short(uint16_t(v >> 16)), lo = Short(uint16_t(v));
        std::vector<uint8_t> out = big_ ? hi : lo;
        const std::vector<uint8_t>& second = big_ ? lo : hi;
        out.insert(out.end(), second.begin(), second.end());
        return out;
    }
    std::vector<uint8_t> Rationals(const std::vector<std::pair<uint32_t, uint32_t>>& values) const
    {
        std::vector<uint8_t> out;
        for (auto [n, d] : values) {
            for (uint32_t v : {n, d}) {
                const std::vector<uint8_t> l = Long(v);
                out.insert(out.end(), l.begin(), l.end());
            }
        }
        return out;
    }

    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        std::vector<uint8_t> value; // as stored; up to four bytes go inline
    };

    // Appends the IFD with its values right after it. Returns its offset;
    // valueAt gets where each entry's value (or its offset) is written.
    size_t AppendIfd(const std::vector<Entry>& entries, std::vector<size_t>& valueAt, size_t& nextAt)
    {
        const size_t at = Align();
        Put(Short(static_cast<uint16_t>(entries.size())));
        std::vector<size_t> pending;
        for (const Entry& e : entries) {
            Put(Short(e.tag));
            Put(Short(e.type));
            Put(Long(e.count));
            valueAt.push_back(bytes_.size());
            std::vector<uint8_t> field = e.value.size() <= 4 ? e.value : std::vector<uint8_t>(4, 0);
            field.resize(4, 0);
            Put(field);
        }
        nextAt = bytes_.size();
        Put(Long(0));
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].value.size() > 4) {
                const size_t dataAt = Append(entries[i].value);
                Patch32(valueAt[i], static_cast<uint32_t>(dataAt));
                valueAt[i] = dataAt;
            }
        }
        return at;
    }
    size_t Append(const std::vector<uint8_t>& data)
    {
        const size_t at = Align();
        Put(data);
        return at;
    }
    void Patch32(size_t at, uint32_t v)
    {
        const std::vector<uint8_t> l = Long(v);
        std::copy(l.begin(), l.end(), bytes_.begin() + static_cast<ptrdiff_t>(at));
    }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    void Put(const std::vector<uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    size_t Align()
    {
        if (bytes_.size() % 2)
            bytes_.push_back(0);
        return bytes_.size();
    }

    bool big_;
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> Ascii(const std::string& text)
{
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

constexpr uint16_t kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7, kByte = 1;

} // namespace

namespace {

ExifBlock MakeExifWith(const ExifFixture& f, const NotePlace& place);

} // namespace

ExifBlock MakeExif(const ExifFixture& f)
{
    if (!f.makerNote)
        return MakeExifWith(f, {});
    // The note's size does not depend on its place, so a first layout tells where it lands.
    const ExifBlock first = MakeExifWith(f, {});
    ExifBlock block = MakeExifWith(f, first.note);
    if (block.note.noteAt != first.note.noteAt || block.note.trailerAt != first.note.trailerAt)
        throw std::logic_error("the maker note changed its size with its place");
    return block;
}

std::vector<uint8_t> Bytes16(bool bigEndian, uint16_t value) { return TiffWriter(bigEndian).Short(value); }
std::vector<uint8_t> Bytes32(bool bigEndian, uint32_t value) { return TiffWriter(bigEndian).Long(value); }

std::vector<uint8_t> MakeSizedExif(bool bigEndian, uint16_t width, uint16_t height, uint16_t orientation)
{
    std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
    const std::vector<uint8_t> header = bigEndian ? std::vector<uint8_t> {'M', 'M', 0, 42, 0, 0, 0, 8}
                                                  : std::vector<uint8_t> {'I', 'I', 42, 0, 8, 0, 0, 0};
    app1.insert(app1.end(), header.begin(), header.end());
    const uint32_t exifAt = 8 + 2 + 4 * 12 + 4;
    const std::vector<uint8_t> ifd0 = MakeIfd(bigEndian, 8,
        {{0x0100, 3, 1, Bytes16(bigEndian, width)}, {0x0101, 4, 1, Bytes32(bigEndian, height)},
            {0x0112, 3, 1, Bytes16(bigEndian, orientation)}, {0x8769, 4, 1, Bytes32(bigEndian, exifAt)}});
    app1.insert(app1.end(), ifd0.begin(), ifd0.end());
    const std::vector<uint8_t> exif = MakeIfd(
        bigEndian, exifAt, {{0xA002, 3, 1, Bytes16(bigEndian, width)}, {0xA003, 4, 1, Bytes32(bigEndian, height)}});
    app1.insert(app1.end(), exif.begin(), exif.end());
    return app1;
}

std::vector<uint8_t> MakeIfd(bool bigEndian, size_t at, const std::vector<IfdEntryFixture>& entries)
{
    TiffWriter w(bigEndian);
    std::vector<uint8_t> out = w.Short(static_cast<uint16_t>(entries.size()));
    std::vector<uint8_t> values;
    size_t valuesAt = at + 2 + entries.size() * 12 + 4;
    for (const IfdEntryFixture& e : entries) {
        for (const auto& part : {w.Short(e.tag), w.Short(e.type), w.Long(e.count)})
            out.insert(out.end(), part.begin(), part.end());
        if (e.value.size() <= 4) {
            std::vector<uint8_t> field = e.value;
            field.resize(4, 0);
            out.insert(out.end(), field.begin(), field.end());
        } else {
            const std::vector<uint8_t> offset = w.Long(static_cast<uint32_t>(valuesAt + values.size()));
            out.insert(out.end(), offset.begin(), offset.end());
            values.insert(values.end(), e.value.begin(), e.value.end());
            if (values.size() % 2)
                values.push_back(0);
        }
    }
    const std::vector<uint8_t> next = w.Long(0);
    out.insert(out.end(), next.begin(), next.end());
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

std::vector<uint8_t> PreviewJpeg(int seed)
{
    JpegFixture f;
    f.width = 24;
    f.height = 16;
    f.pixel = [seed](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x * 10 + seed * 40);
        p[1] = static_cast<uint8_t>(y * 15 + seed * 70);
        p[2] = static_cast<uint8_t>((x ^ y) * 9 + seed);
    };
    return MakeJpeg(f);
}

namespace {

ExifBlock MakeExifWith(const ExifFixture& f, const NotePlace& place)
{
    ExifBlock block;
    TiffWriter w(f.bigEndian);
    w.Bytes() = {uint8_t(f.bigEndian ? 'M' : 'I'), uint8_t(f.bigEndian ? 'M' : 'I')};
    {
        const std::vector<uint8_t> magic = w.Short(42), first = w.Long(8);
        w.Bytes().insert(w.Bytes().end(), magic.begin(), magic.end());
        w.Bytes().insert(w.Bytes().end(), first.begin(), first.end());
    }
    const std::vector<uint8_t> make = Ascii(f.make);
    std::vector<TiffWriter::Entry> ifd0 = {{0x010F, kAscii, uint32_t(make.size()), make}};
    if (f.orientation)
        ifd0.push_back({0x0112, kShort, 1, w.Short(uint16_t(f.orientation))});
    ifd0.push_back({0x011A, kRational, 1, w.Rationals({{72, 1}})});
    ifd0.push_back({0x8769, kLong, 1, w.Long(0)});
    if (f.gps)
        ifd0.push_back({0x8825, kLong, 1, w.Long(0)});
    for (const auto& [tagType, value] : f.ifd0Extra) {
        const uint32_t count = tagType.second == kShort ? uint32_t(value.size() / 2) : uint32_t(value.size());
        ifd0.push_back({tagType.first, tagType.second, count, value});
    }
    std::vector<size_t> ifd0Values;
    size_t ifd0Next = 0;
    block.ifd0 = w.AppendIfd(ifd0, ifd0Values, ifd0Next);
    block.values.push_back({ifd0Values[0], make});
    const size_t exifLinkAt = ifd0Values[f.orientation ? 3 : 2];
    const size_t gpsLinkAt = f.gps ? ifd0Values[f.orientation ? 4 : 3] : 0;

    auto appendThumbnail = [&] {
        JpegFixture small;
        small.width = 16;
        small.height = 8;
        block.thumbnail = MakeJpeg(small);
        std::vector<size_t> values;
        size_t next = 0;
        block.ifd1 = w.AppendIfd({{0x0103, kShort, 1, w.Short(6)}, {0x0201, kLong, 1, w.Long(0)},
                                     {0x0202, kLong, 1, w.Long(uint32_t(block.thumbnail.size()))}},
            values, next);
        block.thumbnailAt = w.Append(block.thumbnail);
        w.Patch32(values[1], uint32_t(block.thumbnailAt));
        w.Patch32(ifd0Next, uint32_t(block.ifd1));
    };
    if (f.thumbnail && f.thumbnailFirst)
        appendThumbnail();

    const std::vector<uint8_t> taken = Ascii("2024:05:01 10:20:30");
    // A maker note that points into itself by an offset from the TIFF's start.
    std::vector<uint8_t> note = {'V', 'M', 'N', 'o', 't', 'e', 0, 0};
    const std::vector<uint8_t> placeholder = w.Long(0);
    note.insert(note.end(), placeholder.begin(), placeholder.end());
    note.insert(note.end(), {'l', 'e', 'n', 's', ' ', '5', '0', 'm', 'm', 0});
    if (f.makerNote)
        note = f.makerNote(place);
    std::vector<size_t> exifValues;
    size_t exifNext = 0;
    block.exifIfd = w.AppendIfd(
        {{0x9003, kAscii, uint32_t(taken.size()), taken}, {0x927C, kUndefined, uint32_t(note.size()), note}},
        exifValues, exifNext);
    if (!f.makerNote)
        w.Patch32(exifValues[1] + 8, uint32_t(exifValues[1] + 12));
    block.note.noteAt = exifValues[1];
    block.noteSize = note.size();
    note = std::vector<uint8_t>(
        w.Bytes().begin() + ptrdiff_t(exifValues[1]), w.Bytes().begin() + ptrdiff_t(exifValues[1] + note.size()));
    w.Patch32(exifLinkAt, uint32_t(block.exifIfd));
    block.values.push_back({exifValues[0], taken});
    block.values.push_back({exifValues[1], note});

    if (f.gps) {
        block.latitude = w.Rationals({{51, 1}, {30, 1}, {2623, 100}});
        std::vector<size_t> gpsValues;
        size_t gpsNext = 0;
        block.gpsIfd = w.AppendIfd(
            {{0x0000, kByte, 4, {2, 3, 0, 0}}, {0x0001, kAscii, 2, {'N', 0}}, {0x0002, kRational, 3, block.latitude}},
            gpsValues, gpsNext);
        block.latitudeAt = gpsValues[2];
        w.Patch32(gpsLinkAt, uint32_t(block.gpsIfd));
    }
    if (f.thumbnail && !f.thumbnailFirst)
        appendThumbnail();
    if (!f.trailer.empty())
        block.note.trailerAt = w.Append(f.trailer);

    block.app1 = {'E', 'x', 'i', 'f', 0, 0};
    block.app1.insert(block.app1.end(), w.Bytes().begin(), w.Bytes().end());
    return block;
}

} // namespace

std::vector<uint8_t> MakeXmp(const std::string& attributes, const std::string& body)
{
    const std::string packet = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                               " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                               "  <rdf:Description rdf:about=\"\"\n"
                               "    xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
                               "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
                               "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"" +
        attributes + ">\n" + body +
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>";
    std::vector<uint8_t> out = Ascii("http://ns.adobe.com/xap/1.0/");
    out.insert(out.end(), packet.begin(), packet.end());
    return out;
}

std::vector<uint8_t> PhotoshopResource(uint16_t id, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> r = {'8', 'B', 'I', 'M', uint8_t(id >> 8), uint8_t(id), 0, 0};
    const uint32_t size = uint32_t(data.size());
    r.insert(r.end(), {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)});
    r.insert(r.end(), data.begin(), data.end());
    if (data.size() % 2)
        r.push_back(0);
    return r;
}

std::vector<uint8_t> MakePhotoshopBlock(const std::vector<std::vector<uint8_t>>& resources)
{
    std::vector<uint8_t> out = Ascii("Photoshop 3.0");
    for (const auto& r : resources)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

std::vector<uint8_t> IptcRecord(const std::string& caption)
{
    auto dataSet = [](uint8_t number, const std::string& text) {
        std::vector<uint8_t> d = {0x1C, 0x02, number, uint8_t(text.size() >> 8), uint8_t(text.size())};
        d.insert(d.end(), text.begin(), text.end());
        return d;
    };
    std::vector<uint8_t> record = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04};
    for (const auto& d : {dataSet(0x78, caption), dataSet(0x19, "holiday")})
        record.insert(record.end(), d.begin(), d.end());
    return record;
}

std::vector<std::pair<int, std::vector<uint8_t>>> MarkersOf(const std::vector<uint8_t>& s)
{
    std::vector<std::pair<int, std::vector<uint8_t>>> markers;
    size_t i = 2;
    while (i + 4 <= s.size() && s[i] == 0xFF && s[i + 1] != 0xDA) {
        const size_t length = size_t(s[i + 2]) << 8 | s[i + 3];
        if (length < 2 || i + 2 + length > s.size())
            throw std::runtime_error("bad marker length");
        markers.push_back(
            {s[i + 1], std::vector<uint8_t>(s.begin() + ptrdiff_t(i + 4), s.begin() + ptrdiff_t(i + 2 + length))});
        i += 2 + length;
    }
    return markers;
}

std::vector<uint8_t> MarkerPayload(const std::vector<uint8_t>& jpeg, int code, const std::string& signature)
{
    for (const auto& [marker, payload] : MarkersOf(jpeg)) {
        if (marker == code && payload.size() > signature.size() &&
            std::memcmp(payload.data(), signature.c_str(), signature.size() + 1) == 0)
            return payload;
    }
    return {};
}

std::vector<uint8_t> WithoutMarkers(const std::vector<uint8_t>& s, int code)
{
    std::vector<uint8_t> out(s.begin(), s.begin() + 2);
    size_t i = 2;
    while (i + 4 <= s.size() && s[i] == 0xFF && s[i + 1] != 0xDA) {
        const size_t end = i + 2 + (size_t(s[i + 2]) << 8 | s[i + 3]);
        if (s[i + 1] != code)
            out.insert(out.end(), s.begin() + ptrdiff_t(i), s.begin() + ptrdiff_t(end));
        i = end;
    }
    out.insert(out.end(), s.begin() + ptrdiff_t(std::min(i, s.size())), s.end());
    return out;
}

size_t Find(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle)
{
    const auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
    return it == haystack.end() ? std::string::npos : size_t(it - haystack.begin());
}

} // namespace vellumark::test
