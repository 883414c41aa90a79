#pragma once
// A colour profile put together from the APP2 "ICC_PROFILE" chunks a JPEG
// carries it in: "ICC_PROFILE\0", the chunk's number (from 1), the number of
// chunks, then its part of the profile.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vellumark {

// Each payload is an APP2 payload; those that are not profile chunks are
// passed over. The chunks must agree on their number and each must be there.
// A chunk given twice with the same bytes counts once (some writers repeat
// one); two different chunks under one number leave no way to tell which
// belongs, so then, as when one is missing, the result is empty.
std::vector<uint8_t> JoinIccProfileChunks(const std::vector<std::pair<const uint8_t*, size_t>>& payloads);

} // namespace vellumark
