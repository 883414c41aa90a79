// What --if-exists makes of a taken output name: the first free numbered name
// beside it, a link counting as a name taken, dangling or not.

#include "cli/OutputPolicy.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vellumark::cli {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

TEST(FreeOutputPath, TheFirstFreeNumberBeforeTheExtension)
{
    TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    WriteBytes(folder + "a_New-2.jpg", {1});
    fs::create_symlink(folder + "nowhere", folder + "a_New-3.jpg");
    fs::create_directory(folder + "a_New-4.jpg");
    EXPECT_EQ(FreeOutputPath(folder + "a_New.jpg"), folder + "a_New-5.jpg");
    EXPECT_EQ(FreeOutputPath(folder + "b_New.JPG"), folder + "b_New-2.JPG");
    EXPECT_EQ(FreeOutputPath(folder + "noext_New"), folder + "noext_New-2");
    EXPECT_EQ(FreeOutputPath(folder + "a.b_New.jpg"), folder + "a.b_New-2.jpg");
    EXPECT_EQ(FreeOutputPath(folder + ".jpg"), folder + ".jpg-2");
    EXPECT_EQ(FreeOutputPath("rel_New.jpg"), "rel_New-2.jpg");
}

TEST(ShownOutput, InTheFolderAsTheUserNamedIt)
{
    PhotoBatch batch {"/abs/photos", {"a.jpg", "b.jpg"}, {"photos/a.jpg", "b.jpg"}, false};
    EXPECT_EQ(ShownOutput(batch, 0, "a_New.jpg", ""), "photos/a_New.jpg");
    EXPECT_EQ(ShownOutput(batch, 1, "b_New.jpg", ""), "b_New.jpg");
    EXPECT_EQ(ShownOutput(batch, 0, "/abs/out/a.jpg", "out"), "out/a.jpg");
    EXPECT_EQ(ShownOutput(batch, 0, "/abs/out/a.jpg", "out/"), "out/a.jpg");
    // A photo of a subfolder, beside it or in that subfolder below the output folder.
    const PhotoBatch tree {"/abs/photos", {"Trip/Day 1/c.jpg"}, {"photos/Trip/Day 1/c.jpg"}, true};
    EXPECT_EQ(ShownOutput(tree, 0, "Trip/Day 1/c_New.jpg", ""), "photos/Trip/Day 1/c_New.jpg");
    EXPECT_EQ(ShownOutput(tree, 0, "/abs/out/Trip/Day 1/c.jpg", "out"), "out/Trip/Day 1/c.jpg");
    batch.shownOutput = "-";
    EXPECT_EQ(ShownOutput(batch, 0, "a_New.jpg", "out"), "-");
}

} // namespace
} // namespace vellumark::cli
