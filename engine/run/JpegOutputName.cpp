/*
 * Finds, swaps and tests a path's extension as text alone, without looking at the disk; both
 * functions cut the path at the same place.
 */
#include "engine/run/JpegOutputName.h"

#include "base/PathParts.h"

#include <algorithm>
#include <cctype>

namespace vellumark {

namespace {

// Where the bare name's extension begins: its last ".", or the end.
size_t ExtensionStart(const std::string& path)
{
    const size_t start = BareNameStart(path);
    const size_t dot = path.rfind('.');
    // A dot before the bare name belongs to a folder: "Trip.v2/a" has no extension, so it becomes
    // "Trip.v2/a.jpg".
    return dot == std::string::npos || dot < start ? path.size() : dot;
}

} // namespace

std::string WithJpegExtension(const std::string& path) { return path.substr(0, ExtensionStart(path)) + ".jpg"; }

bool HasOtherPhotoExtension(const std::string& name)
{
    std::string extension = name.substr(ExtensionStart(name));
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* other : {".png", ".tif", ".tiff", ".webp", ".heic", ".heif", ".hif"})
        if (extension == other)
            return true;
    return false;
}

} // namespace vellumark
