#include "Lifecycle/EboConfigLib.h"

#include "ProjectSkeleton.h"

#include "AmoModel.h"
#include "BasePlatform.h"
#include "DeviceStack.h"

using Lurn::EboConfigLib;
using TestSupport::StandInTest;
using TestSupport::WriteFile;
namespace fs = boost::filesystem;

namespace {

// A project file that the walk accepts when no related project is set.
const std::string minimalProject = TestSupport::ProjectFile("p");

class ConfigurationObject : public StandInTest {
protected:
    ConfigurationObject() { config.Init(base().c_str()); }
    std::string base() const { return (root.path / "base").string(); }
    fs::path Active() const { return root.path / "base" / "0"; }
    // Loads the project skeleton from the configuration directory "1", so
    // that the walk's collections, id maps, device map and folders hold what
    // a load leaves in them.
    void LoadSkeleton()
    {
        auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
        deviceConfig.relatedProjectId = "p1";
        deviceConfig.relatedDeviceId = "Own";
        if (!platform.GetRootDevices()->GetObjectByName_ptr("Sub", AmoType::Device))
            StandIn::BuildDeviceStack(platform,
                                      nlohmann::json::parse(R"({"subDevices": [{"name": "Sub", "channels": []}]})"));
        const TestSupport::ProjectSkeleton skeleton(root.path / "base" / "1");
        skeleton.Write();
        Lurn::ErrorMessageContainer messages;
        ASSERT_TRUE(config.LoadConfigurationFromDirectory(skeleton.directory, messages)) << messages.ToString();
        ASSERT_FALSE(config.GetGuidIdMap().empty());
        ASSERT_FALSE(config.GetParentChildMap().empty());
        ASSERT_EQ(config.GetDeviceMap().size(), 2u);
        ASSERT_FALSE(config.GetDevicePath().empty());
        ASSERT_EQ(config.GetProjectId(), "p1");
    }
    std::vector<std::string> States() const
    {
        std::vector<std::string> states;
        for (const auto& e : StandIn::Journal::Instance().Calls("IDomAccess::SetConfigurationState"))
            states.push_back(e.args);
        return states;
    }

    Lurn::BasePlatform platform;
    EboConfigLib config;
};

// A host object that offers object-model access only.
struct DomOnly : IDomAccess {
    std::shared_ptr<AmoDOM> GetDom() override { return nullptr; }
    std::shared_ptr<AmoRoot> GetDomRoot() override { return nullptr; }
    std::shared_ptr<AmoDevices> GetRootDevices() override { return nullptr; }
    std::shared_ptr<AmoApplications> GetApplications() override { return nullptr; }
    void SetConfigurationState(bool, bool) override {}
    void FinishConfiguration() override {}
    std::shared_ptr<AmoChannel> CreateChannel_ptr(const std::string&, std::uint32_t, std::uint32_t, std::uint32_t,
                                                  std::uint32_t) override
    {
        return nullptr;
    }
};

TEST_F(ConfigurationObject, CreateRejectsMissingOrIncompleteHost)
{
    EXPECT_FALSE(config.Create(nullptr, ""));
    EXPECT_TRUE(Logged("DOM access interface pointer must not be NULL."));
    EXPECT_EQ(config.GetDomAccess(), nullptr);

    DomOnly domOnly;
    EXPECT_FALSE(config.Create(&domOnly, ""));
    EXPECT_TRUE(Logged("DOM access interface must also implement IBasePlatform."));
    EXPECT_EQ(config.GetDomAccess(), &domOnly);
    EXPECT_EQ(config.GetPlatform(), nullptr);
    EXPECT_EQ(config.GetDownload(), nullptr);

    // Clear asks the same of the host object.
    StandIn::LogSink::Instance().Clear();
    EXPECT_FALSE(config.Clear(&domOnly));
    EXPECT_TRUE(Logged("DOM access interface must also implement IBasePlatform."));
    EXPECT_EQ(config.GetDomAccess(), &domOnly);
    EXPECT_EQ(config.GetPlatform(), nullptr);
}

TEST_F(ConfigurationObject, CreateWithoutProjectRegistersAndSkipsTheLoad)
{
    ASSERT_TRUE(config.Create(&platform, "ignored"));
    EXPECT_TRUE(Logged("EBO project directory '" + (Active() / "projects").string() +
                       "' is empty, skip trying to load project."));
    EXPECT_EQ(States(), (std::vector<std::string>{"true, false"}));
    const auto registrations = StandIn::Journal::Instance().Calls("IBasePlatform::RegisterConfigurationOperations");
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].args, "/operations, /export:3, /import:2");
    EXPECT_EQ(platform.OperationCallback(), dynamic_cast<Lurn::Configuration::IOperationCallback*>(config.GetDownload()));
}

TEST_F(ConfigurationObject, SecondCreateReplacesTransferObjectAndRegistersAgain)
{
    ASSERT_TRUE(config.Create(&platform, ""));
    auto* first = config.GetDownload();
    auto* firstSaver = config.GetSaver();
    ASSERT_TRUE(config.Create(&platform, ""));
    EXPECT_NE(config.GetDownload(), nullptr);
    EXPECT_NE(config.GetSaver(), firstSaver);
    EXPECT_EQ(Calls("IBasePlatform::RegisterConfigurationOperations"), 2u);
    EXPECT_EQ(platform.OperationCallback(), dynamic_cast<Lurn::Configuration::IOperationCallback*>(config.GetDownload()));
    (void)first;
}

TEST_F(ConfigurationObject, FailedRegistrationFailsCreateWithoutLoading)
{
    WriteFile(Active() / "projects" / "p.xml", minimalProject);
    platform.registerResult = false;
    EXPECT_FALSE(config.Create(&platform, ""));
    EXPECT_TRUE(Logged("Failed to set the configuration callback. Accepting new project configuration not possible."));
    EXPECT_FALSE(Logged("Loading EBO project from"));
}

TEST_F(ConfigurationObject, CreateLoadsTheActiveDirectoryNamedByTheStateFile)
{
    WriteFile(root.path / "base" / "activedir", "1");
    WriteFile(root.path / "base" / "1" / "projects" / "p.xml", minimalProject);
    ASSERT_TRUE(config.Create(&platform, ""));
    EXPECT_TRUE(Logged("Loading EBO project from \"" + (root.path / "base" / "1").string() + "\""));
    EXPECT_EQ(States(), (std::vector<std::string>{"true, false", "true, true"}));
    const auto texts = StandIn::Journal::Instance().Texts();
    auto at = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
    EXPECT_LT(at("DeviceStateManager::SetApplicationConfiguringState(true, EboConfigLib::CreateDomFromActiveDirectory)"),
              at("IDomAccess::FinishConfiguration()"));
    EXPECT_LT(at("DeviceStateManager::SetApplicationConfiguringState(false, EboConfigLib::CreateDomFromActiveDirectory)"),
              at("IBasePlatform::NotifyConfigurationLoaded()"));
    EXPECT_LT(at("IBasePlatform::NotifyConfigurationLoaded()"), at("IBasePlatform::NotifyConfigurationReady()"));
    auto& ebo = Lurn::DeviceConfig::GetInstance().EboConfig();
    EXPECT_TRUE(ebo.loaded);
    EXPECT_EQ(ebo.projectFolder, (root.path / "base" / "1" / "projects").string());
}

TEST_F(ConfigurationObject, RefreshCases)
{
    EXPECT_FALSE(config.Refresh(nullptr));
    EXPECT_FALSE(config.Refresh(&platform));
    EXPECT_TRUE(Logged("EBO download pointer must not be NULL."));

    ASSERT_TRUE(config.Create(&platform, ""));
    StandIn::Journal::Instance().Clear();
    EXPECT_TRUE(config.Refresh(&platform));
    EXPECT_TRUE(Logged("' is empty, nothing to do."));
    EXPECT_TRUE(States().empty());
    EXPECT_EQ(Calls("EboConfig::Reset"), 0u);

    WriteFile(Active() / "projects" / "p.xml", minimalProject);
    EXPECT_TRUE(config.Refresh(&platform));
    EXPECT_EQ(Calls("EboConfig::Reset"), 1u);
    EXPECT_EQ(Calls("IBasePlatform::RegisterConfigurationOperations"), 1u);
    EXPECT_EQ(States(), (std::vector<std::string>{"true, false", "true, true"}));
}

TEST_F(ConfigurationObject, LoadWithoutProjectsFolderFailsAndCleansUp)
{
    ASSERT_TRUE(config.Create(&platform, ""));
    for (const bool asFile : {false, true}) {
        LoadSkeleton();
        StandIn::Journal::Instance().Clear();
        if (asFile)
            WriteFile(Active() / "projects", "not a folder");
        Lurn::ErrorMessageContainer messages;
        EXPECT_FALSE(config.LoadConfigurationFromDirectory(Active(), messages));
        EXPECT_EQ(messages.Entries(), (std::vector<Lurn::ErrorMessageContainer::Entry>{
                                          {"EBO download does not contain a project.", Lurn::SyslogSeverity::Error}}));
        EXPECT_TRUE(config.GetGuidIdMap().empty());
        EXPECT_TRUE(config.GetDeviceMap().empty());
        EXPECT_TRUE(config.GetDevicePath().empty());
        EXPECT_EQ(config.GetErrorContainer(), nullptr);
        EXPECT_EQ(Calls("EboConfig::Reset"), 1u);
        EXPECT_EQ(States(), (std::vector<std::string>{"true, false"}));
        EXPECT_FALSE(Lurn::DeviceConfig::GetInstance().EboConfig().loaded);
    }
}

TEST_F(ConfigurationObject, BrokenSettingsFileFailsTheLoad)
{
    ASSERT_TRUE(config.Create(&platform, ""));
    WriteFile(Active() / "projects" / "p.xml", minimalProject);
    WriteFile(Active() / "eboproject.vak", "<EboProject><Commiss");
    Lurn::ErrorMessageContainer messages;
    EXPECT_FALSE(config.LoadConfigurationFromDirectory(Active(), messages));
    EXPECT_TRUE(Logged("Failed to parse xml from"));
    EXPECT_EQ(States(), (std::vector<std::string>{"true, false", "true, false"}));
    EXPECT_FALSE(Lurn::DeviceConfig::GetInstance().EboConfig().loaded);
    EXPECT_EQ(Calls("EboConfig::Reset"), 1u);
}

TEST_F(ConfigurationObject, ClearMemberVariablesKeepsIdMapsUnlessAskedForEverything)
{
    ASSERT_TRUE(config.Create(&platform, ""));
    LoadSkeleton();
    const std::size_t ids = config.GetGuidIdMap().size();
    config.GetKnxAddressMap()[5] = {};
    config.AddEboUser("u", {});
    config.ClearMemberVariables(false);
    EXPECT_EQ(config.GetGuidIdMap().size(), ids);
    EXPECT_EQ(config.GetDeviceMap().size(), 2u);
    EXPECT_TRUE(config.GetKnxAddressMap().empty());
    EXPECT_TRUE(config.GetEboUsers().empty());
    config.ClearMemberVariables(true);
    EXPECT_TRUE(config.GetGuidIdMap().empty());
    EXPECT_TRUE(config.GetParentChildMap().empty());
    EXPECT_TRUE(config.GetDeviceMap().empty());
    EXPECT_TRUE(config.GetDevicePath().empty());
    EXPECT_EQ(config.GetProjectId(), "p1");
}

TEST_F(ConfigurationObject, UsersWithResetFlagsMissingFromTheModelAreSkipped)
{
    ASSERT_TRUE(config.Create(&platform, ""));
    EboConfigLib::EboUser user;
    user.logicalName = "nobody";
    user.resetPassword = true;
    config.AddEboUser("e", user);
    EXPECT_TRUE(config.ResetUserResetFlags());
}

TEST_F(ConfigurationObject, DestructionRunsQueuedWork)
{
    bool ran = false;
    {
        EboConfigLib local;
        local.GetWorkerThread().Post([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ran = true;
        });
    }
    EXPECT_TRUE(ran);
}

} // namespace
