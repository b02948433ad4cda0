/*
 * Checks where the log and data folders lie by changing environment variables and calling
 * getLogDir() and getDataDir() again, so both must read the environment on each call. The
 * variables belong to the whole process: what one test leaves set is what the next one sees.
 */
#include "vqfolders.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

TEST(GetLogDir, DefaultsBelowHomeAndIsCreated)
{
    unsetenv("XDG_STATE_HOME");
    const std::string home = std::getenv("HOME");
    const wxString dir = getLogDir();
    EXPECT_EQ(dir, wxString(home + "/.local/state/Vanquil/Logs/"));
    EXPECT_TRUE(std::filesystem::is_directory(home + "/.local/state/Vanquil/Logs"));
}

TEST(GetLogDir, FollowsAbsoluteXdgStateHomeOnly)
{
    TempDir tmp;
    setenv("XDG_STATE_HOME", tmp.path.c_str(), 1);
    EXPECT_EQ(getLogDir(), wxString(tmp.path.string() + "/Vanquil/Logs/"));
    // A relative value counts as unset: the default below HOME is expected, not a folder below the
    // working directory.
    setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(getLogDir(), wxString(std::string(std::getenv("HOME")) + "/.local/state/Vanquil/Logs/"));
    unsetenv("XDG_STATE_HOME");
}

TEST(GetLogDir, SlashAloneWhenTheFolderCannotBeMade)
{
    TempDir tmp;
    // A regular file where the state folder should be makes creating folders below it fail,
    // whatever the user's permissions.
    const std::filesystem::path blocker = tmp / "file";
    std::ofstream(blocker) << "not a folder";
    setenv("XDG_STATE_HOME", blocker.c_str(), 1);
    EXPECT_EQ(getLogDir(), wxString("/"));
    unsetenv("XDG_STATE_HOME");
}

TEST(GetDataDir, EnvironmentVariableWins)
{
    const char* saved = std::getenv("VANQUIL_DATA_DIR");
    // Copied at once, because setenv() may invalidate the pointer that getenv() returned.
    const std::string keep = saved ? saved : "";
    setenv("VANQUIL_DATA_DIR", "/some/data", 1);
    EXPECT_EQ(getDataDir(), wxString("/some/data"));
    unsetenv("VANQUIL_DATA_DIR");
    EXPECT_TRUE(getDataDir().EndsWith("/data"));
    setenv("VANQUIL_DATA_DIR", keep.c_str(), 1);
}

} // namespace
