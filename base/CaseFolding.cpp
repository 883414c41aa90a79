#include "base/CaseFolding.h"

#include "base/IcuLibrary.h"
#include "base/Utf8Characters.h"

#include <unicode/utf16.h>

namespace vellumark {

namespace {

// Where the bytes that are not UTF-8 go: past the last code point.
constexpr char32_t kLooseByteBase = 0x110000;

} // namespace

void FoldedText::Assign(std::string_view text)
{
    units_.clear();
    starts_.clear();
    size_t index = 0;
    while (index < text.size()) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte < 0x80) {
            // ASCII folds to ASCII: only the capitals change.
            Add(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte, true);
            ++index;
            continue;
        }
        const int32_t c = TakeCharacter(text, index);
        if (c < 0) {
            Add(kLooseByteBase + byte, true);
            continue;
        }
        UChar source[2];
        int32_t sourceLength = 0;
        U16_APPEND_UNSAFE(source, sourceLength, c);
        // Full folding yields at most three code points.
        UChar folded[8];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            icu::Library().strFoldCase(folded, 8, source, sourceLength, U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status)) {
            Add(static_cast<char32_t>(c), true);
            continue;
        }
        for (int32_t i = 0; i < length;) {
            const bool first = i == 0;
            UChar32 unit;
            U16_NEXT_UNSAFE(folded, i, unit);
            Add(static_cast<char32_t>(unit), first);
        }
    }
    starts_.push_back(1);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return FoldedText(a).Units() == FoldedText(b).Units();
}

} // namespace vellumark
