#include "base/FileChecks.h"

#include "base/Errors.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vellumark;
using namespace vellumark::test;

TEST(FileChecks, KindFollowsLinksAsOpeningWould)
{
    TempDir dir;
    WriteBytes(dir.File("a.jpg"), {1, 2, 3});
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.File("pipe.jpg").c_str(), 0644), 0);
    ASSERT_EQ(symlink("a.jpg", dir.File("link.jpg").c_str()), 0);
    ASSERT_EQ(symlink("sub", dir.File("folder-link").c_str()), 0);
    ASSERT_EQ(symlink("gone.jpg", dir.File("dangling.jpg").c_str()), 0);
    const struct {
        const char* name;
        EntryKind kind;
    } cases[] = {
        {"a.jpg", EntryKind::RegularFile},
        {"sub", EntryKind::Folder},
        {"pipe.jpg", EntryKind::Other},
        {"link.jpg", EntryKind::RegularFile},
        {"folder-link", EntryKind::Folder},
        {"dangling.jpg", EntryKind::Missing},
        {"none.jpg", EntryKind::Missing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KindOfPath(dir.File(c.name)), c.kind) << c.name;
    EXPECT_TRUE(IsRegularFile(dir.File("link.jpg")));
    EXPECT_TRUE(IsFolder(dir.File("folder-link")));
    EXPECT_FALSE(IsRegularFile(dir.File("pipe.jpg")));
}

TEST(FileChecks, SameEntryByIdentityNotBySpelling)
{
    TempDir dir;
    WriteBytes(dir.File("a.jpg"), {1});
    WriteBytes(dir.File("b.jpg"), {1});
    ASSERT_EQ(link(dir.File("a.jpg").c_str(), dir.File("hard.jpg").c_str()), 0);
    EXPECT_TRUE(SameEntry(dir.File("a.jpg"), dir.File("hard.jpg")));
    EXPECT_TRUE(SameEntry(dir.Path().string(), dir.Path().string() + "/."));
    EXPECT_FALSE(SameEntry(dir.File("a.jpg"), dir.File("b.jpg")));
    EXPECT_FALSE(SameEntry(dir.File("a.jpg"), dir.File("none.jpg")));
}

TEST(FileChecks, WriteBitsAndLength)
{
    TempDir dir;
    WriteBytes(dir.File("a.jpg"), std::vector<uint8_t>(1234, 7));
    EXPECT_FALSE(LacksWriteBits(dir.File("a.jpg")));
    ASSERT_EQ(chmod(dir.File("a.jpg").c_str(), 0444), 0);
    EXPECT_TRUE(LacksWriteBits(dir.File("a.jpg")));
    EXPECT_EQ(FileLength(dir.File("a.jpg")), 1234);
    // A FIFO is measured without waiting for a writer.
    ASSERT_EQ(mkfifo(dir.File("pipe.jpg").c_str(), 0644), 0);
    EXPECT_EQ(FileLength(dir.File("pipe.jpg")), 0);
    EXPECT_THROW_MESSAGE(FileLength(dir.File("none.jpg")), EInOutError, "File not found");
}
