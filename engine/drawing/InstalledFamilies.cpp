/*
 * Gathers family names from fontconfig's font patterns into a sorted list without repeats, and
 * looks names up in such a list. The sort joins the two halves: the lookup's binary search needs a
 * list in that same order. Nothing is cached, so each listing asks fontconfig again.
 */
#include "engine/drawing/InstalledFamilies.h"

#include "base/CaseFolding.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

namespace vellumark {

namespace {

struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// The string at index k of the object, or fallback when the font has none there.
std::string StringAt(FcPattern* font, const char* object, int k, const std::string& fallback)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, object, k, &value) != FcResultMatch || !value)
        return fallback;
    // The pattern owns value, so the text is copied out before the font set is destroyed.
    return reinterpret_cast<const char*>(value);
}

} // namespace

std::vector<std::string> InstalledFamilies()
{
    std::vector<std::string> families;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FAMILYLANG, nullptr);
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(all && objects ? FcFontList(nullptr, all, objects) : nullptr);
    if (objects)
        FcObjectSetDestroy(objects);
    if (all)
        FcPatternDestroy(all);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        const std::string family = StringAt(font, FC_FAMILY, 0, {});
        if (family.empty())
            continue;
        families.push_back(family);
        const std::string style = StringAt(font, FC_STYLE, 0, {});
        const std::string language = StringAt(font, FC_FAMILYLANG, 0, {});
        for (int k = 1;; ++k) {
            const std::string other = StringAt(font, FC_FAMILY, k, {});
            if (other.empty())
                break;
            // A missing language or style takes the first name's, so a missing style never counts
            // as different. With styles "Condensed Bold" and "Bold", both in "en", the second
            // family is listed; with equal styles it is not.
            if (StringAt(font, FC_FAMILYLANG, k, language) == language && StringAt(font, FC_STYLE, k, style) != style)
                families.push_back(other);
        }
    }
    // The desktop's font database lists the three generic families as well,
    // which fontconfig resolves to the system's defaults.
    for (const char* generic : {"Serif", "Sans Serif", "Monospace"})
        families.emplace_back(generic);
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

std::string ListedFamily(const std::string& name, const std::vector<std::string>& families)
{
    if (name.empty())
        return {};
    if (std::binary_search(families.begin(), families.end(), name))
        return name;
    // Byte order puts "Z" before "a", so a match that ignores case needs a walk through the list.
    for (const std::string& family : families) {
        if (EqualIgnoringCase(family, name))
            return family;
    }
    return {};
}

} // namespace vellumark
