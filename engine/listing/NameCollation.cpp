/*
 * Turns names into binary sort keys through ICU, so that ordering them is a plain byte comparison.
 * Both the list sort and the single comparison fetch one cached collator, append keys with it, and
 * fall back to the names' raw bytes when the keys are equal, which keeps the two in agreement. The
 * cache and its text buffer are shared and unlocked, so calls must stay on one thread.
 */
#include "engine/listing/NameCollation.h"

#include "base/Errors.h"
#include "base/IcuLibrary.h"
#include "base/Utf8Characters.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vellumark {

namespace {

// The collation's merge separator: it sorts below every character.
constexpr char16_t kDotKey = 0xFFFE;
constexpr char16_t kLooseByteKey = 0xFFFD;

class NameCollator {
public:
    explicit NameCollator(std::string locale) : locale_(std::move(locale))
    {
        UErrorCode status = U_ZERO_ERROR;
        // U_FAILURE is false for warnings, so a locale without rules of its own still opens, with
        // the collation it falls back to.
        collator_ = icu_.collatorOpen(locale_.c_str(), &status);
        if (U_FAILURE(status))
            throw Exception(
                FormatMessage("Collation for '%s' unavailable: %s", locale_.c_str(), icu_.errorName(status)));
        // Case is a third-level difference, so the second level leaves it
        // out; punctuation always counts.
        icu_.setStrength(collator_, UCOL_SECONDARY);
        icu_.setAttribute(collator_, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        icu_.setAttribute(collator_, UCOL_CASE_LEVEL, UCOL_OFF, &status);
    }
    ~NameCollator() { icu_.collatorClose(collator_); }
    // The destructor closes collator_, so a copy would close the same collator twice.
    NameCollator(const NameCollator&) = delete;
    NameCollator& operator=(const NameCollator&) = delete;

    const std::string& Locale() const { return locale_; }

    // Appends the name's collation key, without its final zero byte.
    void AppendKey(std::string_view name, std::string& keys)
    {
        text_.clear();
        for (size_t index = 0; index < name.size();) {
            const int32_t c = TakeCharacter(name, index);
            if (c == '.')
                text_.push_back(kDotKey);
            else if (c < 0)
                text_.push_back(kLooseByteKey);
            else if (U_IS_BMP(c))
                text_.push_back(static_cast<char16_t>(c));
            else {
                // ICU takes UTF-16, so a character above U+FFFF goes in as a surrogate pair.
                text_.push_back(U16_LEAD(c));
                text_.push_back(U16_TRAIL(c));
            }
        }
        const size_t start = keys.size();
        // A first guess at the key's size: five UTF-16 units give 4 * 5 + 16 = 36 bytes.
        size_t capacity = 4 * text_.size() + 16;
        for (;;) {
            keys.resize(start + capacity);
            const int32_t length = icu_.sortKey(collator_, text_.data(), static_cast<int32_t>(text_.size()),
                reinterpret_cast<uint8_t*>(keys.data() + start), static_cast<int32_t>(capacity));
            // The length returned is what the whole key needs, its zero byte included, even when
            // that exceeds the capacity. A result that fits is trimmed by one; 0 leaves an empty
            // key, so the name is then ordered by its bytes against other empty keys.
            if (static_cast<size_t>(length) <= capacity) {
                keys.resize(start + (length > 0 ? static_cast<size_t>(length) - 1 : 0));
                return;
            }
            // The second pass has exactly the room asked for. The resize may move the buffer, so
            // the write address is worked out again from start.
            capacity = static_cast<size_t>(length);
        }
    }

private:
    const icu::Functions& icu_ = icu::Library();
    std::string locale_;
    UCollator* collator_ = nullptr;
    std::u16string text_;
};

// The collator of the locale the environment names now, made again only when
// that changes. Names are listed on the window's thread alone.
NameCollator& CurrentCollator()
{
    // Replacing the collator destroys the old one, so a returned reference lasts only until a call
    // finds another locale. When opening the new one throws, the old one stays and the next call
    // tries again.
    static std::unique_ptr<NameCollator> collator;
    std::string locale = CollationLocale();
    if (!collator || collator->Locale() != locale)
        collator = std::make_unique<NameCollator>(std::move(locale));
    return *collator;
}

} // namespace

std::string CollationLocale()
{
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, and the next one is asked.
        if (!value || !*value)
            continue;
        std::string locale(value);
        locale.resize(std::min(locale.size(), locale.find_first_of(".@")));
        // "C.UTF-8" has been cut to "C" by now and gives "". The search ends here, so LC_ALL=C is
        // not overridden by LANG.
        return locale == "C" || locale == "POSIX" ? "" : locale;
    }
    return "";
}

void SortNames(std::vector<std::string>& names)
{
    // One name is in order as it is, with no collator to load.
    if (names.size() < 2)
        return;
    NameCollator& collator = CurrentCollator();
    struct Keyed {
        // An offset, not a pointer, because keys may reallocate while later names are appended.
        size_t keyStart;
        size_t keyLength;
        size_t name;
    };
    std::string keys;
    std::vector<Keyed> order;
    order.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t start = keys.size();
        collator.AppendKey(names[i], keys);
        order.push_back({start, keys.size() - start, i});
    }
    const auto key = [&keys](const Keyed& k) { return std::string_view(keys).substr(k.keyStart, k.keyLength); };
    std::sort(order.begin(), order.end(), [&](const Keyed& a, const Keyed& b) {
        // Compares as unsigned bytes, the order sort keys are made for.
        const int byKey = key(a).compare(key(b));
        return byKey != 0 ? byKey < 0 : names[a.name] < names[b.name];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    // Names are moved only after sorting, since the comparison reads them to settle ties.
    for (const Keyed& k : order)
        sorted.push_back(std::move(names[k.name]));
    names = std::move(sorted);
}

bool NameLess(std::string_view a, std::string_view b)
{
    NameCollator& collator = CurrentCollator();
    std::string keyA;
    std::string keyB;
    collator.AppendKey(a, keyA);
    collator.AppendKey(b, keyB);
    const int byKey = keyA.compare(keyB);
    return byKey != 0 ? byKey < 0 : a < b;
}

} // namespace vellumark
