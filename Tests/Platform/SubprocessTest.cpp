// A child's outcome reaches Wait as its wait status, and what it writes to
// its standard output reaches the stream whole.

#include "StandInFixture.h"

#include "Subprocess.h"

#include <csignal>
#include <iterator>
#include <sys/wait.h>

namespace {

namespace fs = boost::filesystem;

// Its own exit code, 127 when its program or its working directory cannot
// be used, and the signal that killed it.
TEST(Subprocess, OutcomesAndOutput)
{
    TestSupport::TempDir dir;
    const std::string here = fs::canonical(dir.path).string();
    const struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> arguments;
        fs::path directory;
        std::string output;
        int exitCode; // -1: killed by SIGKILL
    } cases[] = {
        {"output in the working directory", "/bin/sh", {"sh", "-c", "pwd -P; exit 3"}, dir.path, here + "\n", 3},
        {"a long output", "/bin/sh", {"sh", "-c", "head -c 300000 /dev/zero | tr '\\0' x"}, dir.path,
         std::string(300000, 'x'), 0},
        {"a missing program", "/nonexistent/program", {"program"}, dir.path, "", 127},
        {"a missing working directory", "/bin/sh", {"sh", "-c", "exit 0"}, dir.path / "missing", "", 127},
        {"a killed child", "/bin/sh", {"sh", "-c", "kill -KILL $$"}, dir.path, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lurn::Impl::SubprocessStream<Lurn::IoRedirection::Stdout> child(c.directory, c.program, c.arguments, "");
        ASSERT_GT(child.GetPid(), 0);
        const std::string output((std::istreambuf_iterator<char>(child)), std::istreambuf_iterator<char>());
        EXPECT_EQ(output, c.output);
        const int status = child.Wait();
        if (c.exitCode < 0)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << status;
    }
}

} // namespace
