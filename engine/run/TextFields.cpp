#include "engine/run/TextFields.h"

#include "base/PathParts.h"
#include "engine/codec/PhotoTags.h"

#include <sys/stat.h>

#include <ctime>

namespace vellumark {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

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
    const auto digit = [&](size_t i) { return s[i] >= '0' && s[i] <= '9'; };
    return digit(at) && digit(at + 1) ? (s[at] - '0') * 10 + (s[at + 1] - '0') : -1;
}

// "YYYY:MM:DD HH:MM..." into date and time; false when it is no valid date
// (cameras without a set clock write blanks or zeros).
bool ExifDateAndTime(std::string_view stamp, std::string& date, std::string& time)
{
    if (stamp.size() < 16 || stamp[4] != ':' || stamp[7] != ':' || stamp[10] != ' ' || stamp[13] != ':')
        return false;
    const int century = TwoDigits(stamp, 0), year = TwoDigits(stamp, 2);
    const int month = TwoDigits(stamp, 5), day = TwoDigits(stamp, 8);
    const int hour = TwoDigits(stamp, 11), minute = TwoDigits(stamp, 14);
    if (century < 0 || year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59)
        return false;
    date =
        std::string(stamp.substr(0, 4)) + "-" + std::string(stamp.substr(5, 2)) + "-" + std::string(stamp.substr(8, 2));
    time = std::string(stamp.substr(11, 2)) + ":" + std::string(stamp.substr(14, 2));
    return true;
}

void FileDateAndTime(const std::string& path, std::string& date, std::string& time)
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
}

const std::string* FieldValue(std::string_view field, const TextFieldValues& values, std::string& number)
{
    if (field == "name")
        return &values.name;
    if (field == "date")
        return &values.date;
    if (field == "time")
        return &values.time;
    if (field == "camera")
        return &values.camera;
    if (field == "n") {
        number = std::to_string(values.number);
        return &number;
    }
    return nullptr;
}

} // namespace

std::string ExpandTextFields(std::string_view text, const TextFieldValues& values)
{
    std::string out;
    out.reserve(text.size());
    std::string number;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const bool doubled = i + 1 < text.size() && text[i + 1] == c;
        if ((c == '{' || c == '}') && doubled) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            const size_t close = text.find('}', i + 1);
            if (close != std::string_view::npos) {
                if (const std::string* value = FieldValue(text.substr(i + 1, close - i - 1), values, number)) {
                    out += *value;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

std::string CameraName(std::string_view make, std::string_view model)
{
    make = Trimmed(make);
    model = Trimmed(model);
    if (make.empty() || StartsWithIgnoringCase(model, make))
        return std::string(model);
    if (model.empty())
        return std::string(make);
    return std::string(make) + " " + std::string(model);
}

TextFieldValues FieldValuesOf(const std::string& path, const uint8_t* jpeg, size_t size, int number)
{
    TextFieldValues values;
    const std::string bare = BareNameOf(path);
    values.name = bare.substr(0, bare.rfind('.'));
    const PhotoTags tags = ReadPhotoTags(jpeg, size);
    values.camera = CameraName(tags.make, tags.model);
    if (!ExifDateAndTime(tags.dateTimeOriginal, values.date, values.time))
        FileDateAndTime(path, values.date, values.time);
    values.number = number;
    return values;
}

} // namespace vellumark
