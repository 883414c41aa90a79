#include "engine/codec/IptcEditing.h"

#include "engine/codec/PhotoCredits.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vellumark {

namespace {

constexpr char kPhotoshopId[] = "Photoshop 3.0"; // with its closing NUL
constexpr size_t kPhotoshopIdSize = sizeof kPhotoshopId;
constexpr uint16_t kIptcRecord = 0x0404;
constexpr uint16_t kIptcDigest = 0x0425;
constexpr uint8_t kTagMarker = 0x1C;
constexpr uint8_t kEnvelopeRecord = 1;
constexpr uint8_t kApplicationRecord = 2;
constexpr uint8_t kCodedCharacterSet = 90; // in the envelope record
constexpr uint8_t kRecordVersion = 0;
constexpr uint8_t kByLine = 80;
constexpr uint8_t kCopyrightNotice = 116;
// The longest values the standard allows.
constexpr size_t kByLineBytes = 32;
constexpr size_t kCopyrightNoticeBytes = 128;
// ISO 2022's escape sequence for UTF-8, the coded character set 1:90 names.
constexpr std::string_view kUtf8Escape = "\x1B%G";

uint32_t BigEndian(const uint8_t* p, size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// Each resource: a signature, its id, a name as a length byte and its
// characters padded to an even size, the data's size and the data, padded
// to an even size. The last resource's padding may be missing.
struct Resource {
    uint16_t id = 0;
    size_t begin = 0;
    size_t end = 0;
};

bool ReadResource(const uint8_t* data, size_t size, size_t at, Resource& resource)
{
    static const char* const kSignatures[] = {"8BIM", "PHUT", "AgHg", "DCSR", "MeSa"};
    if (size - at < 4 + 2 + 2 + 4)
        return false;
    bool known = false;
    for (const char* signature : kSignatures)
        known = known || std::memcmp(data + at, signature, 4) == 0;
    if (!known)
        return false;
    const size_t nameBytes = (1 + static_cast<size_t>(data[at + 6]) + 1) & ~size_t {1};
    const size_t sizeAt = at + 6 + nameBytes;
    if (sizeAt > size || size - sizeAt < 4)
        return false;
    const size_t dataBytes = BigEndian(data + sizeAt, 4);
    const size_t dataAt = sizeAt + 4;
    if (dataBytes > size - dataAt)
        return false;
    resource.id = static_cast<uint16_t>(BigEndian(data + at + 4, 2));
    resource.begin = at;
    resource.end = std::min(dataAt + dataBytes + (dataBytes & 1), size);
    return true;
}

// The application record's datasets that tell where the photo was taken:
// the content location's code and name, city, sub-location, province or
// state, country code and country name.
bool TellsLocation(uint8_t record, uint8_t dataset)
{
    if (record != kApplicationRecord)
        return false;
    for (uint8_t place : {26, 27, 90, 92, 95, 100, 101}) {
        if (dataset == place)
            return true;
    }
    return false;
}

// One dataset of a record: its record and dataset numbers and where its
// whole bytes and its value lie.
struct Dataset {
    uint8_t record = 0;
    uint8_t number = 0;
    size_t begin = 0;
    size_t valueAt = 0;
    size_t end = 0;
};

// The record's datasets; false when it does not read as a sequence of
// datasets to its end, as then what it holds cannot be told.
bool ReadDatasets(const uint8_t* data, size_t size, std::vector<Dataset>& out)
{
    out.clear();
    size_t at = 0;
    while (at < size) {
        if (size - at < 5 || data[at] != kTagMarker)
            return false;
        size_t bytes = BigEndian(data + at + 3, 2);
        size_t header = 5;
        // The extended form: the high bit set, the rest the count of length bytes.
        if (bytes & 0x8000) {
            const size_t lengthBytes = bytes & 0x7FFF;
            if (lengthBytes == 0 || lengthBytes > 4 || size - at - 5 < lengthBytes)
                return false;
            bytes = BigEndian(data + at + 5, lengthBytes);
            header += lengthBytes;
        }
        if (bytes > size - at - header)
            return false;
        const size_t end = at + header + bytes;
        out.push_back({data[at + 1], data[at + 2], at, at + header, end});
        at = end;
    }
    return true;
}

void AppendDataset(std::vector<uint8_t>& out, uint8_t record, uint8_t number, std::string_view value)
{
    // Values this short take the standard form, a 16-bit length.
    out.insert(out.end(),
        {kTagMarker, record, number, static_cast<uint8_t>(value.size() >> 8), static_cast<uint8_t>(value.size())});
    out.insert(out.end(), value.begin(), value.end());
}

// The credits' datasets, each in its place by record and number: the UTF-8
// coded character set in the envelope record when a text needs it and the
// record names none, By-line and Copyright Notice in the application record
// (each cut to the standard's length at a character's end). A text whose
// characters the record's own character set may not hold stays out, and so
// does one the record names already unless the credits replace it.
// `changed` tells whether anything was.
std::vector<uint8_t> WithCredits(const uint8_t* data, const std::vector<Dataset>& datasets, bool dropLocation,
    const PhotoCredits& credits, bool& changed)
{
    bool utf8 = false;
    bool otherCharacterSet = false;
    bool allUtf8 = true;
    bool byLineHeld = false;
    bool noticeHeld = false;
    bool applicationRecord = false;
    for (const Dataset& d : datasets) {
        const std::string_view value(reinterpret_cast<const char*>(data + d.valueAt), d.end - d.valueAt);
        if (d.record == kEnvelopeRecord && d.number == kCodedCharacterSet) {
            utf8 = utf8 || value == kUtf8Escape;
            otherCharacterSet = otherCharacterSet || value != kUtf8Escape;
        }
        if (d.record == kApplicationRecord) {
            applicationRecord = true;
            allUtf8 = allUtf8 && IsValidUtf8(value);
            byLineHeld = byLineHeld || (d.number == kByLine && HoldsText(value));
            noticeHeld = noticeHeld || (d.number == kCopyrightNotice && HoldsText(value));
        }
    }
    // UTF-8 text may be added where the record says UTF-8, or says nothing
    // and holds nothing that UTF-8 would misread.
    const bool utf8Fits = utf8 || (!otherCharacterSet && allUtf8);
    const auto fits = [&](const std::string& text) { return IsAscii(text) || utf8Fits; };
    const std::string_view byLine = !credits.artist.empty() && (credits.replace || !byLineHeld) && fits(credits.artist)
        ? Utf8Prefix(credits.artist, kByLineBytes)
        : std::string_view();
    const std::string_view notice =
        !credits.copyright.empty() && (credits.replace || !noticeHeld) && fits(credits.copyright)
        ? Utf8Prefix(credits.copyright, kCopyrightNoticeBytes)
        : std::string_view();
    const bool addEscape = !utf8 && (!IsAscii(byLine) || !IsAscii(notice));

    // Each new dataset goes before the first that comes after it.
    struct New {
        uint8_t record;
        uint8_t number;
        std::string_view value;
    };
    std::vector<New> added;
    if (addEscape)
        added.push_back({kEnvelopeRecord, kCodedCharacterSet, kUtf8Escape});
    if (!applicationRecord && (!byLine.empty() || !notice.empty()))
        added.push_back({kApplicationRecord, kRecordVersion, std::string_view("\0\x04", 2)});
    if (!byLine.empty())
        added.push_back({kApplicationRecord, kByLine, byLine});
    if (!notice.empty())
        added.push_back({kApplicationRecord, kCopyrightNotice, notice});

    std::vector<uint8_t> out;
    changed = !added.empty();
    auto next = added.begin();
    for (const Dataset& d : datasets) {
        for (;
             next != added.end() && (next->record < d.record || (next->record == d.record && next->number < d.number));
             ++next)
            AppendDataset(out, next->record, next->number, next->value);
        const bool replaced = d.record == kApplicationRecord &&
            ((d.number == kByLine && !byLine.empty()) || (d.number == kCopyrightNotice && !notice.empty()));
        if (replaced || (dropLocation && TellsLocation(d.record, d.number))) {
            changed = true;
            continue;
        }
        out.insert(out.end(), data + d.begin, data + d.end);
    }
    for (; next != added.end(); ++next)
        AppendDataset(out, next->record, next->number, next->value);
    return out;
}

std::vector<uint8_t> PhotoshopHeader() { return std::vector<uint8_t>(kPhotoshopId, kPhotoshopId + kPhotoshopIdSize); }

// A resource of this id with an empty name.
void AppendNewResource(std::vector<uint8_t>& block, uint16_t id, const std::vector<uint8_t>& data)
{
    block.insert(block.end(), {'8', 'B', 'I', 'M', static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0});
    for (int shift : {24, 16, 8, 0})
        block.push_back(static_cast<uint8_t>(data.size() >> shift));
    block.insert(block.end(), data.begin(), data.end());
    if (data.size() & 1)
        block.push_back(0);
}

size_t NameBytes(const uint8_t* app13, const Resource& resource)
{
    return (1 + static_cast<size_t>(app13[resource.begin + 6]) + 1) & ~size_t {1};
}

void AppendResource(
    std::vector<uint8_t>& block, const uint8_t* app13, const Resource& resource, const std::vector<uint8_t>& data)
{
    // The signature, the id and the name as they were, then the new data.
    block.insert(block.end(), app13 + resource.begin, app13 + resource.begin + 6 + NameBytes(app13, resource));
    const size_t size = data.size();
    for (int shift : {24, 16, 8, 0})
        block.push_back(static_cast<uint8_t>(size >> shift));
    block.insert(block.end(), data.begin(), data.end());
    if (size & 1)
        block.push_back(0);
}

} // namespace

std::vector<uint8_t> IptcForOutput(const uint8_t* app13, size_t length, bool dropLocation, const PhotoCredits& credits)
{
    if (!app13 || length < kPhotoshopIdSize || std::memcmp(app13, kPhotoshopId, kPhotoshopIdSize) != 0)
        return {};
    std::vector<Resource> kept;
    Resource resource;
    for (size_t at = kPhotoshopIdSize; at < length && ReadResource(app13, length, at, resource); at = resource.end) {
        if (resource.id == kIptcRecord || resource.id == kIptcDigest)
            kept.push_back(resource);
    }
    // Each record as the output has it (none: left out), and whether any changed.
    std::vector<std::optional<std::vector<uint8_t>>> records;
    bool edited = false;
    for (const Resource& r : kept) {
        if (r.id != kIptcRecord)
            continue;
        const size_t dataAt = r.begin + 6 + NameBytes(app13, r) + 4;
        const size_t dataBytes = BigEndian(app13 + dataAt - 4, 4);
        // The credits go into the first record only.
        const PhotoCredits& recordCredits = records.empty() ? credits : PhotoCredits {};
        std::vector<Dataset> datasets;
        bool changed = false;
        if (!dropLocation && recordCredits.Empty()) {
            records.emplace_back(std::vector<uint8_t>(app13 + dataAt, app13 + dataAt + dataBytes));
        } else if (ReadDatasets(app13 + dataAt, dataBytes, datasets)) {
            records.emplace_back(WithCredits(app13 + dataAt, datasets, dropLocation, recordCredits, changed));
            edited = edited || changed;
        } else if (!dropLocation) {
            // A record that cannot be read is kept as it is, without the credits.
            records.emplace_back(std::vector<uint8_t>(app13 + dataAt, app13 + dataAt + dataBytes));
        } else {
            // A record that cannot be read may name the place: it goes.
            records.emplace_back(std::nullopt);
            edited = true;
        }
    }
    std::vector<uint8_t> block(app13, app13 + kPhotoshopIdSize);
    bool record = false;
    size_t next = 0;
    for (const Resource& r : kept) {
        if (r.id == kIptcRecord) {
            const std::optional<std::vector<uint8_t>>& data = records[next++];
            if (!data)
                continue;
            record = true;
            if (edited)
                AppendResource(block, app13, r, *data);
            else
                block.insert(block.end(), app13 + r.begin, app13 + r.end);
        } else if (!edited) {
            // The digest sums up the record as it was: a changed record goes without it.
            block.insert(block.end(), app13 + r.begin, app13 + r.end);
        }
    }
    return record ? block : CreditsOnlyIptc(credits);
}

std::vector<uint8_t> CreditsOnlyIptc(const PhotoCredits& credits)
{
    if (credits.Empty())
        return {};
    bool changed = false;
    std::vector<uint8_t> record;
    AppendDataset(record, kEnvelopeRecord, 0, std::string_view("\0\x04", 2));
    AppendDataset(record, kEnvelopeRecord, kCodedCharacterSet, kUtf8Escape);
    std::vector<Dataset> datasets;
    ReadDatasets(record.data(), record.size(), datasets);
    record = WithCredits(record.data(), datasets, false, credits, changed);
    std::vector<uint8_t> block = PhotoshopHeader();
    AppendNewResource(block, kIptcRecord, record);
    return block;
}

} // namespace vellumark
