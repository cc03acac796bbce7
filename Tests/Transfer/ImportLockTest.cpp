// The project lock across the calls of one import, on different threads,
// and an import killed at a random moment.

#include "TransferFixture.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// A child process imports and is killed at a random chunk (or inside the
// activation); the next start finds a configuration directory that loads.
TEST_F(TransferTest, ImportKilledAtRandomLeavesALoadableProject)
{
    std::random_device seed;
    std::mt19937 random(seed());
    const Bytes archive = ProjectArchive();
    const std::size_t chunkSize = 64;
    const std::size_t chunks = (archive.size() + chunkSize - 1) / chunkSize;
    for (int round = 0; round < 3; ++round) {
        const std::size_t killAt = std::uniform_int_distribution<std::size_t>(1, chunks + 1)(random);
        SCOPED_TRACE("killed after chunk " + std::to_string(killAt) + " of " + std::to_string(chunks));
        session.reset();

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Session importer(base.Path());
            // chunks + 1: killed while the platform checks the activated project.
            importer.platform.checkScript.hook = [&](Lurn::ErrorMessageContainer&) {
                if (killAt > chunks)
                    ::kill(::getpid(), SIGKILL);
            };
            std::size_t sent = 0;
            std::istringstream in(std::string(archive.begin(), archive.end()));
            Lurn::ErrorMessageContainer messages;
            importer.platform.GetConfigurationService().Import({"tester", true}, in, Lurn::HttpRequest(), messages,
                                                               chunkSize, [&](std::uint64_t) {
                                                                   if (++sent == killAt)
                                                                       ::kill(::getpid(), SIGKILL);
                                                               });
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
        EXPECT_TRUE(guid == oldGuid || guid == newGuid) << guid;
        EXPECT_EQ(S().platform.configurationState, 2);

        // The next import works, whatever the killed one left behind; it
        // puts the old project back for the next round.
        Lurn::ErrorMessageContainer messages;
        EXPECT_TRUE(S().Import(ProjectArchive(oldGuid, "Old house"), messages)) << messages.ToString();
    }
}

} // namespace
} // namespace TransferTest
