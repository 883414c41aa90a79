// The command line as the program reads it: options in any order, their two
// spellings, and each line it refuses with the message that names the fault.

#include "cli/CommandLine.h"

#include "cli/UsageError.h"
#include "tests/support/ExpectThrowMessage.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vellumark::cli {
namespace {

using Arguments = std::vector<std::string>;

// The fields of a command that differ from a bare run's, as one text.
std::string Describe(const Command& c)
{
    std::ostringstream out;
    // Indexed by the action's number, so the words must stand in the order of the enumeration's
    // values.
    const char* actions[] = {"stamp", "watch", "help", "version"};
    out << actions[static_cast<int>(c.action)];
    // The brackets show where each input begins and ends, and set the input "--json" apart from
    // the option.
    for (const std::string& input : c.inputs)
        out << " [" << input << "]";
    if (!c.watchFolder.empty())
        out << " watch=" << c.watchFolder;
    if (c.choicesFile)
        out << " choices=" << *c.choicesFile;
    // Names the flag alone, without its value or whether it was negated: --no-box reads "--box"
    // here. Values are checked in the choice flags' own tests.
    for (const ChoiceSetting& setting : c.choices)
        out << " --" << setting.flag->name;
    if (c.pixelsPerInch)
        out << " dpi=" << *c.pixelsPerInch;
    if (c.outputFolder)
        out << " output=" << *c.outputFolder;
    if (c.replace)
        out << " replace";
    // Fail is the default, so it is not told, even if it was asked for.
    if (c.ifExists != IfExists::Fail)
        out << " if-exists=" << IfExistsName(c.ifExists);
    if (c.jobs)
        out << " jobs=" << *c.jobs;
    if (c.dryRun)
        out << " dry-run";
    if (c.json)
        out << " json";
    if (c.quiet)
        out << " quiet";
    return out.str();
}

TEST(ReadCommandLine, ReadsOptionsInAnyOrderAndBothSpellings)
{
    // A flag that needs a value takes the next argument whatever it looks like: "--text --help"
    // stamps the text "--help", and "--size -12" is a size. Short options can be joined, as in
    // -qn, or have their value attached, as in -j4. After a bare -- everything is an input. Choice
    // flags are listed in the order given, repeats included.
    const std::pair<Arguments, std::string> cases[] = {
        {{"a.jpg"}, "stamp [a.jpg]"},
        {{"-", "photos/"}, "stamp [-] [photos/]"},
        {{"a.jpg", "--output", "out", "b.jpg"}, "stamp [a.jpg] [b.jpg] output=out"},
        {{"--output=out", "-j4", "--if-exists=rename", "a.jpg"}, "stamp [a.jpg] output=out if-exists=rename jobs=4"},
        {{"-o", "out", "-j", "2", "--if-exists", "skip", "a.jpg"}, "stamp [a.jpg] output=out if-exists=skip jobs=2"},
        {{"-qn", "--json", "--replace", "a.jpg"}, "stamp [a.jpg] replace dry-run json quiet"},
        {{"--choices", "mine.ini", "--dpi=144", "a.jpg"}, "stamp [a.jpg] choices=mine.ini dpi=144"},
        {{"--text", "--help", "a.jpg"}, "stamp [a.jpg] --text"},
        {{"--box", "--no-box", "--size", "-12", "a.jpg"}, "stamp [a.jpg] --box --box --size"},
        {{"--add-image", "logo.png", "--stamp-tile", "a.jpg"}, "stamp [a.jpg] --add-image --stamp-tile"},
        {{"--", "--json", "-q"}, "stamp [--json] [-q]"},
        {{"--watch", "in", "--if-exists=overwrite"}, "watch watch=in if-exists=overwrite"},
        {{"--help"}, "help"},
        {{"a.jpg", "-h"}, "help"},
        {{"--version"}, "version"},
        // Asked for, help is given whatever else is wrong with the line.
        {{"--bogus", "--help"}, "help"},
        {{"--quality", "abc", "--version"}, "version"},
    };
    for (const auto& [arguments, expected] : cases) {
        // Shown when a case fails, to tell which command line it was.
        std::string line;
        for (const std::string& a : arguments)
            line += a + " ";
        EXPECT_EQ(Describe(ReadCommandLine(arguments)), expected) << line;
    }
}

TEST(ReadCommandLine, RefusesWhatCannotBeRunNamingTheFault)
{
    // An option is named in the spelling used, so -j and --jobs each get their own message, and
    // for -qz the unknown letter z is named, not the group. Some lines are refused for what they
    // combine, though each part is good alone: --replace with --output, --json with -, --watch
    // with photos or a dry run. The last case turns on order: --stamp-turn comes before there is a
    // stamp for it to change.
    const std::pair<Arguments, std::string> cases[] = {
        {{}, "no photos given: name photos or folders, or - for standard input"},
        {{"--json"}, "no photos given: name photos or folders, or - for standard input"},
        {{"--bogus", "a.jpg"}, "unknown option --bogus"},
        {{"-x", "a.jpg"}, "unknown option -x"},
        {{"-qz", "a.jpg"}, "unknown option -z"},
        {{"a.jpg", "--output"}, "--output needs a value"},
        {{"a.jpg", "-j"}, "-j needs a value"},
        {{"--output=", "a.jpg"}, "--output needs a folder"},
        {{"--replace=yes", "a.jpg"}, "--replace takes no value"},
        {{"--box=yes", "a.jpg"}, "--box takes no value"},
        {{"--no-text", "a.jpg"}, "unknown option --no-text"},
        {{"--jobs", "0", "a.jpg"}, "--jobs: '0' is not a whole number from 1 to 1024"},
        {{"-j", "four", "a.jpg"}, "-j: 'four' is not a whole number from 1 to 1024"},
        {{"--dpi", "0", "a.jpg"}, "--dpi: '0' is not a whole number from 1 to 9600"},
        {{"--if-exists=ask", "a.jpg"}, "--if-exists: 'ask' is none of fail, skip, overwrite, rename"},
        {{"--quality", "high", "a.jpg"}, "--quality: 'high' is not a valid integer value"},
        {{"--replace", "-o", "out", "a.jpg"},
            "--replace and --output cannot go together: --replace writes over the originals"},
        {{"-", "-"}, "- can be given once: there is one standard input"},
        {{"--json", "-"}, "--json cannot go with -: the stamped photo goes to standard output"},
        {{"--watch", "in", "a.jpg"}, "--watch stamps what arrives in its folder and takes no photos of its own"},
        {{"--watch", "in", "-n"}, "--watch cannot be a dry run"},
        {{"--watch", "in", "--watch", "out"}, "--watch watches one folder"},
        {{"--stamp-turn", "30", "--add-text", "x", "a.jpg"},
            "--stamp-turn changes the stamp added last: give --add-text or --add-image before it"},
    };
    // Each refusal must be a UsageError with exactly this text; another type of exception fails
    // the case.
    for (const auto& [arguments, message] : cases)
        EXPECT_THROW_MESSAGE(ReadCommandLine(arguments), UsageError, message);
}

} // namespace
} // namespace vellumark::cli
