#include "engine/codec/XmpProperties.h"

#include <cstddef>

namespace vellumark {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A namespace and the local names in it that a rule covers, separated by
// blanks: all of them when there are none; a name ending in '*' stands for
// every name it begins.
struct Rule {
    std::string_view uri;
    std::string_view names;
    XmpPropertyKind kind;
};

bool Covers(const Rule& rule, std::string_view localName)
{
    if (rule.names.empty())
        return true;
    std::string_view names = rule.names;
    while (!names.empty()) {
        const size_t blank = names.find(' ');
        const std::string_view name = names.substr(0, blank);
        names = blank == std::string_view::npos ? std::string_view {} : names.substr(blank + 1);
        if (name.back() == '*' ? StartsWith(localName, name.substr(0, name.size() - 1)) : localName == name)
            return true;
    }
    return false;
}

const Rule kRules[] = {
    {"http://ns.adobe.com/tiff/1.0/", "Orientation", XmpPropertyKind::Orientation},
    // EXIF's GPS tags, as XMP writes them, and the later CIPA namespace's.
    {"http://ns.adobe.com/exif/1.0/", "GPS*", XmpPropertyKind::Location},
    {"http://cipa.jp/exif/1.0/", "GPS*", XmpPropertyKind::Location},
    {"http://ns.adobe.com/photoshop/1.0/", "City State Country", XmpPropertyKind::Location},
    {"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/", "Location CountryCode", XmpPropertyKind::Location},
    {"http://iptc.org/std/Iptc4xmpExt/2008-02-29/", "LocationCreated LocationShown", XmpPropertyKind::Location},
    // Drones write their position in a namespace of their own (DJI even
    // spells one name "GpsLongtitude"); the range finder's target is a place too.
    {"http://www.dji.com/drone-dji/1.0/", "Gps* GPS* AbsoluteAltitude LRFTarget*", XmpPropertyKind::Location},
    {"http://ns.adobe.com/xap/1.0/", "Thumbnails", XmpPropertyKind::Picture},
    {"http://ns.adobe.com/xap/1.0/g/img/", "", XmpPropertyKind::Picture},
    // The pointer to extended XMP, which an output never carries.
    {"http://ns.adobe.com/xmp/note/", "HasExtendedXMP", XmpPropertyKind::Picture},
    {"http://ns.google.com/photos/1.0/image/", "", XmpPropertyKind::Picture},
    {"http://ns.google.com/photos/1.0/depthmap/", "", XmpPropertyKind::Picture},
    // Motion photos and depth photos: directories of pictures and videos
    // appended after the JPEG's end, which an output does not have.
    {"http://ns.google.com/photos/1.0/container/", "", XmpPropertyKind::Picture},
    {"http://ns.google.com/photos/1.0/camera/", "MicroVideo* MotionPhoto*", XmpPropertyKind::Picture},
};

} // namespace

XmpPropertyKind KindOfXmpProperty(std::string_view namespaceUri, std::string_view localName)
{
    for (const Rule& rule : kRules) {
        if (rule.uri == namespaceUri && Covers(rule, localName))
            return rule.kind;
    }
    return XmpPropertyKind::Other;
}

bool IsBase64Picture(std::string_view value)
{
    const size_t start = value.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return false;
    value.remove_prefix(start);
    // FF D8 FF, the start of every JPEG stream, and PNG's signature, in base64.
    return StartsWith(value, "/9j/") || StartsWith(value, "iVBORw0KGgo");
}

} // namespace vellumark
