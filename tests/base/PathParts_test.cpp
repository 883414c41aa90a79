#include "base/PathParts.h"

#include <gtest/gtest.h>

using namespace vellumark;

TEST(PathParts, SplitsAtTheLastSlash)
{
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"a.jpg", ".", "a.jpg"},
        {"/a.jpg", "/", "a.jpg"},
        {"/x/y/a.jpg", "/x/y", "a.jpg"},
        {"x/", "x", ""},
        {"", ".", ""},
        {"/", "/", ""},
        {"x:y/a.jpg", "x:y", "a.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(BareNameOf(c.path), c.name) << c.path;
    }
}

TEST(PathParts, CleanPathReadsThePathAsWritten)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b", "/a/b"},
        {"/a//b/", "/a/b"},
        {"/a/./b/.", "/a/b"},
        {"/a/b/../c", "/a/c"},
        {"/..", "/"},
        {"/", "/"},
        {"a/../..", ".."},
        {"./a", "a"},
        {"", "."},
        {"/a/\xFF\xFE/../b", "/a/b"},
    };
    for (const auto& [path, clean] : cases)
        EXPECT_EQ(CleanPath(path), clean) << path;
}
