#pragma once
// The stamp choices a command stamps with, gathered as the window would hold
// them: the user's settings file as the window's first show restores it,
// then a file of choices over it as "Load choices…" sets one, then each
// choice flag in turn as if typed into its control.

#include "cli/CommandLine.h"
#include "settings/StampChoices.h"

#include <string>

namespace vellumark::cli {

struct CommandChoices {
    StampChoiceValues values;
    // The P of the text's pixel height: --dpi, else the PixelsPerInch the
    // file of choices or else the settings file holds (the screen the window
    // last closed on), else a standard screen's 96.
    int pixelsPerInch = 96;
};

// The settings file is ProfileFilePath(kSettingsFileName). Throws EFOpenError
// or EChoicesFileError for a --choices file that cannot be used.
CommandChoices ReadCommandChoices(const Command& command);

// A settings file's PixelsPerInch, when it holds a whole number of 1 or more
// within what --dpi takes.
std::optional<int> StoredPixelsPerInch(const std::string& path);

} // namespace vellumark::cli
