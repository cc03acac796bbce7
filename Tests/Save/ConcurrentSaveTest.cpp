// Saves, creations, deletions and object paths on threads of their own
// beside reloads of the sample: every reload loads, every save writes,
// every path is whole, and the project ends with the files it began with.
// Run under ThreadSanitizer (scripts/tsan.sh) it shows any access to the id
// maps or the object model that the locks leave unguarded. A reload waits
// for a save in progress on another thread.

#include "Lifecycle/EboConfigLib.h"

#include "DirectorySnapshot.h"
#include "SampleProject.h"
#include "StandInFixture.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"

#include <atomic>
#include <boost/filesystem/operations.hpp>
#include <chrono>
#include <future>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace {

namespace fs = boost::filesystem;

class ConcurrentSaves : public TestSupport::StandInTest {
protected:
    ConcurrentSaves() : sample(dir.path / "base")
    {
        TestSupport::InstallSample(sample.base);
        fs::copy(fs::path(EBO_SOURCE_DIR) / "Samples" / "SmallHouse.root" / "opt", root.path / "opt",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        EXPECT_TRUE(sample.Load());
        // Every load logs plenty; only warnings and worse are kept.
        StandIn::LogSink::Instance().SetMinLevel(2);
    }

    std::shared_ptr<AmoObject> ByGuid(const std::string& guid)
    {
        const auto found = sample.config.GetGuidIdMap().FindId(guid);
        return found ? sample.platform.GetDom()->GetObjectMap().GetObject_ptr(*found) : nullptr;
    }

    std::size_t ProjectFiles() const
    {
        return TestSupport::TakeSnapshot(sample.base / "0").contents.size();
    }

    Lurn::IProjectSaver& Hooks() { return sample.config; }

    TestSupport::TempDir dir;
    TestSupport::SampleDevice sample;
};

TEST_F(ConcurrentSaves, BesideReloads)
{
    // "Power Meter" and its KNX data point "Power", which no other file names
    // (a deletion of one that a file names is refused).
    const auto channel = ByGuid("a71da6d1-beb2-51c9-87aa-c558c9b8eefd");
    const auto dataPoint = std::dynamic_pointer_cast<AmoKnxDP>(ByGuid("a3e285e8-edb1-568f-88a6-7311d78fc732"));
    const auto kitchen = sample.platform.GetObjectByUrn_ptr("urn:vak:chn:SmartServer.SmartServer:Light Kitchen");
    ASSERT_TRUE(channel && dataPoint && kitchen);
    const std::string channelPath = Hooks().GetObjectPath(channel.get());
    const std::string kitchenPath = Hooks().GetObjectPath(kitchen.get());
    ASSERT_FALSE(channelPath.empty());
    ASSERT_FALSE(kitchenPath.empty());
    const std::string dataPointFolder = fs::path(channelPath).replace_extension().string() + "/knxdatapoints/$";
    // One replacement and a reload first, so that each later replacement
    // writes what the reload read. The sample's file names no data point
    // type, and the device's file must load without one too.
    ASSERT_TRUE(Hooks().DeleteObjectData(dataPoint.get()));
    ASSERT_TRUE(Hooks().SaveObjectData(dataPoint.get()).first);
    ASSERT_TRUE(sample.config.Refresh(&sample.platform));
    ASSERT_EQ(Hooks().GetObjectPath(dataPoint.get()).rfind(dataPointFolder, 0), 0u);
    const std::size_t files = ProjectFiles();

    std::atomic<bool> stop{false};
    std::latch started(4);
    std::atomic<int> reloads{0}, replacements{0}, saves{0}, paths{0};
    const auto untilStopped = [&](std::atomic<int>& count, const std::function<void()>& step) {
        started.arrive_and_wait();
        while (!stop.load()) {
            step();
            ++count;
            // The project lock is not fair: a thread that takes it again at
            // once would starve the reloads.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    std::vector<std::thread> threads;
    // The platform replaces the data point's file: it deletes and creates it
    // under one hold of the project lock, as the stand-in's model has no
    // lock of its own that would keep a reload from resetting the data
    // point in between.
    threads.emplace_back(untilStopped, std::ref(replacements), [&] {
        const auto hold = sample.config.GetFileModificationAccess().GetLockGuard();
        EXPECT_TRUE(Hooks().DeleteObjectData(dataPoint.get()));
        EXPECT_TRUE(Hooks().SaveObjectData(dataPoint.get()).first);
    });
    threads.emplace_back(untilStopped, std::ref(saves), [&] {
        EXPECT_EQ(Hooks().SaveObjectData(kitchen.get()), std::make_pair(true, true));
        Hooks().SaveProjectData();
    });
    threads.emplace_back(untilStopped, std::ref(paths), [&] {
        EXPECT_EQ(Hooks().GetObjectPath(channel.get()), channelPath);
        EXPECT_EQ(Hooks().GetObjectPath(kitchen.get()), kitchenPath);
        // Between the deletion and the creation the data point has no file.
        const std::string path = Hooks().GetObjectPath(dataPoint.get());
        EXPECT_TRUE(path.empty() || path.rfind(dataPointFolder, 0) == 0) << path;
    });
    started.arrive_and_wait();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end || reloads.load() < 3) {
        EXPECT_TRUE(sample.config.Refresh(&sample.platform));
        ++reloads;
    }
    stop = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_GT(replacements.load(), 0);
    EXPECT_GT(saves.load(), 0);
    EXPECT_GT(paths.load(), 0);
    // The last file of the data point is bound again; nothing was lost or left behind.
    EXPECT_TRUE(sample.config.Refresh(&sample.platform));
    const std::string path = Hooks().GetObjectPath(dataPoint.get());
    EXPECT_EQ(path.rfind(dataPointFolder, 0), 0u) << path;
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
    EXPECT_EQ(Hooks().GetObjectPath(channel.get()), channelPath);
    EXPECT_EQ(ProjectFiles(), files);
    EXPECT_FALSE(sample.config.GetFileModificationAccess().IsLocked());
}

TEST_F(ConcurrentSaves, AReloadWaitsForASaveInProgress)
{
    auto held = std::make_unique<Lurn::FileModificationAccess::LockGuard>(sample.config.GetFileModificationAccess());
    auto reload = std::async(std::launch::async, [this] { return sample.config.Refresh(&sample.platform); });
    EXPECT_EQ(reload.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    held.reset();
    ASSERT_EQ(reload.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(reload.get());
}

} // namespace
