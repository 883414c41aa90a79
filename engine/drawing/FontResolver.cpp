/*
 * Asks fontconfig for the font file nearest to a family name, optionally one covering a given
 * character. Both resolving functions go through MatchFor, which builds a pattern, has fontconfig
 * complete it and returns an owned match; FontOf then copies the path, family and face index out.
 * Fontconfig treats a pattern as a preference rather than a filter, so the character lookup checks
 * the winner's own character set before accepting it.
 */
#include "engine/drawing/FontResolver.h"

#include "base/Errors.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace vellumark {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Gives an empty string when the value is absent. The text fontconfig returns still belongs to the
// pattern, so it is copied here to outlive it.
std::string StringOf(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

PatternPtr MatchFor(const std::string& family, uint32_t character)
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
    // Zero means that no particular character is asked for.
    if (character != 0) {
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, character);
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted);
        // The pattern keeps its own reference to the set, so this one has to be released.
        FcCharSetDestroy(wanted);
    }
    // FcFontMatch expects both substitutions to have been applied first.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || StringOf(match.get(), FC_FILE).empty())
        throw Exception("No font is installed");
    return match;
}

ResolvedFont FontOf(FcPattern* match)
{
    ResolvedFont font;
    font.path = StringOf(match, FC_FILE);
    font.family = StringOf(match, FC_FAMILY);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
        font.faceIndex = index;
    return font;
}

} // namespace

void LoadFontConfiguration() { FcInit(); }

// The temporary match lives until FontOf has copied from it.
ResolvedFont ResolveFont(const std::string& family) { return FontOf(MatchFor(family, 0).get()); }

std::optional<ResolvedFont> ResolveFontForCharacter(const std::string& family, uint32_t character)
{
    PatternPtr match = MatchFor(family, character);
    FcCharSet* has = nullptr;
    if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, character))
        return std::nullopt;
    return FontOf(match.get());
}

} // namespace vellumark
