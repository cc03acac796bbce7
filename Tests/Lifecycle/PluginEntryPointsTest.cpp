// The plug-in loaded the way the host loads it: through dlopen and its
// three exported entry points.

#include "PluginLoader.h"

#include "StandInFixture.h"

#include "BasePlatform.h"

using TestSupport::StandInTest;

namespace {

class PluginEntryPoints : public StandInTest {
protected:
    // As a member of the derived fixture, the plug-in is loaded after the StandInTest part is
    // built and destroyed before it.
    Host::PluginLoader plugin{EBO_PLUGIN_PATH};
};

TEST_F(PluginEntryPoints, LifecycleThroughExportedFunctions)
{
    // g_sc is a global that outlives this test, so its old value is put back once the new log
    // level has been checked.
    const AmoSysConfig before = g_sc;
    EXPECT_EQ(plugin.initLogging(nullptr), 1);
    EXPECT_EQ(g_sc.logLevel, before.logLevel);
    AmoSysConfig config;
    config.logLevel = 3;
    EXPECT_EQ(plugin.initLogging(&config), 1);
    EXPECT_EQ(g_sc.logLevel, 3);
    g_sc = before;

    const std::string base = (root.path / "base").string();
    IProjectDef* project = plugin.init(base.c_str());
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(Logged("Enter (pszConfigurationParameter = " + base + ")"));

    // Create receives the platform's address, so the project is ended by exit while this local is
    // still in scope.
    Lurn::BasePlatform platform;
    EXPECT_TRUE(project->Create(&platform, ""));
    EXPECT_NE(platform.OperationCallback(), nullptr);
    EXPECT_EQ(plugin.exit(project), 1);
    EXPECT_EQ(plugin.exit(nullptr), 1);

    const auto traces = StandIn::LogSink::Instance().Find("Enter");
    std::vector<std::string> functions;
    for (const auto& r : traces)
        functions.push_back(r.function);
    // The functions are compared in call order. Init appears twice for its single call, and both
    // calls of InitLogging and Exit leave a trace, those with a null argument included.
    EXPECT_EQ(functions, (std::vector<std::string>{"InitLogging", "InitLogging", "Init", "Init", "Create", "Exit", "Exit"}));
}

TEST_F(PluginEntryPoints, MissingPluginIsAClearError)
{
    EXPECT_THROW(Host::PluginLoader("/nonexistent/libEboConfigLib.so"), std::runtime_error);
}

} // namespace
