#pragma once
// Files of choices the user saves and loads ("Save choices as…", "Load
// choices…"), in the settings file's own format: the stamp's choices alone,
// the window's stored ones under [TForm1], as the close writes them, and the
// Options dialog's under [Options]. The choices the table of choices marks as
// left out of these files (the folder, its mask, the preview's look) and the
// window's state and placement are left out, so loading a file never moves
// the window to another folder.

#include "engine/run/ExtraOptions.h"
#include "settings/ChoicesFileLoad.h"

#include <string>

namespace vellumark {

class TFormStorage;

// Writes a new file at path, replacing any there; throws EProfileWriteError
// when it cannot be written.
void SaveChoicesFile(const std::string& path, const TFormStorage& storage, const ExtraOptions& options);

// Sets the stored choices the file holds through their controls, as the
// restore at start does (a key it lacks keeps its control's value, a key it
// does not know is passed over), and returns its options (the default for
// each it leaves out, as a settings file without them means). Throws
// EFOpenError when the file cannot be read and EChoicesFileError when it
// holds neither section; nothing is set then.
ExtraOptions LoadChoicesFile(const std::string& path, TFormStorage& storage);

} // namespace vellumark
