#include "engine/codec/IptcEditing.h"

#include <algorithm>
#include <cstring>

namespace vellumark {

namespace {

constexpr char kPhotoshopId[] = "Photoshop 3.0"; // with its closing NUL
constexpr size_t kPhotoshopIdSize = sizeof kPhotoshopId;
constexpr uint16_t kIptcRecord = 0x0404;
constexpr uint16_t kIptcDigest = 0x0425;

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

} // namespace

std::vector<uint8_t> IptcForOutput(const uint8_t* app13, size_t length)
{
    if (!app13 || length < kPhotoshopIdSize || std::memcmp(app13, kPhotoshopId, kPhotoshopIdSize) != 0)
        return {};
    std::vector<uint8_t> block(app13, app13 + kPhotoshopIdSize);
    bool record = false;
    Resource resource;
    for (size_t at = kPhotoshopIdSize; at < length && ReadResource(app13, length, at, resource); at = resource.end) {
        if (resource.id != kIptcRecord && resource.id != kIptcDigest)
            continue;
        record = record || resource.id == kIptcRecord;
        block.insert(block.end(), app13 + resource.begin, app13 + resource.end);
    }
    return record ? block : std::vector<uint8_t> {};
}

} // namespace vellumark
