#pragma once
// Fields in the stamp text, expanded per file: {name}, {date}, {time},
// {camera} and {n}; "{{" and "}}" stand for one brace each. Anything else,
// an unknown field included, is shown as typed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vellumark {

struct TextFieldValues {
    std::string name; // the file's bare name without its extension
    std::string date; // YYYY-MM-DD
    std::string time; // HH:MM
    std::string camera; // make and model, or empty
    int number = 1; // the file's number in the run, from 1
};

// The text with its fields replaced; the values are not expanded again.
std::string ExpandTextFields(std::string_view text, const TextFieldValues& values);

// Make and model trimmed and joined by a blank; the make is left out when
// the model already begins with it (ASCII letters compared without case).
std::string CameraName(std::string_view make, std::string_view model);

// The values for a file as loaded: path as passed to the load, jpeg the file's
// bytes. Date and time come from the EXIF DateTimeOriginal when it holds a
// valid date, else from the file's modification time in local time (empty
// when the file can no longer be found).
TextFieldValues FieldValuesOf(const std::string& path, const uint8_t* jpeg, size_t size, int number);

} // namespace vellumark
