#pragma once
// The Artist and Copyright texts of the Options dialog as one photo's
// output carries them, with the stamp text's fields expanded for it.

#include "base/ByteBuffer.h"
#include "engine/codec/PhotoCredits.h"
#include "engine/run/ExtraOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellumark {

// path as passed to the load, jpeg the file's bytes, number the photo's in
// the run, width and height its picture's. The file is looked at only for a
// text with a field.
PhotoCredits CreditsOfPhoto(const ExtraOptions& extras, const std::string& path, const ByteBuffer& jpeg, int number,
    int32_t width, int32_t height);

} // namespace vellumark
