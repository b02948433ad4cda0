#pragma once
// A desktop of our own for the browser lookup: an xdg-mime on PATH that names a handler, and
// that handler's desktop file in XDG_DATA_HOME. Everything is put back afterwards.

#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

class FakeDesktop {
public:
    FakeDesktop()
    {
        std::filesystem::create_directories(tmp / "bin");
        std::filesystem::create_directories(tmp / "share" / "applications");
        for (const char* name : {"PATH", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        setenv("PATH", (tmp / "bin").c_str(), 1);
        setenv("XDG_DATA_HOME", (tmp / "share").c_str(), 1);
    }
    ~FakeDesktop()
    {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // xdg-mime answers the id for the http scheme handler.
    void setHandler(const std::string& id) { script("xdg-mime", "echo '" + id + "'\n"); }
    void desktopFile(const std::string& id, const std::string& content)
    {
        std::ofstream(tmp / "share" / "applications" / id) << content;
    }
    std::filesystem::path script(const std::string& name, const std::string& body)
    {
        const std::filesystem::path file = tmp / "bin" / name;
        std::ofstream(file) << "#!/bin/sh\n" << body;
        chmod(file.c_str(), 0755);
        return file;
    }

    TempDir tmp;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
