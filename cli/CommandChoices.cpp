/*
 * Layers the stamp choices and the pixels per inch from the weakest source to the strongest, each
 * later source writing over the earlier, with the pixels per inch held apart as an optional so
 * that a source without a usable one leaves the last one standing.
 */
#include "cli/CommandChoices.h"

#include "base/WholeNumber.h"
#include "settings/ChoicesFileLoad.h"
#include "settings/ProfileFile.h"
#include "settings/StoredChoices.h"

namespace vellumark::cli {

namespace {

constexpr int kStandardPixelsPerInch = 96;

} // namespace

std::optional<int> StoredPixelsPerInch(const std::string& path)
{
    const ProfileSection window = ProfileSection::Load(path, kWindowSection);
    const auto value = ParseWholeNumber(window.ReadString("PixelsPerInch", ""));
    if (!value || *value < 1 || *value > kMaxPixelsPerInch)
        return std::nullopt;
    return *value;
}

CommandChoices ReadCommandChoices(const Command& command)
{
    const std::string settings = ProfileFilePath(kSettingsFileName);
    CommandChoices choices {ReadSettingsChoices(settings), kStandardPixelsPerInch};
    std::optional<int> pixelsPerInch = StoredPixelsPerInch(settings);
    if (command.choicesFile) {
        ReadChoicesFile(*command.choicesFile, choices.values);
        // With 120 in the settings file and 0 in the file of choices, the 0 reads as nullopt and
        // 120 stays, until --dpi replaces it.
        if (const auto fromFile = StoredPixelsPerInch(*command.choicesFile))
            pixelsPerInch = fromFile;
    }
    for (const ChoiceSetting& setting : command.choices)
        ApplyChoiceSetting(setting, choices.values);
    if (command.pixelsPerInch)
        pixelsPerInch = command.pixelsPerInch;
    if (pixelsPerInch)
        choices.pixelsPerInch = *pixelsPerInch;
    return choices;
}

} // namespace vellumark::cli
