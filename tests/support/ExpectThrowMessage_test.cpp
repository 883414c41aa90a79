#include "tests/support/ExpectThrowMessage.h"

#include "base/Errors.h"

#include <gtest/gtest-spi.h>

#include <stdexcept>

using namespace vellumark;

TEST(ExpectThrowMessage, AnotherKindIsAFailureNotAnEscape)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MESSAGE(throw std::runtime_error("x"), EJPEG, "x"), "threw another kind");
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MESSAGE((void)0, EJPEG, "x"), "did not throw");
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MESSAGE(throw EJPEG(52), EJPEG, "JPEG error #1"), "JPEG error #52");
    EXPECT_THROW_MESSAGE(throw EJPEG(52), EJPEG, "JPEG error #52");
}
