// A camera-like photo for the end-to-end test: a plain grey JPEG stored on
// its side (EXIF Orientation 6) with the information a camera writes (make,
// model, date taken, a GPS position, a thumbnail in IFD1) and an ICC colour
// profile in APP2. The profile is also written alone, for comparing bytes.
//
// usage: make_photo <photo.jpg> <profile.icc>

#include "tests/support/TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& out, uint32_t value, bool bigEndian)
{
    if (bigEndian) {
        out.push_back(static_cast<uint8_t>(value >> 8));
        out.push_back(static_cast<uint8_t>(value));
    } else {
        out.push_back(static_cast<uint8_t>(value));
        out.push_back(static_cast<uint8_t>(value >> 8));
    }
}

void Put32(Bytes& out, uint32_t value, bool bigEndian)
{
    Put16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    Put16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

void PutText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// A little-endian TIFF structure, IFD by IFD; values longer than four bytes
// go to a data area after each IFD.
class TiffWriter {
public:
    struct Entry {
        uint16_t tag;
        uint16_t type; // 1 byte, 2 ascii, 3 short, 4 long, 5 rational
        uint32_t count;
        Bytes value; // little-endian, as stored
    };

    static Entry Ascii(uint16_t tag, const std::string& text)
    {
        Bytes value(text.begin(), text.end());
        value.push_back(0);
        return {tag, 2, static_cast<uint32_t>(value.size()), value};
    }
    static Entry Short(uint16_t tag, uint16_t number)
    {
        Bytes value;
        Put16(value, number, false);
        return {tag, 3, 1, value};
    }
    static Entry Long(uint16_t tag, uint32_t number)
    {
        Bytes value;
        Put32(value, number, false);
        return {tag, 4, 1, value};
    }

    // Offsets count from the TIFF header; IFD0 starts right after it.
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};

    // Appends an IFD; returns the place of its next-IFD offset.
    size_t AddIfd(const std::vector<Entry>& entries)
    {
        const size_t start = tiff.size();
        size_t data = start + 2 + entries.size() * 12 + 4;
        Bytes area;
        Put16(tiff, static_cast<uint16_t>(entries.size()), false);
        for (const Entry& entry : entries) {
            Put16(tiff, entry.tag, false);
            Put16(tiff, entry.type, false);
            Put32(tiff, entry.count, false);
            if (entry.value.size() <= 4) {
                Bytes inline4 = entry.value;
                inline4.resize(4, 0);
                tiff.insert(tiff.end(), inline4.begin(), inline4.end());
            } else {
                Put32(tiff, static_cast<uint32_t>(data + area.size()), false);
                area.insert(area.end(), entry.value.begin(), entry.value.end());
                if (area.size() % 2)
                    area.push_back(0);
            }
        }
        const size_t next = tiff.size();
        Put32(tiff, 0, false);
        tiff.insert(tiff.end(), area.begin(), area.end());
        return next;
    }

    void SetLong(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            tiff[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
};

Bytes Rationals(std::initializer_list<std::pair<uint32_t, uint32_t>> values)
{
    Bytes out;
    for (const auto& [numerator, denominator] : values) {
        Put32(out, numerator, false);
        Put32(out, denominator, false);
    }
    return out;
}

Bytes ExifPayload(const Bytes& thumbnail)
{
    TiffWriter w;
    // IFD0 comes first with placeholders for the offsets of the IFDs after it.
    const size_t ifd0 = w.tiff.size();
    const size_t ifd0Next = w.AddIfd({
        TiffWriter::Ascii(0x010F, "Vellum Optics"),
        TiffWriter::Ascii(0x0110, "Field Camera 7"),
        TiffWriter::Short(0x0112, 6),
        TiffWriter::Long(0x8769, 0),
        TiffWriter::Long(0x8825, 0),
    });
    const auto entryValue = [&](int index) { return ifd0 + 2 + static_cast<size_t>(index) * 12 + 8; };

    w.SetLong(entryValue(3), static_cast<uint32_t>(w.tiff.size()));
    w.AddIfd({TiffWriter::Ascii(0x9003, "2024:07:14 18:30:05")});

    w.SetLong(entryValue(4), static_cast<uint32_t>(w.tiff.size()));
    w.AddIfd({
        {0x0000, 1, 4, {2, 3, 0, 0}},
        TiffWriter::Ascii(0x0001, "N"),
        {0x0002, 5, 3, Rationals({{46, 1}, {12, 1}, {3000, 100}})},
        TiffWriter::Ascii(0x0003, "E"),
        {0x0004, 5, 3, Rationals({{6, 1}, {9, 1}, {0, 1}})},
    });

    // IFD1: the thumbnail, stored after the last IFD.
    w.SetLong(ifd0Next, static_cast<uint32_t>(w.tiff.size()));
    const size_t ifd1 = w.tiff.size();
    w.AddIfd({TiffWriter::Short(0x0103, 6), TiffWriter::Long(0x0201, 0),
        TiffWriter::Long(0x0202, static_cast<uint32_t>(thumbnail.size()))});
    w.SetLong(ifd1 + 2 + 12 + 8, static_cast<uint32_t>(w.tiff.size()));
    w.tiff.insert(w.tiff.end(), thumbnail.begin(), thumbnail.end());

    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), w.tiff.begin(), w.tiff.end());
    return payload;
}

// s15Fixed16 of a value given in 1/10000.
uint32_t Fixed(int tenThousandths)
{
    return static_cast<uint32_t>(static_cast<int64_t>(tenThousandths) * 65536 / 10000);
}

// A small matrix/TRC RGB display profile (ICC version 2), big-endian.
Bytes IccProfile()
{
    struct Tag {
        const char* signature;
        Bytes data;
    };
    const auto xyz = [](int x, int y, int z) {
        Bytes data;
        PutText(data, "XYZ ");
        Put32(data, 0, true);
        Put32(data, Fixed(x), true);
        Put32(data, Fixed(y), true);
        Put32(data, Fixed(z), true);
        return data;
    };
    Bytes curve;
    PutText(curve, "curv");
    Put32(curve, 0, true);
    Put32(curve, 1, true);
    Put16(curve, 0x0233, true); // gamma 2.2 as u8Fixed8
    Put16(curve, 0, true);
    Bytes description;
    const std::string name = "Vellumark e2e RGB";
    PutText(description, "desc");
    Put32(description, 0, true);
    Put32(description, static_cast<uint32_t>(name.size() + 1), true);
    PutText(description, name);
    description.push_back(0);
    description.resize(description.size() + 4 + 4 + 2 + 1 + 67, 0); // no Unicode, no ScriptCode
    Bytes copyright;
    PutText(copyright, "text");
    Put32(copyright, 0, true);
    PutText(copyright, "No copyright, test data");
    copyright.push_back(0);

    const std::vector<Tag> tags = {
        {"desc", description},
        {"cprt", copyright},
        {"wtpt", xyz(9642, 10000, 8249)},
        {"rXYZ", xyz(4361, 2225, 139)},
        {"gXYZ", xyz(3851, 7169, 971)},
        {"bXYZ", xyz(1431, 606, 7141)},
        {"rTRC", curve},
        {"gTRC", curve},
        {"bTRC", curve},
    };
    Bytes table;
    Bytes data;
    size_t offset = 128 + 4 + tags.size() * 12;
    Put32(table, static_cast<uint32_t>(tags.size()), true);
    for (const Tag& tag : tags) {
        PutText(table, tag.signature);
        Put32(table, static_cast<uint32_t>(offset + data.size()), true);
        Put32(table, static_cast<uint32_t>(tag.data.size()), true);
        data.insert(data.end(), tag.data.begin(), tag.data.end());
        while (data.size() % 4)
            data.push_back(0);
    }

    Bytes header;
    Put32(header, static_cast<uint32_t>(128 + table.size() + data.size()), true);
    PutText(header, "none");
    Put32(header, 0x02100000, true);
    PutText(header, "mntrRGB XYZ ");
    for (uint16_t part : {2024, 7, 14, 18, 30, 5})
        Put16(header, part, true);
    PutText(header, "acsp");
    header.resize(header.size() + 4 + 4 + 4 + 4 + 8 + 4, 0); // platform, flags, device, attributes, intent
    Put32(header, Fixed(9642), true);
    Put32(header, Fixed(10000), true);
    Put32(header, Fixed(8249), true);
    header.resize(128, 0);

    Bytes profile = header;
    profile.insert(profile.end(), table.begin(), table.end());
    profile.insert(profile.end(), data.begin(), data.end());
    return profile;
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_photo <photo.jpg> <profile.icc>\n");
        return 2;
    }
    try {
        vellumark::test::JpegFixture thumbnail;
        thumbnail.width = 16;
        thumbnail.height = 12;

        const Bytes profile = IccProfile();
        Bytes icc = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
        icc.insert(icc.end(), profile.begin(), profile.end());

        // Stored on its side: 240 wide and 320 high, upright 320 x 240.
        vellumark::test::JpegFixture photo;
        photo.width = 240;
        photo.height = 320;
        photo.pixel = [](int, int, uint8_t* out) { out[0] = out[1] = out[2] = 128; };
        photo.markers = {{0xE1, ExifPayload(vellumark::test::MakeJpeg(thumbnail))}, {0xE2, icc}};
        vellumark::test::WriteJpeg(argv[1], photo);
        WriteFile(argv[2], profile);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make_photo: %s\n", failure.what());
        return 1;
    }
    return 0;
}
