/*
 * Lays out single lines with real fonts and checks which glyph of which face ends up where. The
 * fixture owns the FreeType library and the faces opened from it; a test lends faces to LayOutLine
 * and supplies the callback asked for a character the main face lacks.
 */
#include "engine/drawing/GlyphLayout.h"

#include "engine/drawing/FontFace.h"
#include "engine/drawing/FontResolver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vellumark {
namespace {

// --- Line layout: direction and fallback faces ---

class LineLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
    void TearDown() override
    {
        // The faces go first, since FT_Done_FreeType also discards the faces still open in the
        // library.
        faces_.clear();
        FT_Done_FreeType(library_);
    }
    FontFace& Face(const char* family)
    {
        // Held by pointer, so a reference returned earlier stays valid when the vector grows for
        // the next face.
        faces_.push_back(std::make_unique<FontFace>(library_, ResolveFont(family)));
        faces_.back()->SetEm(20);
        return *faces_.back();
    }
    // One glyph per character and no shaping, so it fits only texts whose letters do not join or
    // change form.
    static std::vector<uint32_t> GlyphsOf(FontFace& face, const std::u32string& visual)
    {
        std::vector<uint32_t> glyphs;
        for (char32_t c : visual)
            glyphs.push_back(face.GlyphIndex(c));
        return glyphs;
    }
    static std::vector<uint32_t> GlyphsOf(const LineLayout& line)
    {
        std::vector<uint32_t> glyphs;
        for (const LaidOutGlyph& g : line.glyphs)
            glyphs.push_back(g.glyph);
        return glyphs;
    }

    FT_Library library_ = nullptr;
    std::vector<std::unique_ptr<FontFace>> faces_;
};

TEST_F(LineLayoutTest, RightToLeftPiecesAreReversedNumbersAreNot)
{
    FontFace& sans = Face("DejaVu Sans");
    const auto none = [](char32_t) -> FontFace* { return nullptr; };
    struct Case {
        const char* logical;
        // The characters from left to right as seen. The first strong letter sets the line's
        // direction: after Hebrew, "12" stands at the left, its digits still in order.
        std::u32string visual;
    } cases[] = {
        {"AB 12 \xd7\x90\xd7\x91\xd7\x92", U"AB 12 \u05d2\u05d1\u05d0"}, // left-to-right line
        {"\xd7\x90\xd7\x91 12", U"12 \u05d1\u05d0"}, // right-to-left line
        {"\xd7\x90\xd7\x91 AB", U"AB \u05d1\u05d0"},
        {"x\ty", U"x\ty"},
    };
    for (const Case& c : cases) {
        const LineLayout line = LayOutLine(c.logical, sans, none);
        EXPECT_EQ(GlyphsOf(line), GlyphsOf(sans, c.visual)) << c.logical;
        // Strictly growing positions show that the glyphs are stored in visual order, not just
        // listed so.
        for (size_t i = 1; i < line.glyphs.size(); ++i)
            EXPECT_GT(line.glyphs[i].x, line.glyphs[i - 1].x) << c.logical << " glyph " << i;
    }
}

TEST_F(LineLayoutTest, MissingCharactersComeFromAFaceThatHasThem)
{
    FontFace& serif = Face("DejaVu Serif");
    FontFace& sans = Face("DejaVu Sans");
    // Without these two facts about the fonts, the fallback would not be tested.
    ASSERT_FALSE(serif.HasCharacter(0x0645));
    ASSERT_TRUE(sans.HasCharacter(0x0645));
    int asked = 0;
    const LineLayout line = LayOutLine("A \xd9\x85", serif, [&](char32_t c) {
        ++asked;
        EXPECT_EQ(c, U'\u0645');
        return &sans;
    });
    // "A" and the space are in the main face, so only the Arabic letter may be asked for.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(line.glyphs.size(), 3u);
    EXPECT_EQ(line.glyphs[0].face, &serif);
    EXPECT_EQ(line.glyphs[2].face, &sans);
    EXPECT_NE(line.glyphs[2].glyph, 0u);

    const LineLayout without = LayOutLine("A \xd9\x85", serif, [](char32_t) -> FontFace* { return nullptr; });
    EXPECT_EQ(without.glyphs.back().face, &serif);
    EXPECT_EQ(without.glyphs.back().glyph, 0u); // the missing-glyph box
}

} // namespace
} // namespace vellumark
