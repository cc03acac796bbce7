#pragma once
// Header code of the host platform that runs inside the plug-in: the
// runtime guard that halts the runtime for one activation step.

#include "AmoLog.h"
#include "BasePlatform.h"

namespace Lurn {

class BasePlatform::SmartRuntimeRestart {
public:
    explicit SmartRuntimeRestart(IBasePlatform& platform) : rt(platform.GetRt())
    {
        if (!rt || !rt->IsRunning())
            return;
        if (rt->Halt())
            Log(1, "Successfully halt runtime.", "HaltRuntime");
        else
            Log(3, "Failed halt runtime.", "HaltRuntime");
    }

    // Runs the runtime when it does not run, also one that was stopped
    // before the guard was built.
    ~SmartRuntimeRestart() noexcept
    {
        if (!rt || rt->IsRunning())
            return;
        if (rt->Run())
            Log(1, "Successfully restarts runtime.", "~SmartRuntimeRestart");
        else
            Log(3, "Failed restarts runtime.", "~SmartRuntimeRestart");
    }

    SmartRuntimeRestart(const SmartRuntimeRestart&) = delete;
    SmartRuntimeRestart& operator=(const SmartRuntimeRestart&) = delete;

private:
    static void Log(int level, const char* text, const char* function) noexcept
    {
        try {
            if (AmoLoggingStateIsActive(level))
                AmoLog(level, text, function, "VakBasePlatform.h", __LINE__);
        } catch (...) {
        }
    }

    AmoRT* rt;
};

} // namespace Lurn
