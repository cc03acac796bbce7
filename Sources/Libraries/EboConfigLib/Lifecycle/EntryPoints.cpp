// The plug-in's exported entry points: plain symbol names, found by the
// host's plug-in loader.

#include "Lifecycle/EboConfigLib.h"

#include "Log.h"

#define LURN_EXPORT extern "C" __attribute__((visibility("default")))

LURN_EXPORT int InitLogging(const AmoSysConfig* config)
{
    const Lurn::Reporter report(__func__);
    report.Log(Lurn::LogLevel::Trace, "Enter");
    if (config)
        g_sc = *config;
    report.Log(Lurn::LogLevel::Trace, "Leave");
    return 1;
}

LURN_EXPORT IProjectDef* Init(const char* configurationParameter)
{
    const Lurn::Reporter report(__func__);
    report.Log(Lurn::LogLevel::Trace, "Enter");
    auto* object = new Lurn::EboConfigLib();
    object->Init(configurationParameter);
    report.Log(Lurn::LogLevel::Trace, "Leave");
    return object;
}

LURN_EXPORT int Exit(IProjectDef* object)
{
    const Lurn::Reporter report(__func__);
    report.Log(Lurn::LogLevel::Trace, "Enter");
    delete object;
    report.Log(Lurn::LogLevel::Trace, "Leave");
    return 1;
}
