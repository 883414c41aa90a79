/*
 * Checks the choice of a font file by family name and by character; the expected families have to
 * be installed where the tests run.
 */
#include "engine/drawing/FontResolver.h"

#include <gtest/gtest.h>

#include <string>

namespace vellumark {
namespace {

TEST(ResolveFont, EveryNameGivesAFaceInstalledNamesTheirOwn)
{
    // An unknown or empty name must fall back to some face, while "DejaVu Sans:bold" and "Sans-12"
    // would ask for a weight or size if parsed as Fontconfig patterns.
    for (const char* name : {"MS Sans Serif", "No Such Font", "", "DejaVu Sans:bold", "Sans-12"}) {
        const ResolvedFont f = ResolveFont(name);
        EXPECT_FALSE(f.path.empty()) << name;
        EXPECT_FALSE(f.family.empty()) << name;
        // Pattern syntax in a name is not obeyed: still the regular face.
        EXPECT_EQ(f.path.find("Bold"), std::string::npos) << name;
    }
    EXPECT_EQ(ResolveFont("DejaVu Serif").family, "DejaVu Serif");
    EXPECT_EQ(ResolveFont("DejaVu Sans Mono").family, "DejaVu Sans Mono");
    EXPECT_EQ(ResolveFont("dejavu sans").family, "DejaVu Sans");
    EXPECT_EQ(ResolveFont("DejaVu Sans").path.find("Oblique"), std::string::npos);
}

TEST(ResolveFontForCharacter, FindsACoveringFaceOrNone)
{
    EXPECT_EQ(ResolveFontForCharacter("DejaVu Serif", 'A')->family, "DejaVu Serif");
    const auto arabic = ResolveFontForCharacter("DejaVu Serif", 0x0645);
    // The test relies on DejaVu Serif having no Arabic letters, so another family must answer.
    ASSERT_TRUE(arabic.has_value());
    EXPECT_NE(arabic->family, "DejaVu Serif");
    EXPECT_FALSE(ResolveFontForCharacter("DejaVu Sans", 0x0378).has_value()); // unassigned
}

} // namespace
} // namespace vellumark
