#include "engine/codec/IptcEditing.h"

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
constexpr uint8_t kApplicationRecord = 2;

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

// The record without its location datasets; false when it does not read as
// a sequence of datasets to its end, as then what it holds cannot be told.
bool WithoutLocation(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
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
        if (!TellsLocation(data[at + 1], data[at + 2]))
            out.insert(out.end(), data + at, data + end);
        at = end;
    }
    return true;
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

std::vector<uint8_t> IptcForOutput(const uint8_t* app13, size_t length, bool dropLocation)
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
        std::vector<uint8_t> data;
        if (!dropLocation) {
            records.emplace_back(std::vector<uint8_t>(app13 + dataAt, app13 + dataAt + dataBytes));
        } else if (WithoutLocation(app13 + dataAt, dataBytes, data)) {
            edited = edited || data.size() != dataBytes;
            records.emplace_back(std::move(data));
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
    return record ? block : std::vector<uint8_t> {};
}

} // namespace vellumark
