#include "base/Errors.h"

#include <gtest/gtest.h>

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
