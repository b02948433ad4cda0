/*
 * Checks what getSysErrMsg puts below the text after a blank line: the message of a pending errno
 * first, else the given detail, else nothing.
 */
#include "vqsyserr.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(GetSysErrMsg, PendingSystemErrorWinsOverDetail)
{
    errno = ENOENT;
    EXPECT_EQ(getSysErrMsg(L"Can't open project file 'x'", L"Invalid or corrupted file"),
              wxString(L"Can't open project file 'x'\n\nNo such file or directory"));
}

TEST(GetSysErrMsg, DetailOrTextAloneWithoutSystemError)
{
    errno = 0;
    EXPECT_EQ(getSysErrMsg(L"Failed", L"Invalid or corrupted file"), wxString(L"Failed\n\nInvalid or corrupted file"));
    // Cleared again, as the calls above may have set it.
    errno = 0;
    EXPECT_EQ(getSysErrMsg(L"Failed", L""), wxString(L"Failed"));
}

} // namespace
