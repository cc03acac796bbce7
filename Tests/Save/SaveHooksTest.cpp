#include "LifecycleFixture.h"

#include "AmoProjectObjects.h"

#include <stdexcept>

namespace LifecycleTest {
namespace {

// A saver that records its calls and whether the project lock was held.
class RecordingSaver : public Lurn::Ebo::IEboSave {
public:
    RecordingSaver(const Lurn::Ebo::EboDom& dom, Lurn::FileModificationAccess& lock) : dom(dom), lock(lock) {}
    const Lurn::Ebo::EboDom& GetEboDom() const override { return dom; }
    bool SaveFile(const fs::path& path) override { return Note("SaveFile " + path.string()), saveFileResult; }
    void SaveCurrentProjectFile() override { Note("SaveCurrentProjectFile"); }
    bool UpdateAssociations(const std::vector<Lurn::IProjectSaver::AssociationData>& list) override
    {
        Note("UpdateAssociations " + std::to_string(list.size()));
        if (throwOnAssociations)
            throw std::runtime_error("disk full");
        return !list.empty();
    }
    fs::path GetObjectPath(const AmoObject* object) const override
    {
        calls.push_back(std::string("GetObjectPath") + (lock.IsLocked() ? " locked" : ""));
        return object && object->GetName() == "WithFile" ? fs::path("/p/$u.xml") : fs::path();
    }
    bool DeleteObjectData(const AmoObject* object) override { return Note("DeleteObjectData"), object != nullptr; }

    void Note(const std::string& call) { calls.push_back(call + (lock.IsLocked() ? " locked" : "")); }
    mutable std::vector<std::string> calls;
    bool saveFileResult = true;
    bool throwOnAssociations = false;

private:
    Lurn::Ebo::EboDom dom;
    Lurn::FileModificationAccess& lock;
};

class SaveHooks : public Lifecycle {
protected:
    SaveHooks()
    {
        EXPECT_TRUE(Create());
        auto owned = std::make_unique<RecordingSaver>(config.GetSaver()->GetEboDom(), config.GetFileModificationAccess());
        saver = owned.get();
        config.SetSaver(std::move(owned));
    }
    std::vector<std::string> Mounts() const
    {
        std::vector<std::string> mounts;
        for (const auto& e : StandIn::Journal::Instance().Calls("MountScriptRunner::Mount"))
            mounts.push_back(e.args);
        return mounts;
    }
    Lurn::IProjectSaver& Hooks() { return config; }
    RecordingSaver* saver;
};

// The writing hooks hold the project lock; the object path takes only the
// lock over what a load rebuilds.
TEST_F(SaveHooks, ForwardToTheSaverUnderTheLock)
{
    AmoUser withFile(1, "WithFile");
    Hooks().SaveProjectData();
    EXPECT_EQ(Hooks().SaveObjectData(&withFile), std::make_pair(true, true));
    saver->saveFileResult = false;
    EXPECT_EQ(Hooks().SaveObjectData(&withFile), std::make_pair(false, true));
    EXPECT_TRUE(Hooks().DeleteObjectData(&withFile));
    EXPECT_EQ(Hooks().GetObjectPath(&withFile), "/p/$u.xml");
    EXPECT_EQ(saver->calls, (std::vector<std::string>{"SaveCurrentProjectFile locked", "GetObjectPath locked",
                                                      "SaveFile /p/$u.xml locked", "GetObjectPath locked",
                                                      "SaveFile /p/$u.xml locked", "DeleteObjectData locked",
                                                      "GetObjectPath"}));
    EXPECT_FALSE(config.GetFileModificationAccess().IsLocked());
}

TEST_F(SaveHooks, ObjectsWithoutFile)
{
    EXPECT_EQ(Hooks().SaveObjectData(nullptr), std::make_pair(false, false));
    EXPECT_TRUE(saver->calls.empty());

    AmoObject unsupported(AmoType::Device, 42, "NoFile");
    EXPECT_EQ(Hooks().SaveObjectData(&unsupported), std::make_pair(false, false));
    const auto records = StandIn::LogSink::Instance().Find("Saving object with 42 failed: Unable to create path to file.");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 1);

    // A new user goes to the file creator, which answers for itself: with
    // no project loaded there is no place for its file.
    AmoUser newUser(43, "NoFile");
    EXPECT_EQ(Hooks().SaveObjectData(&newUser), std::make_pair(false, false));
    EXPECT_TRUE(Logged("No active project: no files for object \"NoFile\"."));
    EXPECT_FALSE(Logged("Saving object with 43"));
}

TEST_F(SaveHooks, AssociationsAreBracketedByTheRemount)
{
    EXPECT_FALSE(Hooks().SaveObjectAssociations({}));
    EXPECT_EQ(Mounts(), (std::vector<std::string>{"1", "0"}));

    AmoUser user(1, "u");
    EXPECT_TRUE(Hooks().SaveObjectAssociations({{&user, "Location"}}));

    // A failure that throws is answered as a failure, still bracketed.
    saver->throwOnAssociations = true;
    EXPECT_FALSE(Hooks().SaveObjectAssociations({{&user, "Location"}}));
    EXPECT_TRUE(Logged("[EboConfigLib::SaveObjectAssociations] Exception occurred: "));
    EXPECT_EQ(Mounts(), (std::vector<std::string>{"1", "0", "1", "0", "1", "0"}));
    EXPECT_FALSE(config.GetFileModificationAccess().IsLocked());
}

TEST_F(SaveHooks, WaitForAHolderOnAnotherThread)
{
    auto held = std::make_unique<Lurn::FileModificationAccess::LockGuard>(config.GetFileModificationAccess());
    auto save = std::async(std::launch::async, [this] { Hooks().SaveProjectData(); });
    EXPECT_EQ(save.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    held.reset();
    EXPECT_EQ(save.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(saver->calls, std::vector<std::string>{"SaveCurrentProjectFile locked"});
}

TEST_F(SaveHooks, ObjectPathsWaitForARebuildButNeverForTheProjectLock)
{
    AmoUser withFile(1, "WithFile");
    const auto pathOnAnotherThread = [&] {
        return std::async(std::launch::async, [&] { return Hooks().GetObjectPath(&withFile); });
    };
    // The project lock held as an export stream holds it.
    {
        const Lurn::FileModificationAccess::LockGuard held(config.GetFileModificationAccess());
        auto path = pathOnAnotherThread();
        ASSERT_EQ(path.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(path.get(), "/p/$u.xml");
    }
    // A load rebuilding the maps: other threads wait, the loading thread itself does not.
    auto rebuild = std::make_unique<Lurn::ProjectMapsLock::Rebuild>(config.GetProjectMapsLock());
    EXPECT_EQ(Hooks().GetObjectPath(&withFile), "/p/$u.xml");
    auto path = pathOnAnotherThread();
    EXPECT_EQ(path.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    rebuild.reset();
    ASSERT_EQ(path.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(path.get(), "/p/$u.xml");
}

} // namespace
} // namespace LifecycleTest
