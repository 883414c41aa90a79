#pragma once
// Finding the font file for a family name through fontconfig: regular weight,
// upright, outline fonts preferred. A name that is not installed gives
// fontconfig's nearest face, so every name resolves to something drawable.

#include <cstdint>
#include <optional>
#include <string>

namespace vellumark {

struct ResolvedFont {
    std::string path; // font file
    int faceIndex = 0; // face inside a collection file
    std::string family; // the family the file belongs to
};

// Loads fontconfig's configuration and font list, as the first resolution
// would; afterwards every resolution finds them loaded. Safe on any thread.
void LoadFontConfiguration();

// Throws vellumark::Exception when fontconfig knows no font at all.
ResolvedFont ResolveFont(const std::string& family);

// The face nearest to family that has the character, for characters the
// family's own face lacks; nothing when no installed font has it.
std::optional<ResolvedFont> ResolveFontForCharacter(const std::string& family, uint32_t character);

} // namespace vellumark
