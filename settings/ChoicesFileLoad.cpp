#include "settings/ChoicesFileLoad.h"

#include "base/FileCloser.h"
#include "base/PathParts.h"
#include "settings/StoredChoices.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace vellumark {

namespace {

// Reading a section passes over a file it cannot read in silence, as the
// restore must; a file the user named says why instead.
void CheckReadable(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError(path);
    FileCloser closer(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw EFOpenError(path);
}

} // namespace

EChoicesFileError::EChoicesFileError(const std::string& path)
    : Exception(FormatMessage("%s holds no saved choices (no [TForm1] or [Options] section)", BareNameOf(path).c_str()))
{
}

ChoicesFileSections LoadChoicesFileSections(const std::string& path, std::string_view windowSection)
{
    CheckReadable(path);
    ChoicesFileSections sections {
        ProfileSection::Load(path, windowSection), ProfileSection::Load(path, kOptionsSection)};
    if (!sections.window.Found() && !sections.options.Found())
        throw EChoicesFileError(path);
    return sections;
}

void ReadChoicesFile(const std::string& path, StampChoiceValues& values)
{
    const ChoicesFileSections sections = LoadChoicesFileSections(path);
    ReadStoredChoices(sections.window, sections.options, values, ChoicesFile::OfChoices);
}

} // namespace vellumark
