#pragma once
// GoogleTest's side of the test support: an exception's kind and message
// checked in one assertion.

#include <gtest/gtest.h>

#include <exception>
#include <string>

// Checks that statement throws exactly the kind Type (or a kind derived from
// it) with the given message, in one assertion.
#define EXPECT_THROW_MESSAGE(statement, Type, message)                                                                 \
    do {                                                                                                               \
        bool vmThrown = false;                                                                                         \
        try {                                                                                                          \
            statement;                                                                                                 \
        } catch (const Type& vmError) {                                                                                \
            vmThrown = true;                                                                                           \
            EXPECT_EQ(std::string(vmError.what()), std::string(message));                                              \
        } catch (const std::exception& vmOther) {                                                                      \
            vmThrown = true;                                                                                           \
            ADD_FAILURE() << #statement " threw another kind than " #Type ": " << vmOther.what();                      \
        } catch (...) {                                                                                                \
            vmThrown = true;                                                                                           \
            ADD_FAILURE() << #statement " threw something that is not an exception kind";                              \
        }                                                                                                              \
        EXPECT_TRUE(vmThrown) << #statement " did not throw " #Type;                                                   \
    } while (false)
