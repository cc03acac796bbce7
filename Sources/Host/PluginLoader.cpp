/*
 * Opens the plug-in and looks up its three entry points, keeping the library mapped for as long as
 * the loader object lives, since the function pointers lead into it.
 */
#include "PluginLoader.h"

#include <dlfcn.h>
#include <stdexcept>

namespace Host {

namespace {
template <class Function>
Function Resolve(void* handle, const char* name)
{
    // Clears an older error, so that the dlerror call after dlsym reports on this lookup alone.
    dlerror();
    void* symbol = dlsym(handle, name);
    if (const char* error = dlerror())
        throw std::runtime_error(std::string("Entry point ") + name + " not found: " + error);
    return reinterpret_cast<Function>(symbol);
}
} // namespace

PluginLoader::PluginLoader(const std::string& path)
{
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(std::string("Cannot load plug-in: ") + dlerror());
    try {
        initLogging = Resolve<InitLoggingFunction>(handle, "InitLogging");
        init = Resolve<InitFunction>(handle, "Init");
        exit = Resolve<ExitFunction>(handle, "Exit");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the handle is closed here.
        dlclose(handle);
        throw;
    }
}

PluginLoader::~PluginLoader()
{
    if (handle)
        dlclose(handle);
}

} // namespace Host
