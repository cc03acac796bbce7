// The host program's command line and its hold on the base directory: bad
// options are named, options stand anywhere, records name paths as the
// user gave them, and one command at a time writes a base.

#include "TransferFixture.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using TestSupport::ReadFile;

// Runs the host program in `work` with `arguments` (the output of both
// streams into output.txt); gives its exit status.
int Host(const fs::path& work, const std::string& arguments, const std::string& output = "output.txt")
{
    const std::string line = "cd '" + work.string() + "' && '" + EBO_HOST_PATH + "' " + arguments + " >" + output +
                             " 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HostCommandLine, BadOptionsAreNamedAndOptionsStandAnywhere)
{
    TestSupport::TempDir work;
    const struct Case {
        const char* arguments;
        int status;
        const char* said;
    } cases[] = {
        {"--base b --root r --log-level x show", 1, "Option --log-level takes 0, 1, 2 or 3, not \"x\"."},
        {"--base b --root r show --log-level 5", 1, "Option --log-level takes 0, 1, 2 or 3, not \"5\"."},
        {"--base b --root r --bogus show", 1, "Unknown option --bogus."},
        {"--base b --root r show extra", 1, "show takes no argument: extra."},
        {"--base b --root r show --log-level", 1, "Option --log-level needs a value."},
        {"show --base elsewhere --root r --log-level 3", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Host(work.Path(), c.arguments), c.status);
        const std::string output = ReadFile(work / "output.txt");
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
    // The options after the command were taken.
    EXPECT_TRUE(fs::is_directory(work / "elsewhere"));
    EXPECT_FALSE(fs::exists(work / "b" / "0"));
}

TEST(HostCommandLine, RecordsNamePathsRelativeToTheBaseAndTheDeviceRoot)
{
    TestSupport::TempDir work;
    TestArchive::Save(work / "project.zip", TransferTest::ProjectArchive());
    const std::string places = "--base '" + (work / "base").string() + "' --root '" + (work / "root").string() +
                               "' --related-project " + TransferTest::projectId + " --log-level 1 ";
    ASSERT_EQ(Host(work.Path(), places + "import project.zip"), 0) << ReadFile(work / "output.txt");
    ASSERT_EQ(Host(work.Path(), places + "show"), 0) << ReadFile(work / "output.txt");
    const std::string output = ReadFile(work / "output.txt");
    EXPECT_EQ(output.find(work.Path().string()), std::string::npos) << output;
    EXPECT_NE(output.find("[INFO]"), std::string::npos) << output;
}

// A lock that the test holds on the base directory, as another command would.
class HeldBase {
public:
    HeldBase(const fs::path& base, int operation) : fd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_EQ(::flock(fd, operation), 0);
    }
    ~HeldBase() { ::close(fd); }
    void Release() { ::flock(fd, LOCK_UN); }

private:
    int fd;
};

TEST(HostCommandLine, OneCommandAtATimeWritesABase)
{
    TestSupport::TempDir work;
    fs::create_directories(work / "base");
    const std::string places = "--base base --root root --related-project " + TransferTest::projectId +
                               " --log-level 3 ";
    const auto start = [&](const std::string& command, const std::string& output) {
        return std::async(std::launch::async, [=, &work] { return Host(work.Path(), places + command, output); });
    };
    const auto waits = [](std::future<int>& run) {
        return run.wait_for(std::chrono::milliseconds(500)) == std::future_status::timeout;
    };
    const std::string waiting = "Waiting for another command on ";

    {
        // A command that writes waits for one that reads, and says so.
        HeldBase reader(work / "base", LOCK_SH);
        auto show = start("show", "show.txt");
        EXPECT_FALSE(waits(show)); // readers share the base
        EXPECT_EQ(show.get(), 0);
        EXPECT_EQ(ReadFile(work / "show.txt").find(waiting), std::string::npos);
        auto save = start("clear", "save.txt");
        EXPECT_TRUE(waits(save));
        reader.Release();
        EXPECT_EQ(save.get(), 0) << ReadFile(work / "save.txt");
        EXPECT_NE(ReadFile(work / "save.txt").find(waiting), std::string::npos);
    }
    {
        // Even a command that reads waits for one that writes.
        HeldBase writer(work / "base", LOCK_EX);
        auto show = start("show", "show.txt");
        EXPECT_TRUE(waits(show));
        writer.Release();
        EXPECT_EQ(show.get(), 0);
        EXPECT_NE(ReadFile(work / "show.txt").find(waiting), std::string::npos);
    }
}

} // namespace
