// Arbitrary bytes as a JPEG file's markers and as an EXIF block: the tag
// reader must stay inside them whatever the offsets and counts say, and the
// fields built from what it finds must expand.

#include "engine/codec/ExifOrientation.h"
#include "engine/codec/PhotoTags.h"
#include "engine/codec/TiffTags.h"
#include "engine/run/TextFields.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No such file: the date and time come from EXIF or stay empty.
    const vellumark::TextFieldValues values = vellumark::FieldValuesOf("/nonexistent/f.jpg", data, size, 1);
    const std::string text = vellumark::ExpandTextFields(
        "{camera} {date} {time} {{n}}{exposure}{aperture}{iso}{focal}{lens}{artist}{copyright}{date:%A %B}", values);
    if (text.size() < 3)
        __builtin_trap();

    const int orientation = vellumark::ExifOrientation(data, size);
    if (orientation < 1 || orientation > 8)
        __builtin_trap();
    const vellumark::TiffTags tags(data, size);
    if (const auto ifd0 = tags.FirstDirectory()) {
        (void)tags.Text(*ifd0, vellumark::kTagModel);
        if (const auto exif = tags.Directory(*ifd0, vellumark::kTagExifDirectory))
            (void)tags.Text(*exif, vellumark::kTagDateTimeOriginal);
    }
    return 0;
}
