/*
 * Checks how SplitFolderText divides a text into folder and last part, and how JoinPath puts a
 * path together.
 */
#include "engine/listing/PathText.h"

#include <gtest/gtest.h>

using namespace vellumark;

TEST(PathText, SplitsFolderTexts)
{
    struct Case {
        const char* text;
        const char* folder;
        const char* last;
    };
    // The last slash divides, but brackets make the whole text a folder: "[a/b]" gives "a/b" and
    // no last part.
    const Case cases[] = {
        {"/photos/a.jpg", "/photos", "a.jpg"},
        {"/photos/", "/photos", ""},
        {"/photos", "/", "photos"},
        {"/", "/", ""},
        {"Sub", ".", "Sub"},
        {"..", ".", ".."},
        {"Sub/*.*", "Sub", "*.*"},
        {"[Sub]", "Sub", ""},
        {"[a/b]", "a/b", ""},
    };
    for (const Case& c : cases) {
        const FolderText parts = SplitFolderText(c.text);
        EXPECT_EQ(parts.folderPart, c.folder) << c.text;
        EXPECT_EQ(parts.lastPart, c.last) << c.text;
    }
    // The root already ends in a slash.
    EXPECT_EQ(JoinPath("/", "a.jpg"), "/a.jpg");
    EXPECT_EQ(JoinPath("/p", "a.jpg"), "/p/a.jpg");
}
