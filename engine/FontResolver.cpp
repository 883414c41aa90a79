#include "engine/FontResolver.h"

#include "engine/Errors.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace vellumark {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

std::string StringOf(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

} // namespace

ResolvedFont ResolveFont(const std::string& family)
{
    // The name goes in as a family value, not through FcNameParse, so that
    // characters such as ':' or '-' in a name are never read as pattern syntax.
    PatternPtr pattern(FcPatternCreate());
    if (!pattern)
        throw EOutOfMemory("Out of memory");
    if (!family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match)
        throw Exception("No font is installed");

    ResolvedFont font;
    font.path = StringOf(match.get(), FC_FILE);
    font.family = StringOf(match.get(), FC_FAMILY);
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch)
        font.faceIndex = index;
    if (font.path.empty())
        throw Exception("No font is installed");
    return font;
}

} // namespace vellumark
