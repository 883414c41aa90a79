#pragma once
// The output of a photo of another format (PNG, TIFF, WebP, HEIF) is a JPEG,
// and is named as one: "….jpg" in place of the photo's own extension.

#include <string>

namespace vellumark {

// path with its bare name's extension, if it has one, replaced by ".jpg".
std::string WithJpegExtension(const std::string& path);

// True for a name ending in ".png", ".tif", ".tiff", ".webp", ".heic",
// ".heif" or ".hif", in any case: the names whose outputs are expected to
// end in ".jpg" before the photo is read.
bool HasOtherPhotoExtension(const std::string& name);

} // namespace vellumark
