#pragma once
// Every test of a program that includes this runs with the toolkit initialised and with HOME and the
// XDG folders pointing into a temporary folder, so that nothing touches the user's own files.
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdlib>
#include <memory>

class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        home = std::make_unique<TempDir>();
        setenv("HOME", home->path.c_str(), 1);
        for (const char* name : {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            unsetenv(name);
        setenv("XDG_DATA_DIRS", (home->path / "nodata").c_str(), 1);
        setenv("VANQUIL_DATA_DIR", (home->path / "data").c_str(), 1);
        initializer = std::make_unique<wxInitializer>();
        ASSERT_TRUE(initializer->IsOk());
    }
    void TearDown() override
    {
        initializer.reset();
        home.reset();
    }

private:
    std::unique_ptr<TempDir> home;
    std::unique_ptr<wxInitializer> initializer;
};
