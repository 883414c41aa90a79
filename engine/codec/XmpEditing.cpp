#include "engine/codec/XmpEditing.h"

#include <cstring>
#include <string>

namespace vellumark {

namespace {

constexpr char kXmpId[] = "http://ns.adobe.com/xap/1.0/"; // with its closing NUL
constexpr size_t kXmpIdSize = sizeof kXmpId;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t SkipSpaces(const std::string& text, size_t at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

bool NameChar(char c) { return !IsSpace(c) && c != '=' && c != '>' && c != '/' && c != '<'; }

size_t NameEnd(const std::string& text, size_t at)
{
    while (at < text.size() && NameChar(text[at]))
        ++at;
    return at;
}

// The '>' that closes the tag whose name ends at `at`; quoted values may hold one.
size_t TagEnd(const std::string& text, size_t at)
{
    char quote = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return at;
        }
    }
    return std::string::npos;
}

// The span of the quoted value after `name=` at `at`; npos when there is none.
std::pair<size_t, size_t> QuotedValue(const std::string& text, size_t at)
{
    at = SkipSpaces(text, at);
    if (at >= text.size() || text[at] != '=')
        return {std::string::npos, 0};
    at = SkipSpaces(text, at + 1);
    if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
        return {std::string::npos, 0};
    // A value cannot hold a '<': one before the closing quote means it has none.
    const size_t close = text.find(text[at], at + 1);
    const size_t tag = text.find('<', at + 1);
    if (close == std::string::npos || tag < close)
        return {std::string::npos, 0};
    return {at + 1, close - at - 1};
}

void SetOrientation(std::string& xmp)
{
    static const std::string kName = "tiff:Orientation";
    for (size_t at = xmp.find(kName); at != std::string::npos; at = xmp.find(kName, at + kName.size())) {
        const size_t after = at + kName.size();
        if (after < xmp.size() && NameChar(xmp[after]))
            continue; // a longer name
        if (at > 0 && xmp[at - 1] == '<') {
            // An element: its text is the value.
            const size_t close = TagEnd(xmp, after);
            if (close == std::string::npos || xmp[close - 1] == '/')
                continue;
            const size_t end = xmp.find('<', close + 1);
            if (end != std::string::npos && end > close + 1)
                xmp.replace(close + 1, end - close - 1, "1");
        } else if (at > 0 && IsSpace(xmp[at - 1])) {
            const auto [value, size] = QuotedValue(xmp, after);
            if (value != std::string::npos && size > 0)
                xmp.replace(value, size, "1");
        }
    }
}

// False when a GPS property is written in a way this cannot cut out whole.
bool CutLocation(std::string& xmp)
{
    static const std::string kPrefix = "exif:GPS";
    for (size_t at = xmp.find(kPrefix); at != std::string::npos; at = xmp.find(kPrefix, at)) {
        if (at > 0 && xmp[at - 1] == '<') {
            const size_t nameEnd = NameEnd(xmp, at);
            const std::string name = xmp.substr(at, nameEnd - at);
            const size_t close = TagEnd(xmp, nameEnd);
            if (close == std::string::npos)
                return false;
            size_t end = close + 1;
            if (xmp[close - 1] != '/') {
                const size_t endTag = xmp.find("</" + name, close);
                if (endTag == std::string::npos)
                    return false;
                const size_t endClose = SkipSpaces(xmp, endTag + 2 + name.size());
                if (endClose >= xmp.size() || xmp[endClose] != '>')
                    return false;
                end = endClose + 1;
            }
            xmp.erase(at - 1, end - (at - 1));
            at -= 1;
        } else if (at > 0 && IsSpace(xmp[at - 1])) {
            const auto [value, size] = QuotedValue(xmp, NameEnd(xmp, at));
            if (value == std::string::npos)
                return false;
            size_t start = at;
            while (start > 0 && IsSpace(xmp[start - 1]))
                --start;
            // Leaves one blank where the attribute stood between two others.
            const size_t end = value + size + 1;
            xmp.erase(start, end - start);
            if (start < xmp.size() && NameChar(xmp[start]))
                xmp.insert(start, " ");
            at = start;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<uint8_t> XmpForOutput(const uint8_t* app1, size_t length, bool dropLocation)
{
    if (!app1 || length < kXmpIdSize || std::memcmp(app1, kXmpId, kXmpIdSize) != 0)
        return {};
    std::string xmp(reinterpret_cast<const char*>(app1) + kXmpIdSize, length - kXmpIdSize);
    SetOrientation(xmp);
    if (dropLocation && !CutLocation(xmp))
        return {};
    std::vector<uint8_t> block(app1, app1 + kXmpIdSize);
    block.insert(block.end(), xmp.begin(), xmp.end());
    return block;
}

} // namespace vellumark
