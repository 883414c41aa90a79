// Arbitrary bytes as "Vellumark.ini": the restore's reads, a save's writes and
// every stored kind's decoding. Besides not crashing, each input must keep
// the file's promises:
// - reading the file from disk finds what parsing its bytes finds;
// - a written key reads back as its encoded-then-decoded value;
// - a write changes at most one line of what was there, and no other key of
//   the section or of another section reads differently afterwards (a value
//   cannot inject keys or sections);
// - decoding undoes encoding, up to the blanks and the 2047-character cap;
// - a decoded flag, whole number, number or colour is written back as a text
//   that decodes to the same value;
// - a value stretched past the line the reader keeps reads as the reading
//   rule gives it for the whole line;
// - a path stored as the folder box's text comes back byte for byte.

#include "base/WholeNumber.h"
#include "settings/ProfileFile.h"
#include "settings/StoredValue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

using namespace vellumark;

namespace {

constexpr std::string_view kSection = "TForm1";
constexpr std::string_view kOtherSection = "Other";

// Every key the program writes, and two that only a hand-edited file has.
constexpr std::array<std::string_view, 29> kKeys = {
    "FormVersion",
    "Flags",
    "ShowCmd",
    "PixelsPerInch",
    "MinMaxPos(1024x768)",
    "MinMaxPos",
    "NormPos(1024x768)",
    "NormPos",
    "Visible",
    "CheckBox2_Checked",
    "CheckBox3_Checked",
    "CheckBox4_Checked",
    "CheckBox5_Checked",
    "DirectoryEdit1_Text",
    "Edit1_Text",
    "Edit2_Text",
    "Edit3_Text",
    "FontComboBox1_FontName",
    "RadioButton1_Checked",
    "RadioButton2_Checked",
    "RxSlider1_Value",
    "RxSpinEdit1_Value",
    "RxSpinEdit2_Value",
    "CheckBox1_Checked",
    "ColorComboBox1_ColorValue",
    "ColorComboBox2_ColorValue",
    "CheckBox6_Checked",
    "key",
    "Key With Blanks",
};

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "settings_fuzzer: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

int MemoryFile()
{
    static int fd = memfd_create("vellumark-settings-fuzz", 0);
    return fd;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// UTF-8 characters as the reading rule counts them: a lead byte and up to
// three continuation bytes; a stray byte counts as one.
size_t CharacterCount(std::string_view text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        const size_t start = i++;
        while (i < text.size() && i - start < 4 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return count;
}

// What a value written and read back must come back as, when short enough
// to escape the cap: blanks off both ends, line breaks as blanks.
std::string Expected(std::string_view value)
{
    std::string text(Trim(value));
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

void CheckRoundTrip(std::string_view value, const std::string& decoded)
{
    const std::string expected = Expected(value);
    if (CharacterCount(expected) <= 2047) {
        Check(decoded == expected, "a value does not read back as it was written");
    } else {
        Check(expected.compare(0, decoded.size(), decoded) == 0, "a cut value is not a prefix of the value");
        Check(CharacterCount(decoded) == 2047, "a cut value does not hold 2047 characters");
    }
}

// The kinds of the stored choices, decoded as a restore decodes them and
// written back as a save writes them.
void CheckKinds(const std::string& text)
{
    if (const auto flag = DecodeFlag(text))
        Check(DecodeFlag(EncodeFlag(*flag)) == flag, "a flag does not survive a save");
    // Whole numbers and colours: the whole-number rule, anything else 0.
    const int32_t whole = DecodeWholeNumber(text);
    Check(whole == ParseWholeNumber(text).value_or(0), "a whole number decodes against the rule");
    Check(DecodeWholeNumber(EncodeWholeNumber(whole)) == whole, "a whole number does not survive a save");
    if (const auto number = DecodeNumber(text)) {
        Check(std::isfinite(*number) && *number == std::nearbyint(*number), "a number is not rounded");
        Check(DecodeNumber(EncodeNumber(*number)) == number, "a number does not survive a save");
    }
}

// The value, made longer than a line is kept by repeating its middle (its
// first and last bytes stay at the ends), as one line: line breaks become
// blanks.
std::string Stretched(std::string_view value)
{
    if (value.size() < 3)
        return {};
    std::string line(1, value.front());
    const std::string_view middle = value.substr(1, value.size() - 2);
    while (line.size() <= kMaxProfileLineBytes)
        line.append(middle);
    line += value.back();
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

void CheckLongLine(std::string_view value)
{
    const std::string stretched = Stretched(value);
    if (stretched.empty())
        return;
    const std::string file = "[TForm1]\r\nkey=" + stretched + "\r\nKey With Blanks=x\r\n";
    const ProfileSection section = ProfileSection::Parse(file, kSection);
    Check(section.ReadString("key", "?") == DecodeProfileValue(TrimBlanks(stretched)),
        "a long line does not read as the whole line");
    Check(section.ReadString("Key With Blanks", "?") == "x", "the line after a long line is lost");
}

void CheckPath(std::string_view path)
{
    // Short enough that the stored form escapes the 2047-character cap.
    if (path.size() > 600)
        return;
    ProfileText text;
    text.WriteString(kSection, "DirectoryEdit1_Text", EncodePathText(path));
    Check(DecodePathText(text.ReadString(kSection, "DirectoryEdit1_Text", "?")) == path,
        "a stored path does not come back");
}

// True when old and now differ in at most one line of old: the replaced line
// of a key, or nothing when a line or section was only added.
bool ChangesAtMostOneLine(const std::string& old, const std::string& now)
{
    const size_t limit = std::min(old.size(), now.size());
    size_t prefix = 0;
    while (prefix < limit && old[prefix] == now[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < limit - prefix && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const std::string_view removed = std::string_view(old).substr(prefix, old.size() - prefix - suffix);
    return std::count(removed.begin(), removed.end(), '\n') <= 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The restore's snapshot: from the file on disk, and from its bytes.
    const ProfileSection parsed = ProfileSection::Parse(bytes, kSection);
    const int fd = MemoryFile();
    if (fd >= 0 && ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        const ProfileSection loaded = ProfileSection::Load(path, kSection);
        Check(loaded.Found() == parsed.Found(), "loading and parsing disagree on the section");
        for (std::string_view key : kKeys)
            Check(loaded.ReadString(key, "?") == parsed.ReadString(key, "?"), "loading and parsing disagree");
        Check(ProfileText::LoadForWriting(path).Bytes() == bytes, "the bytes loaded for writing differ");
    }
    for (std::string_view key : kKeys)
        CheckKinds(parsed.ReadString(key, ""));

    if (size == 0)
        return 0;
    // The key and the value to write come from the input itself, so the
    // value may hold line breaks, "=", "[" and quotes from the file.
    const std::string_view key = kKeys[data[size - 1] % kKeys.size()];
    const size_t start = size * data[0] / 256;
    const size_t length = size > 1 ? data[size - 2] * 16u + data[1] : size;
    const std::string_view value = std::string_view(bytes).substr(start, length);

    CheckRoundTrip(value, DecodeProfileValue(EncodeProfileValue(value)));
    CheckKinds(DecodeProfileValue(value));
    CheckPath(value);
    // A long line costs a 64 KiB parse: one input in four is enough.
    if (size % 4 == 0)
        CheckLongLine(value.substr(0, 4096));

    ProfileText text(bytes);
    text.WriteString(kSection, key, value);
    const std::string& written = text.Bytes();
    Check(ChangesAtMostOneLine(bytes, written), "a write changed more than one line");
    const ProfileSection after = ProfileSection::Parse(written, kSection);
    Check(after.Found(), "the written section is not found");
    CheckRoundTrip(value, after.ReadString(key, "?"));
    const ProfileSection otherBefore = ProfileSection::Parse(bytes, kOtherSection);
    const ProfileSection otherAfter = ProfileSection::Parse(written, kOtherSection);
    for (std::string_view other : kKeys) {
        if (other != key)
            Check(after.ReadString(other, "?") == parsed.ReadString(other, "?"), "a write changed another key");
        Check(
            otherAfter.ReadString(other, "?") == otherBefore.ReadString(other, "?"), "a write changed another section");
    }
    return 0;
}
