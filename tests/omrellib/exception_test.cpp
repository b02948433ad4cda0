/*
 * Checks that an exception keeps its message, can have it replaced, and can be caught by reference
 * to its base.
 */
#include "omrellib/_exception.h"

#include <gtest/gtest.h>

using namespace Omrel::Exceptions;

TEST(Exception, EmptyMessageIsAllowed)
{
    // With parentheses instead of braces this would declare a function.
    ExceptionBase e{std::wstring()};
    EXPECT_EQ(e.message, L"");
}

TEST(Exception, SetMessageReplacesInsteadOfAppending)
{
    ExceptionBase e(L"first");
    e.setMessage(L"second");
    EXPECT_EQ(e.message, L"second");
}

TEST(Exception, LibraryExceptionIsCaughtAsItsBases)
{
    try {
        throw OmrelLibException(L"broken");
    } catch (const ExceptionBase& e) {
        EXPECT_EQ(e.message, L"broken");
        return;
    }
    FAIL() << "not caught as ExceptionBase";
}
