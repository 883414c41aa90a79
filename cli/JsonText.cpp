#include "cli/JsonText.h"

#include "base/Utf8Characters.h"

#include <cstdio>

namespace vellumark::cli {

std::string JsonString(std::string_view text)
{
    std::string json = "\"";
    json.reserve(text.size() + 2);
    for (size_t index = 0; index < text.size();) {
        const size_t start = index;
        const int32_t c = TakeCharacter(text, index);
        switch (c) {
        case -1:
            json += "\xEF\xBF\xBD";
            break;
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escape[16];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                json += escape;
            } else {
                json.append(text.substr(start, index - start));
            }
        }
    }
    json += '"';
    return json;
}

} // namespace vellumark::cli
