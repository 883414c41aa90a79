// A photo stamped by the command, its name ASCII among other photos, loads
// none of ICU, whose libraries are mapped only when a name needs them: one
// test in a process of its own, since a test before it could have loaded them.

#include "base/CaseFolding.h"
#include "cli/BatchStamper.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <unicode/uvernum.h>

namespace vellumark::cli {
namespace {

bool IcuLoaded()
{
    for (const char* name : {"libicuuc.so." U_ICU_VERSION_SHORT, "libicui18n.so." U_ICU_VERSION_SHORT}) {
        if (void* library = dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(library);
            return true;
        }
    }
    return false;
}

TEST(StartWithoutIcu, OnePhotoLoadsItNotAndANameThatNeedsItDoes)
{
    ASSERT_FALSE(IcuLoaded());
    test::TempDir dir;
    test::CurrentDirGuard guard;
    const std::filesystem::path folder = std::filesystem::canonical(dir.Path());
    for (const char* name : {"b.jpg", "a.jpg", "c.jpg"})
        test::WriteJpeg((folder / name).string(), test::JpegFixture {});
    {
        RunReport report({false, true, false}, stdout, stderr);
        CommandHost host(96, nullptr);
        CommandOptions options({}, {});
        BatchStamper stamper(options, host, report, nullptr, 1, {});
        stamper.Stamp({{folder.string(), {"b.jpg"}, {"b.jpg"}, false}});
        EXPECT_TRUE(report.AllDone());
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "b_New.jpg"));
    EXPECT_TRUE(EqualIgnoringCase("Photo.JPG", "photo.jpg"));
    EXPECT_FALSE(IcuLoaded());

    // Full case folding: the sharp s folds to "ss".
    EXPECT_TRUE(EqualIgnoringCase("STRASSE.jpg",
        "stra\xc3\x9f"
        "e.jpg"));
    EXPECT_TRUE(IcuLoaded());
}

} // namespace
} // namespace vellumark::cli
