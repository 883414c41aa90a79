#include "cli/HelpText.h"

#include "cli/ChoiceFlags.h"
#include "cli/ProgramName.h"

namespace vellumark::cli {

namespace {

constexpr const char* kUsage = R"(Usage: vellumark-cli [OPTION...] PHOTO|FOLDER|- ...
       vellumark-cli [OPTION...] --watch FOLDER
Stamps a line of text onto JPEG photos with the choices of the Vellumark
window: those in its settings file, a file of choices, and the flags below.
A folder stands for its *.jpg photos; - reads a photo from standard input and
writes the stamped photo to standard output. Outputs go beside the photos as
NAME_New.jpg.

Where outputs go:
  -o, --output DIR        into DIR, under the photos' own names
      --replace           over the photos themselves
      --if-exists=POLICY  for an output that exists: fail (the default),
                          skip, overwrite, or rename (NAME_New-2.jpg)

The choices (each overrides the settings file and --choices):
      --choices FILE      a file of choices ("Save choices as...") or a
                          settings file, read over the settings file
      --dpi N             the pixels per inch of the text's height (default:
                          the settings file's PixelsPerInch, else 96)
)";

constexpr const char* kRun = R"(
The run:
  -j, --jobs N            stamp on N threads (default: every usable core)
  -n, --dry-run           print what would be written, write nothing
      --json              one JSON object a line for every file on
                          standard output
  -q, --quiet             no progress line, no word of files passed over
      --watch FOLDER      stamp each photo that arrives in FOLDER until
                          stopped
  -h, --help              this text
      --version           the program's version

COLOUR is #RRGGBB or a colour value (red + 256 green + 65536 blue). PLACE is
one of bottom-left, bottom-right, top-left, top-right, center, top-center,
middle-left, middle-right, bottom-center. A switch's --no- form turns it off.

Exit status: 0 when every file was written (or passed over as
--if-exists=skip asks), 1 when any was not, 2 for a wrong command line.
See vellumark-cli(1).
)";

constexpr size_t kFlagColumn = 26;
constexpr size_t kLineWidth = 79;

// The help of one flag, its words wrapped into the column beside the flags.
std::string Wrapped(std::string_view help)
{
    std::string text;
    size_t column = kFlagColumn;
    while (!help.empty()) {
        const size_t space = help.find(' ');
        const std::string_view word = help.substr(0, space);
        help = space == std::string_view::npos ? std::string_view() : help.substr(space + 1);
        if (column > kFlagColumn && column + 1 + word.size() > kLineWidth) {
            text += "\n" + std::string(kFlagColumn, ' ');
            column = kFlagColumn;
        } else if (column > kFlagColumn) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    return text;
}

} // namespace

std::string HelpText()
{
    std::string text = kUsage;
    for (const ChoiceFlag& flag : ChoiceFlags()) {
        std::string left = "      --";
        if (flag.negatable)
            left += "[no-]";
        left += std::string(flag.name);
        if (!flag.valueName.empty())
            left += " " + std::string(flag.valueName);
        left += left.size() + 2 > kFlagColumn ? "\n" + std::string(kFlagColumn, ' ')
                                              : std::string(kFlagColumn - left.size(), ' ');
        text += left + Wrapped(flag.help) + "\n";
    }
    return text + kRun;
}

std::string VersionText() { return std::string(kProgramName) + " " + VELLUMARK_VERSION + "\n"; }

} // namespace vellumark::cli
