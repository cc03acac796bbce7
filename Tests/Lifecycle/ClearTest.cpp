#include "LifecycleFixture.h"

#include "DevicePath.h"
#include "VakStorage.h"

#include <unistd.h>

namespace LifecycleTest {
namespace {

using TestSupport::WriteFile;

class ClearTest : public Lifecycle {
protected:
    std::vector<std::string> Configuring() const
    {
        std::vector<std::string> states;
        for (const auto& e : StandIn::Journal::Instance().Calls("DeviceStateManager::SetApplicationConfiguringState"))
            states.push_back(e.args);
        return states;
    }
    fs::path KnxMarker() const { return Lurn::DevicePath("/opt/userdata/.knxstack-disabled"); }
};

TEST_F(ClearTest, RemovesBothDirectoriesAndCleansTheModel)
{
    ASSERT_TRUE(Create());
    WriteFile(Slot(0) / "projects" / "$p.xml", "<conf:Project/>");
    WriteFile(Slot(1) / "projects" / "$q.xml", "<conf:Project/>");
    WriteFile(KnxMarker(), "");
    Lurn::DeviceConfig::GetInstance().EboConfig().loaded = true;

    EXPECT_TRUE(config.Clear(&platform));
    EXPECT_FALSE(fs::exists(Slot(0)));
    EXPECT_FALSE(fs::exists(Slot(1)));
    EXPECT_FALSE(fs::exists(KnxMarker()));
    EXPECT_EQ(Calls("IBasePlatform::SetCleanUpDone"), 2u);
    EXPECT_FALSE(Lurn::DeviceConfig::GetInstance().EboConfig().loaded);
    EXPECT_EQ(StandIn::Journal::Instance().Calls("IDomAccess::SetConfigurationState").back().args, "true, false");
    EXPECT_EQ(Configuring().size(), 2u);
    EXPECT_EQ(platform.configurationState, 1);

    // Nothing to load afterwards.
    StandIn::LogSink::Instance().Clear();
    EXPECT_TRUE(config.Refresh(&platform));
    EXPECT_TRUE(Logged("is empty, nothing to do."));
}

TEST_F(ClearTest, BeforeCreateOrWithoutHost)
{
    EXPECT_FALSE(config.Clear(nullptr));
    EXPECT_TRUE(Configuring().empty());

    WriteFile(KnxMarker(), "");
    EXPECT_FALSE(config.Clear(&platform));
    EXPECT_TRUE(Logged("EBO download pointer must not be NULL."));
    EXPECT_FALSE(fs::exists(KnxMarker()));
    const std::vector<std::string> bracket{"true, EboConfigLib::Clear", "false, EboConfigLib::Clear"};
    EXPECT_EQ(Configuring(), bracket);
    EXPECT_EQ(Calls("IBasePlatform::SetCleanUpDone"), 0u);
}

TEST_F(ClearTest, AFailedRemovalLeavesTheActiveProject)
{
    ASSERT_TRUE(Create());
    WriteFile(Slot(0) / "projects" / "$p.xml", "<conf:Project/>");
    WriteFile(Slot(1) / "file", "x");
    auto& failing = StandIn::StorageControl::Instance().failingRemovals;
    failing.insert(Slot(1).string());
    const bool cleared = config.Clear(&platform);
    failing.clear();
    EXPECT_FALSE(cleared);
    EXPECT_TRUE(Logged("Failed to remove inactive directory '" + Slot(1).string() + "'."));
    EXPECT_TRUE(fs::exists(Slot(0) / "projects" / "$p.xml"));
    EXPECT_EQ(Calls("IBasePlatform::SetCleanUpDone"), 0u);
    EXPECT_EQ(Configuring().back(), "false, EboConfigLib::Clear");
}

} // namespace
} // namespace LifecycleTest
