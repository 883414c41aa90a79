/*
 * Turns the braced fields of a stamp text into one photo's values. FieldValuesOf gathers the
 * values from the photo's tags, its path and, where the tags give no valid date, the file's
 * modification time; ExpandTextFields then scans the text and has FieldValue look up what stands
 * between two braces. Two outcomes are kept apart: an empty string is a known field without a
 * value and vanishes from the text, while nullopt is an unknown field or format and leaves the
 * text as typed. Nothing is kept between calls.
 */
#include "engine/run/TextFields.h"

#include "base/PathParts.h"
#include "engine/codec/PhotoTags.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace vellumark {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into s, so the caller's bytes must outlive it; text of blanks alone gives
// an empty view.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    return true;
}

// The number of two digits at s[at], or -1.
int TwoDigits(std::string_view s, size_t at)
{
    // Without a bounds check: the caller makes sure that s[at + 1] exists.
    const auto digit = [&](size_t i) { return s[i] >= '0' && s[i] <= '9'; };
    return digit(at) && digit(at + 1) ? (s[at] - '0') * 10 + (s[at + 1] - '0') : -1;
}

// "YYYY:MM:DD HH:MM[:SS]..." into date, time and the moment; false when it is
// no valid date (cameras without a set clock write blanks or zeros).
bool ExifDateAndTime(std::string_view stamp, std::string& date, std::string& time, std::optional<std::tm>& taken)
{
    // Sixteen characters reach the last digit of the minute, so the fixed positions read below all
    // exist.
    if (stamp.size() < 16 || stamp[4] != ':' || stamp[7] != ':' || stamp[10] != ' ' || stamp[13] != ':')
        return false;
    const int century = TwoDigits(stamp, 0), year = TwoDigits(stamp, 2);
    const int month = TwoDigits(stamp, 5), day = TwoDigits(stamp, 8);
    const int hour = TwoDigits(stamp, 11), minute = TwoDigits(stamp, 14);
    // TwoDigits gives -1 for anything but digits, which these lower bounds refuse too. The outputs
    // are written only after this point, so a false return leaves them untouched for the fallback
    // to fill.
    if (century < 0 || year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59)
        return false;
    date =
        std::string(stamp.substr(0, 4)) + "-" + std::string(stamp.substr(5, 2)) + "-" + std::string(stamp.substr(8, 2));
    time = std::string(stamp.substr(11, 2)) + ":" + std::string(stamp.substr(14, 2));
    std::tm moment {};
    // tm_year counts from 1900: "2024" is century 20 and year 24, so 2000 + 24 - 1900 = 124.
    moment.tm_year = century * 100 + year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    // Seconds are optional and never make the stamp invalid: missing or unreadable ones count as
    // 0, and 60 is let through for a leap second.
    const int second = stamp.size() >= 19 && stamp[16] == ':' ? TwoDigits(stamp, 17) : -1;
    moment.tm_sec = second >= 0 && second <= 60 ? second : 0;
    // The weekday and the day of the year, for %a, %A and %j.
    std::tm normal = moment;
    // timegm normalises the struct it is given, hence the copy: only the two derived fields are
    // taken back, and the rest stays as the tag has it. It reads the time as UTC, so no daylight
    // saving rule can shift it.
    if (timegm(&normal) != static_cast<time_t>(-1)) {
        moment.tm_wday = normal.tm_wday;
        moment.tm_yday = normal.tm_yday;
    }
    taken = moment;
    return true;
}

// Leaves all three outputs as they were when the file cannot be examined.
void FileDateAndTime(const std::string& path, std::string& date, std::string& time, std::optional<std::tm>& taken)
{
    struct stat st {};
    std::tm local {};
    if (stat(path.c_str(), &st) != 0 || !localtime_r(&st.st_mtime, &local))
        return;
    char buffer[32];
    if (std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local) > 0)
        date = buffer;
    if (std::strftime(buffer, sizeof buffer, "%H:%M", &local) > 0)
        time = buffer;
    taken = local;
}

// The conversions a format may hold: those of the date and the time of day,
// which format alike in every C library.
bool IsFormatConversion(char c) { return std::string_view("YymdeHIMSpbBaAjF%").find(c) != std::string_view::npos; }

// The moment in format, strftime's way; nothing for an unknown conversion.
std::optional<std::string> FormattedMoment(std::string_view format, const std::optional<std::tm>& taken)
{
    if (format.empty())
        return std::nullopt;
    // The whole format is checked before the moment is looked at, so an unknown conversion stays
    // as typed even for a photo without a date. A lone % at the end is refused as well.
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 >= format.size() || !IsFormatConversion(format[i + 1]))
            return std::nullopt;
        // Steps over the conversion's letter, so that the second % of "%%" does not start a
        // conversion of its own.
        ++i;
    }
    if (!taken)
        return std::string();
    // No conversion gives more than a month's or weekday's name.
    std::string buffer(format.size() * 64 + 1, '\0');
    const std::string pattern(format);
    const size_t length = std::strftime(buffer.data(), buffer.size(), pattern.c_str(), &*taken);
    buffer.resize(length);
    return buffer;
}

// Up to nine digits, for a counter's start or width.
std::optional<int64_t> SmallNumber(std::string_view digits)
{
    // Nine digits keep the value below 1,000,000,000, so neither the sum here nor the counter
    // built on it can overflow.
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// {n:START} and {n:START:WIDTH}: the run's number counted from START, with
// leading zeros up to WIDTH digits (at most 20).
std::optional<std::string> Counter(std::string_view counting, int number)
{
    const size_t colon = counting.find(':');
    // Without a colon substr takes everything. An empty START, a sign or a second colon fails in
    // SmallNumber, and the field is shown as typed.
    const std::optional<int64_t> start = SmallNumber(counting.substr(0, colon));
    if (!start)
        return std::nullopt;
    int64_t width = 0;
    if (colon != std::string_view::npos) {
        const std::optional<int64_t> w = SmallNumber(counting.substr(colon + 1));
        if (!w || *w > 20)
            return std::nullopt;
        width = *w;
    }
    // number starts at 1, so the first file gets START itself: {n:5:3} for the second file is 5 +
    // 2 - 1 = 6, padded to "006". A number longer than WIDTH is not cut.
    std::string digits = std::to_string(*start + number - 1);
    if (static_cast<int64_t>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width - static_cast<int64_t>(digits.size())), '0');
    return digits;
}

std::string Dimension(int32_t pixels) { return pixels > 0 ? std::to_string(pixels) : std::string(); }

// A decimal with at most one place, without a trailing ".0".
std::string OnePlace(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    std::string text = buffer;
    // 35.0 becomes "35", while 2.8 stays "2.8".
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return text;
}

// Names must match exactly, case included.
std::optional<std::string> FieldValue(std::string_view field, const TextFieldValues& values)
{
    if (field == "name")
        return values.name;
    if (field == "date")
        return values.date;
    if (field == "time")
        return values.time;
    if (field == "camera")
        return values.camera;
    if (field == "n")
        return std::to_string(values.number);
    if (field == "exposure")
        return values.exposure;
    if (field == "aperture")
        return values.aperture;
    if (field == "iso")
        return values.iso;
    if (field == "focal")
        return values.focal;
    if (field == "lens")
        return values.lens;
    if (field == "artist")
        return values.artist;
    if (field == "copyright")
        return values.copyright;
    if (field == "width")
        return Dimension(values.width);
    if (field == "height")
        return Dimension(values.height);
    // Both prefixes are five characters long and share one moment, so {time:...} may hold date
    // conversions and the other way round.
    if (field.starts_with("date:") || field.starts_with("time:"))
        return FormattedMoment(field.substr(5), values.taken);
    if (field.starts_with("n:"))
        return Counter(field.substr(2), values.number);
    return std::nullopt;
}

} // namespace

std::string ExposureText(uint32_t numerator, uint32_t denominator)
{
    // A zero numerator counts as no value; it would also be the divisor below.
    if (denominator == 0 || numerator == 0)
        return {};
    const double seconds = static_cast<double>(numerator) / denominator;
    // Under a second as photographers write it: one over the nearest whole
    // number, as a camera's dial shows it (10/1250 is 1/125 s, 1/3 stays 1/3).
    if (seconds < 1.0) {
        const double over = static_cast<double>(denominator) / numerator;
        return "1/" + std::to_string(static_cast<uint64_t>(over + 0.5)) + " s";
    }
    return OnePlace(seconds) + " s";
}

std::string ApertureText(uint32_t numerator, uint32_t denominator)
{
    if (denominator == 0 || numerator == 0)
        return {};
    return "f/" + OnePlace(static_cast<double>(numerator) / denominator);
}

std::string FocalText(uint32_t numerator, uint32_t denominator)
{
    if (denominator == 0 || numerator == 0)
        return {};
    return OnePlace(static_cast<double>(numerator) / denominator) + " mm";
}

std::string ExpandTextFields(std::string_view text, const TextFieldValues& values)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Tested before a field is looked for, so "{{n}}" comes out as "{n}" and is not expanded.
        const bool doubled = i + 1 < text.size() && text[i + 1] == c;
        if ((c == '{' || c == '}') && doubled) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            const size_t close = text.find('}', i + 1);
            if (close != std::string_view::npos) {
                if (const auto value = FieldValue(text.substr(i + 1, close - i - 1), values)) {
                    out += *value;
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only this one character is copied when a brace opens no known field, and the scan goes
        // on right behind it: in "{x{n}" the lookup of "x{n" fails, yet {n} is still expanded.
        out += c;
        ++i;
    }
    return out;
}

std::string CameraName(std::string_view make, std::string_view model)
{
    make = Trimmed(make);
    model = Trimmed(model);
    // With make "ACME" and model "Acme X1" the result is "Acme X1"; with model "X1" it is "ACME
    // X1".
    if (make.empty() || StartsWithIgnoringCase(model, make))
        return std::string(model);
    if (model.empty())
        return std::string(make);
    return std::string(make) + " " + std::string(model);
}

TextFieldValues FieldValuesOf(
    const std::string& path, const uint8_t* jpeg, size_t size, int number, int32_t width, int32_t height)
{
    TextFieldValues values;
    const std::string bare = BareNameOf(path);
    // Only the last extension goes: "a.b.jpg" gives "a.b". Without a dot rfind gives npos, and the
    // whole name stays.
    values.name = bare.substr(0, bare.rfind('.'));
    const PhotoTags tags = ReadPhotoTags(jpeg, size);
    values.camera = CameraName(tags.make, tags.model);
    // Date, time and moment come from the same source, so {date} and {date:FORMAT} cannot
    // disagree.
    if (!ExifDateAndTime(tags.dateTimeOriginal, values.date, values.time, values.taken))
        FileDateAndTime(path, values.date, values.time, values.taken);
    values.number = number;
    values.exposure = ExposureText(tags.exposureNumerator, tags.exposureDenominator);
    values.aperture = ApertureText(tags.fNumberNumerator, tags.fNumberDenominator);
    values.iso = tags.iso > 0 ? std::to_string(tags.iso) : std::string();
    values.focal = FocalText(tags.focalNumerator, tags.focalDenominator);
    // Copied into strings of their own, because Trimmed only gives views into tags, which ends
    // with this call.
    values.lens = std::string(Trimmed(tags.lensModel));
    values.artist = std::string(Trimmed(tags.artist));
    values.copyright = std::string(Trimmed(tags.copyright));
    values.width = width;
    values.height = height;
    return values;
}

} // namespace vellumark
