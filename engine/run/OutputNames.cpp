// Naming the output of a stamped file.

#include "engine/run/OutputNames.h"

#include "base/PathParts.h"
#include "base/SafeFileWriter.h"
#include "engine/listing/PathText.h"
#include "engine/run/StampEngine.h"

#include <cstdlib>

namespace vellumark {

namespace {

constexpr std::string_view kRenameSuffix = "_New";

// More numbered names than anyone keeps beside one photo.
constexpr int kMaxNumberedNames = 9999;

// The bare name's base: from after the last "/" up to its last ".", or to
// the end when it has no "." of its own.
struct BaseRange {
    size_t start;
    size_t end;
};

BaseRange BaseOf(const std::string& name)
{
    const size_t start = BareNameStart(name);
    const size_t dot = name.rfind('.');
    return {start, dot == std::string::npos || dot < start ? name.size() : dot};
}

std::string PatternName(const std::string& name, const std::string& pattern, const TextFieldValues& fields)
{
    const BaseRange base = BaseOf(name);
    const std::string bare = BareNameOf(name);
    TextFieldValues values = fields;
    values.name = name.substr(base.start, base.end - base.start);
    const std::string expanded = ExpandTextFields(pattern, values);
    const auto refuse = [&](const char* what) {
        throw EOutputName(FormatMessage("The name pattern \"%s\" gives %s %s", pattern.c_str(), bare.c_str(), what));
    };
    if (expanded.empty())
        refuse("an empty name");
    if (expanded.find('/') != std::string::npos)
        refuse(("a name with \"/\" in it: " + expanded).c_str());
    if (expanded == "." || expanded == "..")
        refuse(("the name \"" + expanded + "\", which names a folder").c_str());
    return expanded + name.substr(base.end);
}

// An output's path in folder: a name listed from a subfolder keeps its
// subfolder below it; a path given whole goes in under its bare name.
std::string BelowFolder(const std::string& folder, const std::string& path)
{
    return JoinPath(folder, path.starts_with('/') ? BareNameOf(path) : path);
}

} // namespace

std::string TypedFolder(const std::string& typed)
{
    std::string folder = typed;
    if (folder == "~" || folder.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        if (home && *home)
            folder = std::string(home) + folder.substr(1);
    }
    while (folder.size() > 1 && folder.ends_with('/'))
        folder.pop_back();
    return folder;
}

std::string RenamedOutputPath(const std::string& name)
{
    const size_t dot = BaseOf(name).end;
    return name.substr(0, dot) + std::string(kRenameSuffix) + name.substr(dot);
}

bool IsOwnOutputName(const std::string& name)
{
    const BaseRange range = BaseOf(name);
    std::string_view base = std::string_view(name).substr(range.start, range.end - range.start);
    // A numbered name, " (2)" or "-2", once the rule's own was taken.
    const auto digitsBefore = [&](size_t end) {
        size_t start = end;
        while (start > 0 && base[start - 1] >= '0' && base[start - 1] <= '9')
            --start;
        return start;
    };
    if (base.ends_with(')')) {
        const size_t digits = digitsBefore(base.size() - 1);
        if (digits < base.size() - 1 && base.substr(0, digits).ends_with(" ("))
            base = base.substr(0, digits - 2);
    } else {
        const size_t digits = digitsBefore(base.size());
        if (digits < base.size() && base.substr(0, digits).ends_with('-'))
            base = base.substr(0, digits - 1);
    }
    return base.ends_with(kRenameSuffix);
}

std::string OutputPathOf(const std::string& name, bool rename, const std::string& folder)
{
    std::string path = rename ? RenamedOutputPath(name) : name;
    if (folder.empty())
        return path;
    return BelowFolder(folder, path);
}

std::string OutputPathOf(
    const std::string& name, bool rename, const OutputNaming& naming, const TextFieldValues& fields)
{
    std::string path;
    if (!rename)
        path = name;
    else if (naming.pattern == kDefaultNamePattern)
        path = RenamedOutputPath(name); // the rule's own names, whatever the fields hold
    else
        path = name.substr(0, BareNameStart(name)) + PatternName(name, naming.pattern, fields);
    if (naming.folder.empty())
        return path;
    return BelowFolder(TypedFolder(naming.folder), path);
}

bool PatternReadsPhoto(std::string_view pattern)
{
    // Two photos of one name and number but nothing else alike.
    TextFieldValues one {"n", "2001-01-01", "01:01", "a", 1, "1 s", "f/1", "1", "1 mm", "a", "a", "a", 1, 1, {}};
    TextFieldValues other {"n", "2002-02-02", "02:02", "b", 1, "2 s", "f/2", "2", "2 mm", "b", "b", "b", 2, 2, {}};
    std::tm taken {};
    taken.tm_year = 103;
    other.taken = taken;
    return ExpandTextFields(pattern, one) != ExpandTextFields(pattern, other);
}

std::string NumberedFreePath(const std::string& path, NumberStyle style)
{
    const size_t start = BareNameStart(path);
    const size_t dot = path.rfind('.');
    // A name that is all extension (".jpg") takes the number at its end.
    const size_t split = dot == std::string::npos || dot <= start ? path.size() : dot;
    for (int number = 2; number <= kMaxNumberedNames; ++number) {
        const std::string mark =
            style == NumberStyle::Parenthesised ? " (" + std::to_string(number) + ")" : "-" + std::to_string(number);
        std::string candidate = path.substr(0, split) + mark + path.substr(split);
        if (TargetKindOf(candidate) == TargetKind::Missing)
            return candidate;
    }
    return {};
}

} // namespace vellumark
