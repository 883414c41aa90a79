#include "settings/StoredValue.h"

#include "base/CaseFolding.h"
#include "base/Rounding.h"
#include "base/WholeNumber.h"
#include "settings/ProfileFile.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vellumark {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape of a decimal number; from_chars alone would also take
// "inf", "nan" and hexadecimal forms.
bool IsDecimalNumber(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == text.size();
}

} // namespace

std::string EncodeFlag(bool value) { return value ? "True" : "False"; }

std::optional<bool> DecodeFlag(std::string_view text)
{
    if (EqualIgnoringCase(text, "True"))
        return true;
    if (EqualIgnoringCase(text, "False"))
        return false;
    return std::nullopt;
}

std::string EncodeWholeNumber(int32_t value) { return std::to_string(value); }

int32_t DecodeWholeNumber(std::string_view text) { return StrToIntDef(text, 0); }

std::string EncodeNumber(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 18);
    return std::string(buffer, result.ptr);
}

std::optional<double> DecodeNumber(std::string_view text)
{
    text = TrimBlanks(text);
    if (!IsDecimalNumber(text))
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1);
    long double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    const long double rounded = RoundHalfEven(value);
    if (std::fabs(rounded) > static_cast<long double>(std::numeric_limits<double>::max()))
        return std::nullopt;
    return static_cast<double>(rounded);
}

namespace {

constexpr std::string_view kFileScheme = "file:";

bool NeedsPercent(char c) { return static_cast<unsigned char>(c) <= 32 || c == 0x7F || c == '%'; }

} // namespace

std::string EncodePathText(std::string_view path)
{
    const bool keptAsIs = path.find_first_of("\r\n") == std::string_view::npos && TrimBlanks(path) == path &&
        path.substr(0, kFileScheme.size()) != kFileScheme;
    if (keptAsIs)
        return std::string(path);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text(kFileScheme);
    if (!path.empty() && path.front() == '/')
        text += "//";
    for (const char c : path) {
        if (NeedsPercent(c)) {
            const auto byte = static_cast<unsigned char>(c);
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        } else {
            text += c;
        }
    }
    return text;
}

std::string DecodePathText(std::string_view text)
{
    if (text.substr(0, kFileScheme.size()) != kFileScheme)
        return std::string(text);
    text.remove_prefix(kFileScheme.size());
    if (text.substr(0, 2) == "//")
        text.remove_prefix(2);
    std::string path;
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            path += text[i];
        }
    }
    return path;
}

} // namespace vellumark
