/*
 * Maps added stamps to numbered groups of settings keys and back. One table ties each key name to
 * its type, range, names and a getter and setter on AddedStamp; reading, writing and setting a
 * single choice all walk that table, so a new row is served by all three. Each row becomes a
 * temporary StampChoice, which lets the shared ReadStoredText and StoredText do the conversion.
 * Text values are also escaped on their way into the file and unescaped on the way out. The stored
 * count alone decides how many groups are read.
 */
#include "settings/AddedStampChoices.h"

#include "settings/ProfileFile.h"

#include <algorithm>

namespace vellumark {

namespace {

constexpr std::string_view kCountKey = "StampCount";
// A named choice travels as the enumerator's integer, so the order of the names in these three
// lists has to agree with the order of the enumerators.
constexpr std::string_view kKindNames[] = {"Text", "Image"};
constexpr std::string_view kSizeUnitNames[] = {"Points", "Pixels", "PercentOfShorterSide", "PercentOfWidth"};
constexpr std::string_view kAlignmentNames[] = {"Left", "Center", "Right"};

// One key of a stamp's group: its name after "StampN_", how it is written,
// and the field behind it.
struct StampKey {
    std::string_view name;
    ChoiceType type;
    ChoiceRange range;
    std::span<const std::string_view> names;
    ChoiceValue (*get)(const AddedStamp&);
    void (*set)(AddedStamp&, const ChoiceValue&);
};

// Converts nothing: a value of another type than the one asked for gives the fallback. The setters
// below pass the field's present value as the fallback, so a mismatch leaves the field as it was.
template <class Value> Value As(const ChoiceValue& value, Value fallback)
{
    if (const auto* held = std::get_if<Value>(&value))
        return *held;
    return fallback;
}

// The member name is pasted into both lambdas, so they capture nothing and convert to the plain
// function pointers StampKey holds.
#define VM_TEXT_KEY(Name, member)                                                                                      \
    StampKey                                                                                                           \
    {                                                                                                                  \
        Name, ChoiceType::Text, {}, {}, [](const AddedStamp& s) { return ChoiceValue(s.member); },                     \
            [](AddedStamp& s, const ChoiceValue& v) { s.member = As<std::string>(v, s.member); }                       \
    }
#define VM_FLAG_KEY(Name, member)                                                                                      \
    StampKey                                                                                                           \
    {                                                                                                                  \
        Name, ChoiceType::Flag, {}, {}, [](const AddedStamp& s) { return ChoiceValue(s.member); },                     \
            [](AddedStamp& s, const ChoiceValue& v) { s.member = As<bool>(v, s.member); }                              \
    }
#define VM_NUMBER_KEY(Name, type, low, high, member)                                                                   \
    StampKey                                                                                                           \
    {                                                                                                                  \
        Name, type, {low, high}, {}, [](const AddedStamp& s) { return ChoiceValue(s.member); },                        \
            [](AddedStamp& s, const ChoiceValue& v) { s.member = As<int32_t>(v, s.member); }                           \
    }
// The enum goes out as int32_t and comes back through decltype, so one macro serves fields of
// different enum types. The cast checks no range; the number has to be settled before the setter
// runs.
#define VM_NAMED_KEY(Name, names, member)                                                                              \
    StampKey                                                                                                           \
    {                                                                                                                  \
        Name, ChoiceType::Named, {}, names,                                                                            \
            [](const AddedStamp& s) { return ChoiceValue(static_cast<int32_t>(s.member)); },                           \
            [](AddedStamp& s, const ChoiceValue& v) {                                                                  \
                s.member = static_cast<decltype(s.member)>(As<int32_t>(v, static_cast<int32_t>(s.member)));            \
            }                                                                                                          \
    }

// The colour rows use -kAnyNumber - 1 as their low end: -2147483647 - 1 is -2147483648, the lowest
// int32_t, reached without overflow. The offset rows stop one short of it.
constexpr int32_t kAnyNumber = std::numeric_limits<int32_t>::max();

// The names are part of the file format: under a changed name, values already stored are no longer
// found. Keys are read and written in this order.
const StampKey kStampKeys[] = {
    VM_NAMED_KEY("Kind", kKindNames, kind),
    VM_TEXT_KEY("Text", text),
    VM_TEXT_KEY("Image", imagePath),
    VM_NAMED_KEY("Place", kCornerNames, place),
    VM_FLAG_KEY("OffsetsInPixels", offsetsInPixels),
    VM_NUMBER_KEY("OffsetX", ChoiceType::WholeNumber, -kAnyNumber, kAnyNumber, offsetX),
    VM_NUMBER_KEY("OffsetY", ChoiceType::WholeNumber, -kAnyNumber, kAnyNumber, offsetY),
    VM_NAMED_KEY("SizeUnit", kSizeUnitNames, sizeUnit),
    VM_NUMBER_KEY("Size", ChoiceType::WholeNumber, 0, 100000, size),
    VM_NUMBER_KEY("Opacity", ChoiceType::WholeNumber, 0, 100, opacity),
    VM_NUMBER_KEY("BoxOpacity", ChoiceType::WholeNumber, 0, 100, boxOpacity),
    VM_NUMBER_KEY("Rotation", ChoiceType::WholeNumber, -360, 360, rotation),
    VM_FLAG_KEY("Tiled", tiled),
    VM_NUMBER_KEY("Spacing", ChoiceType::WholeNumber, 0, 1000, spacing),
    VM_TEXT_KEY("FontName", fontName),
    VM_NUMBER_KEY("TextColor", ChoiceType::Colour, -kAnyNumber - 1, kAnyNumber, textColor),
    VM_NUMBER_KEY("BoxColor", ChoiceType::Colour, -kAnyNumber - 1, kAnyNumber, boxColor),
    VM_FLAG_KEY("Opaque", opaque),
    VM_NAMED_KEY("Effect", kEffectNames, effect),
    VM_NUMBER_KEY("EffectColor", ChoiceType::Colour, -kAnyNumber - 1, kAnyNumber, effectColor),
    VM_NUMBER_KEY("EffectWidth", ChoiceType::WholeNumber, 1, 50, effectWidth),
    VM_NAMED_KEY("Alignment", kAlignmentNames, alignment),
};

#undef VM_TEXT_KEY
#undef VM_FLAG_KEY
#undef VM_NUMBER_KEY
#undef VM_NAMED_KEY

// The key as a row of the table, for its reading and writing rules.
StampChoice RowOf(const StampKey& key, std::string_view fullKey)
{
    // The getter and setter stay null because they would work on StampChoiceValues, while these
    // fields live in an AddedStamp. The row only views fullKey, so the caller's string must
    // outlive it.
    return StampChoice {kOptionsSection, fullKey, key.type, ChoiceField {nullptr, nullptr, key.names}, key.range};
}

// Groups count from 1: number 2 with "Text" gives "Stamp2_Text".
std::string KeyOf(int number, std::string_view name)
{
    return "Stamp" + std::to_string(number) + "_" + std::string(name);
}

} // namespace

AddedStamp& AddTextStamp(std::vector<AddedStamp>& stamps, std::string text)
{
    // The kind is not set, so this relies on a new AddedStamp starting out as a text stamp. The
    // reference returned holds only until the vector next grows.
    AddedStamp& stamp = stamps.emplace_back();
    stamp.text = std::move(text);
    return stamp;
}

AddedStamp& AddImageStamp(std::vector<AddedStamp>& stamps, std::string path)
{
    AddedStamp& stamp = stamps.emplace_back();
    stamp.kind = AddedStampKind::Image;
    stamp.imagePath = std::move(path);
    return stamp;
}

// The pointer goes into the vector, so fetch it again after adding a stamp.
AddedStamp* LastAddedStamp(std::vector<AddedStamp>& stamps) { return stamps.empty() ? nullptr : &stamps.back(); }

bool SetAddedStampChoice(AddedStamp& stamp, std::string_view key, std::string_view text)
{
    for (const StampKey& stampKey : kStampKeys) {
        // The key must match in case as well.
        if (stampKey.name != key)
            continue;
        const StampChoice row = RowOf(stampKey, key);
        // Checked first, so that a text that names no value returns false before the result below
        // is dereferenced. The text is taken as given, without UnescapedLines: a backslash
        // followed by n stays two characters.
        if (!ParseChoiceText(row, text))
            return false;
        stampKey.set(stamp, *ReadStoredText(row, text));
        return true;
    }
    return false;
}

std::string EscapedLines(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // Backslashes are doubled so that a typed backslash and n are not read back as a line
        // break. Carriage returns are dropped, which turns a CR LF pair into one \n.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

std::string UnescapedLines(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both characters of a pair are consumed at once. In a\\nb the two backslashes give one
        // and the n is then copied plainly, so no break appears. A backslash at the end or before
        // another character is kept, as in C:\temp.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::vector<AddedStamp> ReadAddedStamps(const ProfileSection& section)
{
    std::vector<AddedStamp> stamps;
    if (!section.HasKey(kCountKey))
        return stamps;
    // The range bounds the loop below: a stored count of 500 is brought down to 64, and one that
    // does not decode gives no stamps.
    const StampChoice countRow {kOptionsSection, kCountKey, ChoiceType::WholeNumber, {}, {0, kMostAddedStamps}};
    const std::optional<ChoiceValue> count = ReadStoredText(countRow, section.ReadString(kCountKey, ""));
    const int32_t n = count ? As<int32_t>(*count, 0) : 0;
    for (int number = 1; number <= n; ++number) {
        // Starts from the defaults, which stay for keys that are missing or do not decode. A group
        // without a single key still yields a stamp, so later ones keep their positions.
        AddedStamp stamp;
        for (const StampKey& key : kStampKeys) {
            const std::string fullKey = KeyOf(number, key.name);
            if (!section.HasKey(fullKey))
                continue;
            std::string stored = section.ReadString(fullKey, "");
            if (key.type == ChoiceType::Text)
                stored = UnescapedLines(stored);
            if (const std::optional<ChoiceValue> value = ReadStoredText(RowOf(key, fullKey), stored))
                key.set(stamp, *value);
        }
        stamps.push_back(std::move(stamp));
    }
    return stamps;
}

void WriteAddedStamps(ProfileText& text, const std::vector<AddedStamp>& stamps)
{
    // Parsed before anything is written, to see whether the file already held a count. If it did,
    // an empty list must still write 0, or the old stamps would come back.
    const ProfileSection present = ProfileSection::Parse(text.Bytes(), kOptionsSection);
    if (stamps.empty() && !present.HasKey(kCountKey))
        return;
    // Stamps past the limit are not written, so the count never promises more than the reader
    // accepts.
    const auto count = std::min<size_t>(stamps.size(), kMostAddedStamps);
    text.WriteString(kOptionsSection, kCountKey, std::to_string(count));
    for (size_t i = 0; i < count; ++i) {
        const int number = static_cast<int>(i) + 1;
        // Default values are written too, since the group may hold keys of an earlier stamp with
        // this number, which would otherwise be read into the new one.
        for (const StampKey& key : kStampKeys) {
            const std::string fullKey = KeyOf(number, key.name);
            std::string value = StoredText(RowOf(key, fullKey), key.get(stamps[i]));
            if (key.type == ChoiceType::Text)
                value = EscapedLines(value);
            text.WriteString(kOptionsSection, fullKey, value);
        }
    }
}

} // namespace vellumark
