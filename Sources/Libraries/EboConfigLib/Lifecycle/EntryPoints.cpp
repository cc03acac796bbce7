// The plug-in's exported entry points: plain symbol names, found by the
// host's plug-in loader.

#include "Lifecycle/EboConfigLib.h"

#include "Log.h"

#define LURN_EXPORT extern "C" __attribute__((visibility("default")))

LURN_EXPORT int InitLogging(const AmoSysConfig* config)
{
    LURN_LOG(Lurn::LogLevel::Trace, "Enter");
    if (config)
        g_sc = *config;
    LURN_LOG(Lurn::LogLevel::Trace, "Leave");
    return 1;
}

LURN_EXPORT IProjectDef* Init(const char* configurationParameter)
{
    LURN_LOG(Lurn::LogLevel::Trace, "Enter");
    auto* object = new Lurn::EboConfigLib();
    object->Init(configurationParameter);
    LURN_LOG(Lurn::LogLevel::Trace, "Leave");
    return object;
}

LURN_EXPORT int Exit(IProjectDef* object)
{
    LURN_LOG(Lurn::LogLevel::Trace, "Enter");
    delete object;
    LURN_LOG(Lurn::LogLevel::Trace, "Leave");
    return 1;
}
