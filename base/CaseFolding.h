#pragma once
// Names compared without regard to case, for every script: Unicode full case
// folding (the default one, the same in every locale), one character of the
// name at a time. A letter may fold to several ("ß" to "ss", "ﬁ" to "fi"), so
// the folded text remembers where each character of the name begins; a "?"
// of a mask still takes one character of the name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark {

class FoldedText {
public:
    FoldedText() = default;
    explicit FoldedText(std::string_view text) { Assign(text); }

    // Folds text, reusing the storage of the previous one. A byte that is not
    // valid UTF-8 stays itself, outside the code point range, so it equals
    // only the same byte.
    void Assign(std::string_view text);

    // The folded code points.
    const std::u32string& Units() const { return units_; }
    // True where a character of the name begins, and at the end.
    bool StartsCharacter(size_t position) const { return starts_[position] != 0; }
    // The position where the next character of the name begins.
    size_t NextCharacter(size_t position) const
    {
        while (!starts_[++position]) {}
        return position;
    }

private:
    void Add(char32_t unit, bool startsCharacter)
    {
        units_.push_back(unit);
        starts_.push_back(startsCharacter ? 1 : 0);
    }

    std::u32string units_;
    std::vector<uint8_t> starts_; // one for each unit, and one for the end
};

// Equal after folding both.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

} // namespace vellumark
