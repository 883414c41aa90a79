#pragma once
// Fields in the stamp text, expanded per file: {name}, {date}, {time},
// {camera} and {n}; {exposure}, {aperture}, {iso}, {focal}, {lens},
// {artist}, {copyright}, {width} and {height}; {date:FORMAT} and
// {time:FORMAT} with strftime's conversions; {n:START} and {n:START:WIDTH}.
// "{{" and "}}" stand for one brace each. A field the photo has no value for
// is empty; anything else, an unknown field or format included, is shown as
// typed.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace vellumark {

struct TextFieldValues {
    std::string name; // the file's bare name without its extension
    std::string date; // YYYY-MM-DD
    std::string time; // HH:MM
    std::string camera; // make and model, or empty
    int number = 1; // the file's number in the run, from 1
    std::string exposure {}; // "1/125 s", "2 s"
    std::string aperture {}; // "f/2.8"
    std::string iso {}; // "400"
    std::string focal {}; // "35 mm"
    std::string lens {};
    std::string artist {};
    std::string copyright {};
    int32_t width = 0; // the picture's, in pixels; 0 when not known
    int32_t height = 0;
    // When the photo was taken, as date and time are; for {date:FORMAT}.
    std::optional<std::tm> taken {};
};

// The EXIF values as photographers write them; empty for a zero denominator.
std::string ExposureText(uint32_t numerator, uint32_t denominator);
std::string ApertureText(uint32_t numerator, uint32_t denominator);
std::string FocalText(uint32_t numerator, uint32_t denominator);

// Every field, as a user types it (the formats and the counter by one
// example each), in the order the Options dialog lists them.
inline constexpr std::string_view kListedFields[] = {"{name}", "{date}", "{time}", "{camera}", "{n}", "{n:1:3}",
    "{exposure}", "{aperture}", "{iso}", "{focal}", "{lens}", "{artist}", "{copyright}", "{width}", "{height}",
    "{date:%d.%m.%Y}", "{time:%H.%M.%S}"};

// The text with its fields replaced; the values are not expanded again.
std::string ExpandTextFields(std::string_view text, const TextFieldValues& values);

// Make and model trimmed and joined by a blank; the make is left out when
// the model already begins with it (ASCII letters compared without case).
std::string CameraName(std::string_view make, std::string_view model);

// The values for a file as loaded: path as passed to the load, jpeg the file's
// bytes. Date and time come from the EXIF DateTimeOriginal when it holds a
// valid date, else from the file's modification time in local time (empty
// when the file can no longer be found).
// width and height are the picture's, for {width} and {height}.
TextFieldValues FieldValuesOf(
    const std::string& path, const uint8_t* jpeg, size_t size, int number, int32_t width = 0, int32_t height = 0);

} // namespace vellumark
