// The engine's options read from a set of choices as the window reads them.

#include "settings/ChoicesOptions.h"

#include "base/Errors.h"
#include "tests/support/ExpectThrowMessage.h"

#include <gtest/gtest.h>

namespace vellumark {
namespace {

// Nothing is set before reading, so a changed default in the held choices shows up here as a
// changed first start.
TEST(ChoicesOptions, DefaultsAreTheWindowsAtAFirstStart)
{
    ChoicesOptions options;
    EXPECT_EQ(options.StampText(), "Vellumark");
    EXPECT_EQ(options.FontSize(), 12);
    EXPECT_EQ(options.FontName(), "Arial");
    EXPECT_EQ(options.TextColor(), 0);
    // 16777215 is 0xFFFFFF, all three colour bytes at 255, which is white.
    EXPECT_EQ(options.BackgroundColor(), 16777215);
    EXPECT_FALSE(options.OpaqueBackground());
    EXPECT_EQ(options.OffsetX(), 5);
    EXPECT_EQ(options.OffsetY(), 5);
    EXPECT_EQ(options.OffsetUnit(), OffsetUnitKind::Percent);
    EXPECT_TRUE(options.RenameOutput());
    EXPECT_FALSE(options.OverwriteExisting());
    EXPECT_TRUE(options.FileScopeSelectedFiles());
    EXPECT_FALSE(options.FileScopeAllFiles());
    EXPECT_EQ(options.PixelFormat(), 0);
    EXPECT_EQ(options.Performance(), 0);
    EXPECT_FALSE(options.ProgressiveDisplay());
    EXPECT_FALSE(options.ProgressiveEncoding());
    EXPECT_EQ(options.Grayscale(), 0);
    EXPECT_EQ(options.CompressionQuality(), 90);
    EXPECT_EQ(options.Extras(), ExtraOptions {});
}

TEST(ChoicesOptions, ReadsAsTheWindowsControlsRead)
{
    ChoicesOptions options;
    // The font size is held as text and converted on reading; the $ marks hexadecimal, so $10
    // gives 16.
    options.choices.window.fontSize = "$10";
    EXPECT_EQ(options.FontSize(), 16);
    // Storing a text that is no number is accepted. The error comes only when the size is read,
    // and it quotes the whole text.
    options.choices.window.fontSize = "12 pt";
    EXPECT_THROW_MESSAGE(options.FontSize(), EConvertError, "'12 pt' is not a valid integer value");
    // Neither offset button set counts as pixels.
    options.choices.window.percent = false;
    EXPECT_EQ(options.OffsetUnit(), OffsetUnitKind::Pixels);
    // Each read takes the value held at that moment.
    options.choices.window.quality = 40;
    // The options object was made before these changes, so a copy taken at construction would
    // still answer 90.
    options.choices.extras.corner = StampCorner::Center;
    EXPECT_EQ(options.CompressionQuality(), 40);
    EXPECT_EQ(options.Extras().corner, StampCorner::Center);
}

} // namespace
} // namespace vellumark
