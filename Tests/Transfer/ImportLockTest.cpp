// The project lock across the calls of one import, on different threads,
// and an import killed at a random moment.

#include "TransferFixture.h"

#include <csignal>
#include <future>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace TransferTest {
namespace {

using Lurn::SyslogSeverity;
using State = Lurn::Configuration::OperationState;

template <class Function>
void OnOtherThread(Function function)
{
    std::thread(function).join();
}

TEST_F(TransferTest, LockIsHeldFromStartToCleanupAcrossThreads)
{
    auto& ops = S().Operations();
    auto& lock = S().lib.GetFileModificationAccess();
    const Bytes archive = ProjectArchive();
    const auto half = static_cast<std::uint32_t>(archive.size() / 2);
    const Lurn::HttpRequest request;

    bool lockedDuringCheck = true;
    S().platform.checkScript.hook = [&](Lurn::ErrorMessageContainer&) { lockedDuringCheck = lock.IsLocked(); };
    // The apply step runs on the finishing thread with the lock held: a save
    // hook there takes it again without waiting.
    bool reentered = false;
    S().platform.applyScript.hook = [&](Lurn::ErrorMessageContainer&) {
        auto guard = lock.GetLockGuard();
        reentered = lock.HoldCount() == 2;
    };

    Lurn::ErrorMessageContainer messages;
    OnOtherThread([&] { EXPECT_TRUE(ops.OperImport(messages, request, State::Start, {archive.data(), half})); });
    EXPECT_TRUE(lock.IsLocked());

    // A second client is refused, and neither its refusal nor its clean-up
    // disturbs the running import; an export waits too.
    Lurn::ErrorMessageContainer other;
    EXPECT_FALSE(ops.OperImport(other, request, State::Start, {archive.data(), half}));
    EXPECT_TRUE(HasMessage(other, "Project is currently being modified, EBO download rejected.", SyslogSeverity::Error));
    ops.OperImportCleanup();
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(std::holds_alternative<Callback::Error>(S().Export(other)));

    bool finished = false;
    OnOtherThread([&] {
        finished = ops.OperImport(messages, request, State::Finish,
                                  {archive.data() + half, static_cast<std::uint32_t>(archive.size() - half)});
    });
    EXPECT_TRUE(finished) << messages.ToString();
    EXPECT_FALSE(lockedDuringCheck);
    EXPECT_TRUE(reentered);
    EXPECT_EQ(S().Guid(), newGuid);
    EXPECT_TRUE(lock.IsLocked()); // until the clean-up
    OnOtherThread([&] { ops.OperImportCleanup(); });
    EXPECT_FALSE(lock.IsLocked());

    // The lock is usable again by anyone.
    OnOtherThread([&] { auto guard = lock.GetLockGuard(); });
    Lurn::ErrorMessageContainer next;
    EXPECT_TRUE(S().Import(ProjectArchive(oldGuid, "Old house"), next)) << next.ToString();
}

// A restore posted while the platform checks an imported project waits for
// the activation to end, not only for the lock, and a backup is refused
// meanwhile; a save hook still passes.
TEST_F(TransferTest, RestorePostedInTheCheckWindowWaitsForTheActivation)
{
    using namespace std::chrono_literals;
    const std::string restoredGuid = "3d9a6b2c-8e1f-4a7b-9c05-6e2d4f8a1b37";
    const fs::path oldProjectFile = fs::path("projects") / ("$" + projectId + ".xml");
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "rejected");
        session.reset();
        fs::remove_all(base / "1");
        for (const auto& entry : ProjectEntries(oldGuid, "Old house"))
            TestSupport::WriteFile(base / "0" / entry.name, entry.content);
        TestSupport::WriteFile(base / "activedir", "0");
        Start();
        const auto before = Tree(base / "0");
        TestSupport::TempDir staging;
        for (const auto& entry : ProjectEntries(restoredGuid, "Restored house"))
            TestSupport::WriteFile(staging / "restore" / entry.name, entry.content);
        TestSupport::TempDir backup;

        S().platform.checkScript.defaultResult = accepted;
        bool inWindow = true;
        S().platform.checkScript.hook = [&](Lurn::ErrorMessageContainer&) {
            if (!std::exchange(inWindow, false))
                return; // the restore's own check, later
            nlohmann::json answer;
            ASSERT_TRUE(S().Api("RestoreAndActivateFromDirectory", {{"directory", (staging / "restore").string()}},
                                answer))
                << answer;
            // The job has started and would now run if only the lock held it back.
            auto restoreStarted = [] {
                for (const auto& e : StandIn::Journal::Instance().Calls("DeviceStateManager::SetApplicationConfiguringState"))
                    if (e.args == "true, EboConfigLib::RestoreAndActivateProjectFrom")
                        return true;
                return false;
            };
            for (int i = 0; i < 500 && !restoreStarted(); ++i)
                std::this_thread::sleep_for(10ms);
            EXPECT_TRUE(restoreStarted());
            std::this_thread::sleep_for(100ms);
            EXPECT_EQ(Tree(base / "0"), before);
            EXPECT_TRUE(fs::exists(staging / "restore"));

            EXPECT_FALSE(S().Api("BackupToDirectory", {{"directory", backup.Path().string()}}, answer));
            EXPECT_EQ(answer["error"]["message"], "Project is currently being modified, EBO upload rejected.");
            EXPECT_TRUE(fs::is_empty(backup.Path()));
            auto hook = std::async(std::launch::async, [&] { auto guard = S().lib.GetFileModificationAccess().GetLockGuard(); });
            EXPECT_EQ(hook.wait_for(2s), std::future_status::ready);
        };

        Lurn::ErrorMessageContainer messages;
        EXPECT_EQ(S().Import(ProjectArchive(), messages), accepted) << messages.ToString();
        ASSERT_TRUE(S().WaitForWorker());
        EXPECT_FALSE(inWindow);
        EXPECT_FALSE(S().Locked());
        // The restore ran after the import, into the directory that was inactive then.
        EXPECT_FALSE(fs::exists(staging / "restore"));
        if (accepted) {
            EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "0");
            EXPECT_EQ(TestSupport::ReadFile(base / "0" / oldProjectFile), ProjectXml("Restored house"));
            EXPECT_EQ(TestSupport::ReadFile(base / "1" / "eboproject.vak"), SettingsXml(newGuid));
        } else {
            // The restored project was rejected as well: the old one stays.
            EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "0");
            EXPECT_EQ(TestSupport::ReadFile(base / "0" / oldProjectFile), ProjectXml("Old house"));
            EXPECT_FALSE(fs::exists(base / "1"));
        }
    }
}

// A host that sends no clean-up for a refused start: the running import's
// own clean-up after its Finish or Abort still ends it.
TEST_F(TransferTest, CleanupAfterFinishOrAbortEndsTheImportDespiteRefusedStarts)
{
    auto& ops = S().Operations();
    const Bytes archive = ProjectArchive();
    const auto half = static_cast<std::uint32_t>(archive.size() / 2);
    const Lurn::HttpRequest request;
    for (const State end : {State::Finish, State::Abort}) {
        SCOPED_TRACE(end == State::Finish ? "finish" : "abort");
        Lurn::ErrorMessageContainer messages;
        ASSERT_TRUE(ops.OperImport(messages, request, State::Start, {archive.data(), half}));
        Lurn::ErrorMessageContainer other;
        EXPECT_FALSE(ops.OperImport(other, request, State::Start, {archive.data(), half}));
        ops.OperImport(messages, request, end,
                       {archive.data() + half, static_cast<std::uint32_t>(archive.size() - half)});
        ops.OperImportCleanup();
        EXPECT_FALSE(S().Locked());
        EXPECT_EQ(StandIn::Journal::Instance().Calls("DeviceStateManager::SetApplicationConfiguringState").back().args,
                  "false, EboDownload::SetConfiguring");
        // The next import is accepted.
        Lurn::ErrorMessageContainer next;
        EXPECT_TRUE(S().Import(ProjectArchive(oldGuid, "Old house"), next)) << next.ToString();
    }
}

// A child process imports and is killed at a random chunk, inside the
// activation or after its answer; the next start finds a configuration
// directory that loads, and a project that was rejected or did not load is
// never the active one.
TEST_F(TransferTest, ImportKilledAtRandomLeavesALoadableProject)
{
    struct Case {
        const char* name;
        Bytes archive;
        bool accepted; // by the platform's check
        bool loads;
    };
    const std::vector<Case> cases = {
        {"accepted", ProjectArchive(), true, true},
        {"rejected by an application", ProjectArchive(), false, true},
        {"does not load", TestArchive::Build(TestArchive::Format::Zip, {{"eboproject.vak", SettingsXml(newGuid)}}),
         true, false},
    };
    std::random_device seed;
    std::mt19937 random(seed());
    const std::size_t chunkSize = 64;
    for (const auto& c : cases) {
        const std::size_t chunks = (c.archive.size() + chunkSize - 1) / chunkSize;
        for (int round = 0; round < 3; ++round) {
            // chunks + 1: killed while the platform checks the activated
            // project, or after the answer when the project does not load;
            // every case is killed there once.
            const std::size_t killAt =
                round == 0 ? chunks + 1 : std::uniform_int_distribution<std::size_t>(1, chunks + 1)(random);
            SCOPED_TRACE(std::string(c.name) + ", killed after chunk " + std::to_string(killAt) + " of " +
                         std::to_string(chunks));
            session.reset();

            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                Session importer(base.Path());
                importer.platform.checkScript.defaultResult = c.accepted;
                importer.platform.checkScript.hook = [&](Lurn::ErrorMessageContainer&) {
                    if (killAt > chunks)
                        ::kill(::getpid(), SIGKILL);
                };
                std::size_t sent = 0;
                std::istringstream in(std::string(c.archive.begin(), c.archive.end()));
                Lurn::ErrorMessageContainer messages;
                importer.platform.GetConfigurationService().Import({"tester", true}, in, Lurn::HttpRequest(), messages,
                                                                   chunkSize, [&](std::uint64_t) {
                                                                       if (++sent == killAt)
                                                                           ::kill(::getpid(), SIGKILL);
                                                                   });
                if (killAt > chunks)
                    ::kill(::getpid(), SIGKILL);
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

            Start();
            EXPECT_TRUE(S().created);
            const std::string state = TestSupport::ReadFile(base / "activedir");
            EXPECT_TRUE(state == "0" || state == "1") << state;
            EXPECT_TRUE(fs::is_directory(S().lib.GetDownload()->GetActiveDirectory() / "projects"));
            const std::string guid = S().Guid();
            if (c.accepted && c.loads)
                EXPECT_TRUE(guid == oldGuid || guid == newGuid) << guid;
            else
                EXPECT_EQ(guid, oldGuid);
            EXPECT_EQ(S().platform.configurationState, 2);

            // The next import works, whatever the killed one left behind; it
            // puts the old project back for the next round.
            Lurn::ErrorMessageContainer messages;
            EXPECT_TRUE(S().Import(ProjectArchive(oldGuid, "Old house"), messages)) << messages.ToString();
        }
    }
}

} // namespace
} // namespace TransferTest
