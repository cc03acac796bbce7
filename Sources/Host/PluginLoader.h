#pragma once
// Loads a configuration plug-in by its exported entry points.

#include "HostInterfaces.h"

#include <string>

namespace Host {

class PluginLoader {
public:
    // Opens the shared library and resolves InitLogging, Init and Exit;
    // raises std::runtime_error with the loader's message when any is missing.
    explicit PluginLoader(const std::string& path);
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    InitLoggingFunction initLogging = nullptr;
    InitFunction init = nullptr;
    ExitFunction exit = nullptr;

private:
    void* handle = nullptr;
};

} // namespace Host
