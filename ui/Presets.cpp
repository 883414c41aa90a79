#include "ui/Presets.h"

#include "base/FileCloser.h"
#include "base/PathParts.h"
#include "settings/ExtraChoices.h"
#include "settings/FormStorage.h"
#include "settings/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace vellumark {

namespace {

// Reading a section passes over a file it cannot read in silence, as the
// restore must; a file the user picked says why instead. Opened without
// blocking, so that a pipe cannot hang the window.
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

void SaveChoicesFile(const std::string& path, const TFormStorage& storage, const ExtraOptions& options)
{
    ProfileText text;
    storage.WriteChoices(text, ChoicesFile::OfChoices);
    WriteExtraChoices(text, options);
    text.Save(path);
}

ExtraOptions LoadChoicesFile(const std::string& path, TFormStorage& storage)
{
    CheckReadable(path);
    const ProfileSection choices = ProfileSection::Load(path, storage.IniSection().toStdString());
    const ProfileSection options = ProfileSection::Load(path, kOptionsSection);
    if (!choices.Found() && !options.Found())
        throw EChoicesFileError(path);
    // An older file's folder key is passed over as well.
    storage.RestoreChoices(choices, ChoicesFile::OfChoices);
    return ReadExtraChoices(options);
}

} // namespace vellumark
