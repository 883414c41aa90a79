/*
 * Shortens a typeface name by counting characters, not bytes.
 */
#include "engine/run/TypefaceName.h"

namespace vellumark {

std::string UsedTypefaceName(const std::string& name)
{
    size_t chars = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        // Continuation bytes, 10xxxxxx, are not counted, so a cut falls before a lead byte.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) {
            if (chars == kMaxTypefaceNameChars)
                return name.substr(0, i);
            ++chars;
        }
    }
    return name;
}

} // namespace vellumark
