#include "VakBasePlatform.h"

#include "StandInFixture.h"

using Guard = Lurn::BasePlatform::SmartRuntimeRestart;
using TestSupport::StandInTest;

namespace {

using RuntimeGuard = StandInTest;

TEST_F(RuntimeGuard, HaltsAndRestarts)
{
    struct Case {
        bool hasRuntime;
        bool runningAtStart;
        bool startedMeanwhile;
        std::vector<std::string> calls;
    } cases[] = {
        {false, true, false, {}},
        {true, true, false, {"AmoRT::Halt()", "AmoRT::Run()"}},
        {true, false, false, {"AmoRT::Run()"}},
        {true, true, true, {"AmoRT::Halt()"}},
    };
    for (const auto& c : cases) {
        StandIn::Journal::Instance().Clear();
        StandIn::LogSink::Instance().Clear();
        Lurn::BasePlatform platform;
        platform.runtime.running = c.runningAtStart;
        if (!c.hasRuntime)
            platform.rt = nullptr;
        {
            // The guard acts on entry and on exit, so its scope must close before the journal is
            // read.
            Guard guard(platform);
            if (c.startedMeanwhile)
                platform.runtime.running = true;
        }
        EXPECT_EQ(StandIn::Journal::Instance().Texts(), c.calls);
        if (!c.hasRuntime) {
            EXPECT_TRUE(StandIn::LogSink::Instance().Records().empty());
        }
    }
}

TEST_F(RuntimeGuard, FailuresAreOnlyLogged)
{
    Lurn::BasePlatform platform;
    platform.runtime.haltResult = false;
    {
        Guard guard(platform);
    }
    EXPECT_TRUE(Logged("Failed halt runtime."));
    platform.runtime.running = false;
    platform.runtime.runResult = false;
    {
        Guard guard(platform);
    }
    EXPECT_TRUE(Logged("Failed restarts runtime."));
}

TEST_F(RuntimeGuard, ConfigurationReadyOnlyInStateTwo)
{
    Lurn::BasePlatform platform;
    for (int state : {0, 1, 2, 3}) {
        platform.configurationState = state;
        EXPECT_EQ(platform.IsEboConfigurationReady(), state == 2);
    }
}

} // namespace
