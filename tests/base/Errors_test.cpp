#include "base/Errors.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <new>

using namespace vellumark;

TEST(Errors, InputOutputMessagesFollowErrno)
{
    EXPECT_STREQ(EInOutError::FromErrno(ENOENT).what(), "File not found");
    EXPECT_STREQ(EInOutError::FromErrno(ENOTDIR).what(), "Invalid filename");
    EXPECT_STREQ(EInOutError::FromErrno(EMFILE).what(), "Too many open files");
    EXPECT_STREQ(EInOutError::FromErrno(EACCES).what(), "File access denied");
    EXPECT_STREQ(EInOutError::FromErrno(EROFS).what(), "File access denied");
    EXPECT_STREQ(EInOutError::FromErrno(ENOSPC).what(), "Disk full");
    EXPECT_EQ(EInOutError::FromErrno(ENOSPC).Code(), 101);
    EXPECT_STREQ(EInOutError::FromErrno(EIO).what(), "I/O error 5");
    EXPECT_STREQ(EListError::IndexOutOfBounds(-1).what(), "List index out of bounds (-1)");
    EXPECT_STREQ(EJPEG(52).what(), "JPEG error #52");
    EXPECT_STREQ(EFOpenError("a b.jpg").what(), "Cannot open file a b.jpg");
    EXPECT_STREQ(EFCreateError("x_New.jpg").what(), "Cannot create file x_New.jpg");
}

// A failure is given the full path of its file once, at the innermost place
// that knows it; the message stays as it was.
TEST(Errors, NamingFileGivesAFailureItsFullPathOnce)
{
    const std::string here = std::filesystem::current_path().string();
    const auto nameOf = [](const std::function<void()>& work) {
        try {
            work();
        } catch (const Exception& e) {
            return e.Message() + "|" + e.FilePath();
        }
        return std::string("none");
    };
    EXPECT_EQ(nameOf([] { NamingFile("a.jpg", [] { throw EJPEG(52); }); }), "JPEG error #52|" + here + "/a.jpg");
    EXPECT_EQ(nameOf([] { NamingFile("/p/a.jpg", [] { throw EReadError(); }); }), "Stream read error|/p/a.jpg");
    EXPECT_EQ(nameOf([] { NamingFile("outer.jpg", [] { NamingFile("/p/inner.jpg", [] { throw EJPEG(1); }); }); }),
        "JPEG error #1|/p/inner.jpg");
    EXPECT_EQ(NamingFile("a.jpg", [] { return 7; }), 7);
    EXPECT_THROW(NamingFile("a.jpg", [] { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_EQ(EFCreateError("x.jpg", "Read-only file system").Reason(), "Read-only file system");
    EXPECT_EQ(SystemReason(EROFS), "Read-only file system");
    EXPECT_EQ(SystemReason(ENOSPC), "No space left on device");
}
