#include "LifecycleFixture.h"

#include "DevicePath.h"
#include "Core/EboProjectSettings.h"
#include "TempFile.h"

namespace LifecycleTest {
namespace {

using TestSupport::ReadFile;
using TestSupport::WriteFile;

class ApiCommands : public Lifecycle {
protected:
    ApiCommands()
    {
        EXPECT_TRUE(Create());
        fs::create_directories(outside);
        WriteFile(root.path / "a-file", "x");
        fs::create_symlink(outside, root.path / "link");
    }
    fs::path outside = root.path / "outside";
};

TEST_F(ApiCommands, RegistersTheSixCommandsWithTheirRights)
{
    const std::vector<std::string> names{"RestoreAndActivateProjectSafe", "RestoreAndActivateFromDirectory",
                                         "BackupToDirectory",             "ResetDevicesToDefault",
                                         "UpdateEboCommissioningGuid",    "GetEboCommissioningGuid"};
    EXPECT_EQ(platform.GetApiCommandRegistry().Names(), names);
    const std::vector<std::size_t> rights{1, 2, 2, 1, 1, 1}; // AdminOrSystem, System
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(platform.GetApiCommandRegistry().RightsOf(names[i])->index(), rights[i]) << names[i];
}

TEST_F(ApiCommands, CallerWithoutTheRightIsRefusedBeforeTheHandler)
{
    struct Case {
        const char* command;
        Caller::Role role;
        bool permitted;
    } cases[] = {
        {"RestoreAndActivateFromDirectory", Caller::Admin, false},
        {"BackupToDirectory", Caller::Admin, false},
        {"GetEboCommissioningGuid", Caller::User, false},
        {"ResetDevicesToDefault", Caller::User, false},
        {"GetEboCommissioningGuid", Caller::Admin, true},
    };
    for (const auto& c : cases) {
        const auto answer = Api(c.command, nlohmann::json::object(), c.role);
        EXPECT_EQ(ErrorCode(answer.json) == 403, !c.permitted) << c.command;
    }
}

TEST_F(ApiCommands, DirectoryParametersAreCheckedAndRefusedWith110)
{
    const std::string file = (root.path / "a-file").string();
    const std::string missing = (root.path / "missing").string();
    const std::string link = (root.path / "link").string();
    const std::string slot = Slot(0).string();
    fs::create_directories(Slot(0));
    const std::string notProject = outside.string();
    struct Case {
        nlohmann::json params;
        std::string restoreText;
        std::string backupText;
    } cases[] = {
        {nlohmann::json::object(), "'directory' missing.", "'directory' missing."},
        {nlohmann::json::array({"x"}), "'directory' missing.", "'directory' missing."},
        {{{"directory", 5}}, "'directory' is not a text.", "'directory' is not a text."},
        {{{"directory", missing}}, "no project backup found.", missing + " is not a directory."},
        {{{"directory", file}}, "no project backup found.", file + " is not a directory."},
        {{{"directory", link}}, link + " is a symbolic link.", link + " is a symbolic link."},
        {{{"directory", slot}}, slot + " lies inside the configuration directories.",
         slot + " lies inside the configuration directories."},
        {{{"directory", Base().string()}}, Base().string() + " lies inside the configuration directories.",
         Base().string() + " lies inside the configuration directories."},
        {{{"directory", root.path.string()}}, root.path.string() + " lies inside the configuration directories.",
         root.path.string() + " lies inside the configuration directories."},
        // A directory that holds no configuration is not moved into place.
        {{{"directory", notProject}}, "no project backup found.", ""},
    };
    for (const auto& c : cases) {
        const auto restore = Api("RestoreAndActivateFromDirectory", c.params);
        EXPECT_FALSE(restore.result) << c.params;
        EXPECT_EQ(ErrorCode(restore.json), 110) << c.params;
        EXPECT_EQ(ErrorMessage(restore.json), c.restoreText) << c.params;
        if (c.backupText.empty())
            continue;
        const auto backup = Api("BackupToDirectory", c.params);
        EXPECT_FALSE(backup.result) << c.params;
        EXPECT_EQ(ErrorCode(backup.json), 110) << c.params;
        EXPECT_EQ(ErrorMessage(backup.json), c.backupText) << c.params;
    }
    EXPECT_TRUE(fs::is_directory(outside));
    EXPECT_EQ(Calls("DeviceStateManager::SetApplicationConfiguringState"), 0u);
}

TEST_F(ApiCommands, RestoreFromLocalBackupWithoutBackupIsRefused)
{
    const auto answer = Api("RestoreAndActivateProjectSafe");
    EXPECT_FALSE(answer.result);
    EXPECT_EQ(ErrorCode(answer.json), 110);
    EXPECT_EQ(ErrorMessage(answer.json), "no project backup found.");
    EXPECT_TRUE(Logged("RestoreAndActivateProjectSafe: no project backup found."));
}

TEST_F(ApiCommands, CommissioningGuidCommands)
{
    auto get = Api("GetEboCommissioningGuid");
    EXPECT_TRUE(get.result);
    EXPECT_EQ(get.json, nlohmann::json({{"guid", ""}}));

    auto update = Api("UpdateEboCommissioningGuid", nlohmann::json::object(), Caller::Admin);
    EXPECT_FALSE(update.result);
    EXPECT_EQ(ErrorCode(update.json), 1);
    EXPECT_EQ(ErrorMessage(update.json), "No EBO project loaded.");

    // A loaded project whose settings cannot be written: the GUID is emptied.
    platform.configurationState = 2;
    update = Api("UpdateEboCommissioningGuid");
    EXPECT_FALSE(update.result);
    EXPECT_EQ(ErrorMessage(update.json), "Failed to save EBO project settings.");
    EXPECT_EQ(config.GetProjectSettings().GetCommissioningGuid(), "");

    fs::create_directories(Slot(0));
    ASSERT_TRUE(config.GetProjectSettings().Load(Slot(0)));
    const auto first = Api("UpdateEboCommissioningGuid");
    const auto second = Api("UpdateEboCommissioningGuid");
    ASSERT_TRUE(first.result && second.result);
    const std::string guid1 = first.json["guid"], guid2 = second.json["guid"];
    EXPECT_EQ(guid1.size(), 36u);
    EXPECT_NE(guid1, guid2);
    EXPECT_NE(ReadFile(Slot(0) / "eboproject.vak").find(guid2), std::string::npos);
    EXPECT_EQ(Api("GetEboCommissioningGuid").json["guid"], guid2);
}

TEST_F(ApiCommands, ResetDevicesAnswersAtOnceAndLogsAMissingFile)
{
    const auto answer = Api("ResetDevicesToDefault", nlohmann::json::object(), Caller::Admin);
    EXPECT_TRUE(answer.result);
    EXPECT_EQ(answer.json, nlohmann::json::object());
    WaitForWorker();
    EXPECT_TRUE(Logged("failed to load deviceResetConfig, error: " +
                       std::make_error_code(std::errc::no_such_file_or_directory).message()));
}

class Backup : public ApiCommands {
protected:
    Backup()
    {
        platform.configurationState = 2;
        WriteFile(Slot(0) / "projects" / "$p.xml", "<conf:Project/>");
        WriteFile(Slot(0) / "eboproject.vak", "settings");
        WriteFile(root.path / "secret", "secret");
        fs::create_symlink(root.path / "secret", Slot(0) / "projects" / "leak.xml");
        Lurn::DeviceConfig::GetInstance().relatedProjectId = "p";
        Lurn::DeviceConfig::GetInstance().relatedDeviceId = "Device1";
    }
    Answer Run() { return Api("BackupToDirectory", {{"directory", outside.string()}}); }
};

TEST_F(Backup, CopiesTheActiveDirectoryWithoutFollowingLinks)
{
    WriteFile(Slot(0) / "projects" / "$p.tmp.0123abcd", "half-written by an interrupted save");
    WriteFile(Slot(0) / Lurn::TempFile::writesMark, "");
    const auto answer = Run();
    ASSERT_TRUE(answer.result) << answer.json;
    EXPECT_EQ(answer.json["metadata"], nlohmann::json({{"project", "p"}, {"deviceName", "Device1"}}));
    EXPECT_EQ(ReadFile(outside / "projects" / "$p.xml"), "<conf:Project/>");
    EXPECT_EQ(ReadFile(outside / "eboproject.vak"), "settings");
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "projects" / "leak.xml")));
    EXPECT_FALSE(fs::exists(outside / "projects" / "$p.tmp.0123abcd"));
    EXPECT_FALSE(fs::exists(outside / Lurn::TempFile::writesMark));
    EXPECT_EQ(TestSupport::Permissions(outside / "projects"), 0700u);
    EXPECT_EQ(Calls("IBasePlatform::BeforeProjectRead"), 1u);
    EXPECT_FALSE(config.GetFileModificationAccess().IsLocked());

    // A second backup into the same directory stops at the first existing file.
    const auto again = Run();
    EXPECT_FALSE(again.result);
    EXPECT_EQ(ErrorCode(again.json), 110);
    // It names the entry, not the device's paths.
    EXPECT_EQ(ErrorMessage(again.json).rfind("Backup failed: ", 0), 0u) << again.json;
    EXPECT_EQ(ErrorMessage(again.json).find(root.path.string()), std::string::npos) << again.json;
    EXPECT_FALSE(config.GetFileModificationAccess().IsLocked());
    const auto mounts = StandIn::Journal::Instance().Calls("MountScriptRunner::Mount");
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[3].args, "0");
}

TEST_F(Backup, RefusalsOfTheProjectState)
{
    struct Case {
        std::function<void()> arrange;
        std::string text;
    } cases[] = {
        {[this] { platform.configurationState = 1; }, "No active project on the device, EBO upload rejected."},
        {[this] { config.GetFileModificationAccess().Lock(); },
         "Project is currently being modified, EBO upload rejected."},
        {[this] { fs::remove_all(Slot(0) / "projects"); }, "Project directory does not exist or is not a directory."},
        {[this] {
             fs::remove_all(Slot(0) / "projects");
             fs::create_directories(Slot(0) / "projects");
         },
         "Project is empty."},
    };
    for (const auto& c : cases) {
        platform.configurationState = 2;
        c.arrange();
        const auto answer = Run();
        EXPECT_FALSE(answer.result);
        EXPECT_EQ(ErrorMessage(answer.json), c.text);
        EXPECT_TRUE(fs::is_empty(outside)) << c.text;
        if (config.GetFileModificationAccess().IsLocked())
            (void)config.GetFileModificationAccess().TryUnlock(); // held, as asked above
    }
}

TEST_F(ApiCommands, CommissioningGuidRenewalWaitsForTheProjectLock)
{
    platform.configurationState = 2;
    fs::create_directories(Slot(0));
    ASSERT_TRUE(config.GetProjectSettings().Load(Slot(0)));
    // Held as an export stream or an import holds it: the settings file is
    // not rewritten under their feet.
    auto held = std::make_unique<Lurn::FileModificationAccess::LockGuard>(config.GetFileModificationAccess());
    auto update = std::async(std::launch::async, [this] { return Api("UpdateEboCommissioningGuid"); });
    EXPECT_EQ(update.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_FALSE(fs::exists(Slot(0) / "eboproject.vak"));
    held.reset();
    ASSERT_EQ(update.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto answer = update.get();
    EXPECT_TRUE(answer.result);
    EXPECT_NE(ReadFile(Slot(0) / "eboproject.vak").find(answer.json.value("guid", "none")), std::string::npos);
}

} // namespace
} // namespace LifecycleTest
