/*
 * Turns a line of UTF-8 into positioned glyphs. The text is decoded once, and three arrays with
 * one entry per character are worked out from it: bidi level, script and face. SplitRuns cuts the
 * line wherever one of the three changes, OrderVisually puts the runs into left-to-right display
 * order, and LayOutLine shapes each in that order while one running advance carries the pen across
 * them. The glyphs hold plain pointers to the faces, which must therefore outlive the layout.
 */
#include "engine/drawing/GlyphLayout.h"

#include <fribidi.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace vellumark {

namespace {

// A stretch of characters that agree in level, script and face and so can be shaped in one call.
// Start and length count decoded characters, not UTF-8 bytes.
struct Run {
    int start = 0;
    int length = 0;
    FriBidiLevel level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    FontFace* face = nullptr;
};

// Borrows HarfBuzz's own decoder: before shaping, a buffer's codepoint fields still hold Unicode
// characters, one per entry.
std::vector<uint32_t> DecodeUtf8(std::string_view utf8)
{
    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), hb_buffer_destroy);
    // HarfBuzz takes lengths as int, so text beyond INT_MAX bytes is cut off.
    const int length = utf8.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(utf8.size());
    hb_buffer_add_utf8(buffer.get(), utf8.data(), length, 0, length);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    std::vector<uint32_t> text(count);
    for (unsigned i = 0; i < count; ++i)
        text[i] = infos[i].codepoint;
    return text;
}

std::vector<FriBidiLevel> BidiLevels(const std::vector<uint32_t>& text)
{
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size(), 0);
    fribidi_get_bidi_types(text.data(), length, types.data());
    fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON; // from the first strong character
    // A return of 0 means failure; success gives the highest level plus one.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), 0); // out of memory: plain left to right
    return levels;
}

// Characters of no script of their own (spaces, digits, punctuation, marks)
// belong to the script around them, so that a word and its punctuation are
// shaped together.
std::vector<hb_script_t> Scripts(const std::vector<uint32_t>& text)
{
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(text.size());
    // INVALID marks characters standing before the first one with a script of its own; the
    // backward pass below fills them in.
    hb_script_t current = HB_SCRIPT_INVALID;
    for (size_t i = 0; i < text.size(); ++i) {
        const hb_script_t s = hb_unicode_script(unicode, text[i]);
        if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN)
            current = s;
        scripts[i] = current;
    }
    // In "1 a" the digit and the space are still INVALID after the first pass and take Latin from
    // the letter here. A line with no script at all becomes COMMON throughout.
    hb_script_t following = HB_SCRIPT_COMMON;
    for (size_t i = text.size(); i-- > 0;) {
        if (scripts[i] == HB_SCRIPT_INVALID)
            scripts[i] = following;
        else
            following = scripts[i];
    }
    return scripts;
}

// Control and format characters, such as a zero-width joiner, stay with the primary face even if
// it lacks them. Looking for a fallback would split the run around them for nothing visible.
bool NeedsNoGlyph(hb_unicode_funcs_t* unicode, uint32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return true;
    return hb_unicode_general_category(unicode, c) == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
}

bool IsMark(hb_unicode_funcs_t* unicode, uint32_t c)
{
    switch (hb_unicode_general_category(unicode, c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        return false;
    }
}

std::vector<FontFace*> Faces(const std::vector<uint32_t>& text, FontFace& primary, const FallbackFaceFor& fallbackFor)
{
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<FontFace*> faces(text.size(), &primary);
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t c = text[i];
        // A mark stays with its base's face when that face has it, so the
        // two are shaped and positioned together.
        if (i > 0 && IsMark(unicode, c) && faces[i - 1]->HasCharacter(c)) {
            faces[i] = faces[i - 1];
            continue;
        }
        if (primary.HasCharacter(c) || NeedsNoGlyph(unicode, c))
            continue;
        if (FontFace* other = fallbackFor(c)) {
            // Both faces need the same em, or the fallback's glyphs and advances would be at
            // another scale than the rest of the line.
            other->SetEm(primary.Em());
            faces[i] = other;
        }
    }
    // A character for which no fallback was found keeps the primary face, so no entry is null.
    return faces;
}

std::vector<Run> SplitRuns(const std::vector<FriBidiLevel>& levels, const std::vector<hb_script_t>& scripts,
    const std::vector<FontFace*>& faces)
{
    std::vector<Run> runs;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (runs.empty() || runs.back().level != levels[i] || runs.back().script != scripts[i] ||
            runs.back().face != faces[i])
            runs.push_back({static_cast<int>(i), 0, levels[i], scripts[i], faces[i]});
        ++runs.back().length;
    }
    return runs;
}

// Rule L2 of the bidirectional algorithm on whole runs: from the highest
// level down to the lowest odd one, reverse every stretch at that level or above.
void OrderVisually(std::vector<Run>& runs)
{
    if (runs.empty())
        return;
    int highest = 0, lowestOdd = INT_MAX;
    for (const Run& r : runs) {
        highest = std::max<int>(highest, r.level);
        if (r.level % 2)
            lowestOdd = std::min<int>(lowestOdd, r.level);
    }
    // With runs A to E at levels 0 1 2 1 0, level 2 reverses C alone and level 1 reverses B C D,
    // giving A D C B E. Without an odd level, lowestOdd stays INT_MAX and nothing moves.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (auto it = runs.begin(); it != runs.end();) {
            if (it->level < level) {
                ++it;
                continue;
            }
            auto end = std::find_if(it, runs.end(), [level](const Run& r) { return r.level < level; });
            std::reverse(it, end);
            it = end;
        }
    }
}

} // namespace

LineLayout LayOutLine(std::string_view utf8, FontFace& primary, const FallbackFaceFor& fallbackFor)
{
    LineLayout line;
    const std::vector<uint32_t> text = DecodeUtf8(utf8);
    if (text.empty())
        return line;
    std::vector<Run> runs = SplitRuns(BidiLevels(text), Scripts(text), Faces(text, primary, fallbackFor));
    OrderVisually(runs);

    for (const Run& run : runs) {
        std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), hb_buffer_destroy);
        // The whole line goes in as context, so letters join across run edges.
        hb_buffer_add_utf32(buffer.get(), text.data(), static_cast<int>(text.size()), run.start, run.length);
        // An odd level means right to left. HarfBuzz returns such a run's glyphs already in visual
        // order, so they can be appended from left to right like the others.
        hb_buffer_set_direction(buffer.get(), run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer.get(), run.script);
        hb_buffer_guess_segment_properties(buffer.get()); // the language
        run.face->ShapeInto(buffer.get());

        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
        for (unsigned i = 0; i < count; ++i) {
            // After shaping, codepoint holds a glyph index. Offsets shift only this glyph and
            // leave the pen alone: at an advance of 640, an x_offset of -64 puts the origin at
            // 576, and the next glyph still starts from 640 plus x_advance.
            line.glyphs.push_back(
                {run.face, infos[i].codepoint, line.advance + positions[i].x_offset, positions[i].y_offset});
            line.advance += positions[i].x_advance;
        }
    }
    return line;
}

} // namespace vellumark
