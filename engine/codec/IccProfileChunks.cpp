/*
 * Sorts the parts into numbered slots that point into the caller's payloads, then copies them out
 * by number, so the chunks may arrive in any order.
 */
#include "engine/codec/IccProfileChunks.h"

#include <cstring>

namespace vellumark {

namespace {

constexpr char kIccId[] = "ICC_PROFILE"; // with its closing NUL
constexpr size_t kHeaderSize = sizeof kIccId + 2;

} // namespace

std::vector<uint8_t> JoinIccProfileChunks(const std::vector<std::pair<const uint8_t*, size_t>>& payloads)
{
    // Indexed by the chunk's number less one; a null pointer while none is seen.
    std::vector<std::pair<const uint8_t*, size_t>> chunks;
    for (const auto& [data, size] : payloads) {
        if (!data || size < kHeaderSize || std::memcmp(data, kIccId, sizeof kIccId) != 0)
            continue;
        const unsigned number = data[sizeof kIccId];
        const unsigned count = data[sizeof kIccId + 1];
        if (count == 0 || number == 0 || number > count || (!chunks.empty() && chunks.size() != count))
            return {};
        // Only the first chunk makes the slots, as the check above holds later ones to the same
        // count. Chunk 2 of 3 goes to slot 1.
        chunks.resize(count, {nullptr, 0});
        auto& chunk = chunks[number - 1];
        const std::pair<const uint8_t*, size_t> part {data + kHeaderSize, size - kHeaderSize};
        // Sizes are compared first, so memcmp stays within both parts.
        if (chunk.first && (chunk.second != part.second || std::memcmp(chunk.first, part.first, part.second) != 0))
            return {};
        chunk = part;
    }
    std::vector<uint8_t> profile;
    for (const auto& [data, size] : chunks) {
        // A part of zero bytes still has a pointer, so null means no chunk had this number.
        if (!data)
            return {};
        profile.insert(profile.end(), data, data + size);
    }
    return profile;
}

} // namespace vellumark
