#include "LifecycleFixture.h"
#include "ProjectXml.h"


namespace LifecycleTest {
namespace {

class Restore : public Lifecycle {
protected:
    // The member initializer of staging runs before this body, so the path is ready for WriteFile.
    // The checks are EXPECT because the fatal ASSERT macros return from the function, which a
    // constructor does not allow.
    Restore()
    {
        Lurn::DeviceConfig::GetInstance().relatedProjectId = "p1";
        EXPECT_TRUE(Create());
        // A configuration directory with a project that has no parts yet.
        TestSupport::WriteFile(staging / "projects" / "$p1.xml",
                               TestSupport::ProjectFile("p1", TestSupport::Child("LogicalName", "Empty") +
                                                                  TestSupport::Child("RecommendedUpdatesAlways", "false")));
    }
    fs::path staging = root.path / "media" / "project";
};

TEST_F(Restore, FromDirectoryMovesItIntoPlaceAndActivatesIt)
{
    const auto answer = Api("RestoreAndActivateFromDirectory", {{"directory", staging.string()}});
    // A true result only means the job was accepted; whether the restore worked shows after the
    // worker is done.
    ASSERT_TRUE(answer.result) << answer.json;
    WaitForWorker();
    // The directory is moved, not copied, so nothing may be left at its old place.
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(TestSupport::ReadFile(Base() / "activedir"), "1");
    EXPECT_TRUE(fs::exists(Slot(1) / "projects"));
    EXPECT_EQ(TestSupport::Permissions(Slot(1)), 0700u); // the project holds password and PIN hashes
    const std::vector<std::string> configuring{"true, EboConfigLib::RestoreAndActivateProjectFrom",
                                               "false, EboConfigLib::RestoreAndActivateProjectFrom"};
    std::vector<std::string> states;
    // Other steps may set this state too, so only the calls naming the restore are kept. They must
    // be exactly one true followed by one false.
    for (const auto& e : StandIn::Journal::Instance().Calls("DeviceStateManager::SetApplicationConfiguringState"))
        if (e.args.find("RestoreAndActivateProjectFrom") != std::string::npos)
            states.push_back(e.args);
    EXPECT_EQ(states, configuring);
    EXPECT_FALSE(config.GetFileModificationAccess().IsLocked());
    // The commissioning GUID is renewed and written for the next export.
    const std::string guid = config.GetProjectSettings().GetCommissioningGuid();
    EXPECT_EQ(guid.size(), 36u);
    // The staged tree had no eboproject.vak, so the file in the slot was written by the restore
    // itself.
    EXPECT_NE(TestSupport::ReadFile(Slot(1) / "eboproject.vak").find(guid), std::string::npos);
}

TEST_F(Restore, ADirectorySwappedForALinkIsNotMoved)
{
    // The job checks again: a link put in place after the answer stays put.
    auto held = config.GetFileModificationAccess().GetLockGuard();
    const auto answer = Api("RestoreAndActivateFromDirectory", {{"directory", staging.string()}});
    ASSERT_TRUE(answer.result);
    // The link leads to the very same intact project, so a check that follows links would find
    // nothing wrong. Only looking at the path itself shows the change.
    fs::rename(staging, root.path / "media" / "elsewhere");
    fs::create_directory_symlink(root.path / "media" / "elsewhere", staging);
    held.Release();
    WaitForWorker();
    EXPECT_TRUE(fs::is_symlink(staging));
    EXPECT_TRUE(fs::exists(root.path / "media" / "elsewhere" / "projects"));
    EXPECT_TRUE(Logged("Failed to extract project from project-safe"));
    // The last mount must be type 0, read-only, also when the move was refused.
    EXPECT_EQ(StandIn::Journal::Instance().Calls("MountScriptRunner::Mount").back().args, "0");
}

TEST_F(Restore, ATreeWithLinksIsRefused)
{
    TestSupport::WriteFile(root.path / "secret", "secret");
    fs::create_symlink(root.path / "secret", staging / "projects" / "leak.xml");
    const auto answer = Api("RestoreAndActivateFromDirectory", {{"directory", staging.string()}});
    EXPECT_FALSE(answer.result);
    EXPECT_EQ(ErrorCode(answer.json), 110);
    // The offending entry is named relative to the given directory.
    EXPECT_EQ(ErrorMessage(answer.json), staging.string() + " holds a link or a special file: projects/leak.xml.");

    // A link that appears after the answer is found by the job, which moves nothing.
    fs::remove(staging / "projects" / "leak.xml");
    // Taken before the call, so the tree passes the first check and the hard link is added before
    // the job can look.
    auto held = config.GetFileModificationAccess().GetLockGuard();
    ASSERT_TRUE(Api("RestoreAndActivateFromDirectory", {{"directory", staging.string()}}).result);
    // A hard link has the type of a regular file, so looking for symbolic links and special files
    // alone would miss it.
    fs::create_hard_link(staging / "projects" / "$p1.xml", staging / "second-name.xml");
    held.Release();
    WaitForWorker();
    EXPECT_TRUE(fs::exists(staging / "projects" / "$p1.xml"));
    EXPECT_FALSE(fs::exists(Slot(1) / "projects"));
    EXPECT_TRUE(Logged(" holds a link or a special file: "));
}

TEST_F(Restore, EveryExitOfTheJobEndsConfiguringAndMakesTheStorageReadOnly)
{
    struct Case {
        const char* name;
        // Type 1 makes the storage writable before the move, type 0 read-only after it.
        int failingMount; // the mount type whose script raises
    };
    auto& states = platform.GetDeviceManager().GetDeviceStateManager();
    states.configuringSetsState8 = true;
    // Both rows restore from the same directory, so the row that fails before the move has to come
    // first and leave it in place.
    for (const auto& c : {Case{"making the storage writable raises", 1}, Case{"making it read-only raises", 0}}) {
        SCOPED_TRACE(c.name);
        // The checks on the last journal entry must see calls of this row, not those of the row
        // before.
        StandIn::Journal::Instance().Clear();
        StandIn::MountControl::Instance().hook = [&c](int type) {
            if (type == c.failingMount)
                throw std::runtime_error("mount script broke");
        };
        const auto answer = Api("RestoreAndActivateFromDirectory", {{"directory", staging.string()}});
        ASSERT_TRUE(answer.result) << answer.json;
        WaitForWorker();
        // The hook refers to the loop variable c, so it has to go before this pass ends; left in
        // place it would also raise in later mounts.
        StandIn::MountControl::Instance().hook = nullptr;
        EXPECT_TRUE(Logged("Restore failed: mount script broke"));
        // An exception in the job must still end the configuring state and release the project
        // lock, or the device would stay busy after a failed restore.
        EXPECT_NE(states.GetCurrentState(), Lurn::DeviceStateManager::Configuring);
        EXPECT_EQ(StandIn::Journal::Instance().Calls("DeviceStateManager::SetApplicationConfiguringState").back().args,
                  "false, EboConfigLib::RestoreAndActivateProjectFrom");
        EXPECT_EQ(StandIn::Journal::Instance().Calls("MountScriptRunner::Mount").back().args, "0");
        EXPECT_FALSE(config.GetFileModificationAccess().IsLocked());
    }
}

} // namespace
} // namespace LifecycleTest
