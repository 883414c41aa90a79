/*
 * Runs one table of paths through WithJpegExtension and HasOtherPhotoExtension, so that the
 * rewritten name and the yes-or-no answer are checked on the same input.
 */
#include "engine/run/JpegOutputName.h"

#include <gtest/gtest.h>

using namespace vellumark;

TEST(JpegOutputName, TheExtensionOfTheBareNameBecomesJpg)
{
    struct Case {
        const char* path;
        const char* jpeg;
        // False for a JPEG ending in either case and for no ending at all, though the name may
        // still change: photo.JPEG becomes photo.jpg.
        bool other;
    };
    for (const Case& c : {Case {"IMG_1.HEIC", "IMG_1.jpg", true}, Case {"a_New.png", "a_New.jpg", true},
             Case {"Trip/Day 1/scan.tiff", "Trip/Day 1/scan.jpg", true}, Case {"x.tif", "x.jpg", true},
             Case {"my.photos/noext", "my.photos/noext.jpg", false}, Case {"a.b.webp", "a.b.jpg", true},
             Case {"photo.jpg", "photo.jpg", false}, Case {"photo.JPEG", "photo.jpg", false},
             Case {"clip.hif", "clip.jpg", true}, Case {".png", ".jpg", true}}) {
        EXPECT_EQ(WithJpegExtension(c.path), c.jpeg) << c.path;
        EXPECT_EQ(HasOtherPhotoExtension(c.path), c.other) << c.path;
    }
}
