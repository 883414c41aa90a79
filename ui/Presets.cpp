/*
 * Joins the window's stored choices and the dialog's options in one file of choices, and takes
 * them apart again on loading.
 */
#include "ui/Presets.h"

#include "settings/ExtraChoices.h"
#include "settings/FormStorage.h"
#include "settings/ProfileFile.h"

namespace vellumark {

void SaveChoicesFile(const std::string& path, const TFormStorage& storage, const ExtraOptions& options)
{
    ProfileText text;
    storage.WriteChoices(text, ChoicesFile::OfChoices);
    WriteExtraChoices(text, options);
    text.Save(path);
}

ExtraOptions LoadChoicesFile(const std::string& path, TFormStorage& storage)
{
    // Reads and checks the file before any control is touched, so a throw here leaves the window
    // as it was.
    const ChoicesFileSections sections = LoadChoicesFileSections(path, storage.IniSection().toStdString());
    // An older file's folder key is passed over as well.
    storage.RestoreChoices(sections.window, ChoicesFile::OfChoices);
    return ReadExtraChoices(sections.options);
}

} // namespace vellumark
