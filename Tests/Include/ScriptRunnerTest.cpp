/*
 * Checks how shell scripts are run and how their success is judged. A run first marks the status
 * file, then executes the script, and succeeds only if the script has replaced the mark with the
 * word stopped. The tests write small scripts below the test's own root and read the outcome from
 * the return value, the log and the files left behind.
 */
#include "SystemScriptRunner.h"

#include "StandInFixture.h"

using TestSupport::ReadFile;
using TestSupport::StandInTest;
using TestSupport::WriteFile;

namespace {

class ScriptRunner : public StandInTest {
protected:
    std::string Status() const { return (root.path / "status").string(); }
    // Each call overwrites the same file, so only the latest script exists.
    std::string Script(const std::string& body)
    {
        const auto path = root.path / "script.sh";
        WriteFile(path, body);
        return path.string();
    }
};

TEST_F(ScriptRunner, StatusFileDecides)
{
    // The exit code does not decide: the first script exits with 3 and succeeds, the second exits
    // with 0 but leaves the mark 'starting'. The third fails because of the newline after stopped,
    // so the content must match exactly.
    struct Case {
        const char* body;
        bool expected;
        const char* logged;
    } cases[] = {
        {"printf stopped > \"$1\"; exit 3\n", true, "Return code (WEXITSTATUS): 3"},
        {"exit 0\n", false, "Content of status file is 'starting'."},
        {"printf 'stopped\\n' > \"$1\"\n", false, "has not reached the end"},
    };
    for (const auto& c : cases) {
        StandIn::LogSink::Instance().Clear();
        Lurn::LxShScriptFileRunner runner;
        const std::string script = Script(c.body);
        // The status path is passed twice: once as the script's argument, which it sees as $1, and
        // once as the file that the runner reads afterwards.
        EXPECT_EQ(runner.Run(script, Status(), Status()), c.expected) << c.body;
        EXPECT_TRUE(Logged(c.logged)) << c.body;
    }
}

TEST_F(ScriptRunner, UnwritableStatusFileRunsNothing)
{
    Lurn::LxShScriptFileRunner runner;
    // The script would create this file, so its absence proves that the script never started.
    const auto marker = root.path / "ran";
    const std::string script = Script("touch " + marker.string() + "\n");
    EXPECT_FALSE(runner.Run(script, "", (root.path / "no" / "such" / "dir" / "status").string()));
    EXPECT_TRUE(Logged("Failed to write to status file ("));
    EXPECT_FALSE(boost::filesystem::exists(marker));
}

TEST_F(ScriptRunner, CommandLineWithAndWithoutLogFile)
{
    std::string line;
    Lurn::LxShScriptFileRunner("").BuildPlatformSpecificCmdLine("/s.sh", "1", line);
    EXPECT_EQ(line, "sh /s.sh 1");
    Lurn::LxShScriptFileRunner("/var/log/mount-script.log").BuildPlatformSpecificCmdLine("/s.sh", "1", line);
    EXPECT_EQ(line, "sh /s.sh 1 >> /var/log/mount-script.log");
}

TEST_F(ScriptRunner, FailingHookRunsNothing)
{
    // The hook refuses to build a command line. The run must stop before the status file is
    // written, which is why that file must not exist afterwards.
    struct Refusing : Lurn::CrtScriptFileRunner {
        bool BuildPlatformSpecificCmdLine(const std::string&, const std::string&, std::string&) const override
        {
            return false;
        }
    } runner;
    EXPECT_FALSE(runner.Run("s.sh", "a", Status()));
    EXPECT_TRUE(Logged("Build platform specific command line failed (s.sh, a)"));
    EXPECT_FALSE(boost::filesystem::exists(Status()));
}

TEST_F(ScriptRunner, MountRunsTheDeviceScriptsWhenSwitchedOn)
{
    const auto sync = Lurn::DevicePath("/opt/lurn/bin/mount-userdata-sync.sh");
    // The shell takes paths literally, so the script text needs the path below the test's root,
    // while the runner is given plain device paths.
    WriteFile(sync, "printf stopped > " + Lurn::DevicePath("/opt/userdata/.mount-userdata-status").string() + "\n");
    Lurn::MountScriptRunner runner("/opt/lurn/bin/mount-userdata-sync.sh", "/opt/lurn/bin/mount-userdata-async.sh",
                                   "/opt/userdata/.mount-userdata-status",
                                   Lurn::LxShScriptFileRunner("/var/log/mount-script.log"));
    StandIn::MountControl::Instance().runMountScripts = true;
    EXPECT_TRUE(runner.Mount(Lurn::MountType::BeforeWrite));
    EXPECT_FALSE(runner.Mount(Lurn::MountType::AfterWrite)); // no async script here
    // The failed mount is recorded in the journal as well.
    EXPECT_EQ(Calls("MountScriptRunner::Mount"), 2u);
    EXPECT_TRUE(boost::filesystem::exists(Lurn::DevicePath("/var/log/mount-script.log")));
}

} // namespace
