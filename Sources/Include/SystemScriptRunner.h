/*
 * Command lines run synchronously through std::system, and success is judged by a text left in a
 * status file, not by the exit code. The three-argument Run asks the derived class to build the
 * command line, then hands it to the two-argument Run, which does the writing, running and
 * reading. Failures are logged at level 3 and come back as false, while the ordinary steps are
 * logged at level 0. MountScriptRunner bundles script paths and a status file with a shell runner
 * of its own.
 */
#pragma once
// Runners of the device's shell scripts. A run writes "starting" into a
// status file, runs the command and succeeds only when the script has
// written "stopped" into the same file.

#include "AmoLog.h"
#include "HelperFile.h"

#include <cstdlib>
#include <string>

namespace Lurn {

class IScriptRunner {
public:
    virtual bool Run(const std::string& commandLine, const std::string& statusFile) const = 0;
    // Here the second string is the argument text, while in the two-argument form it is the status
    // file. A call that drops one string still compiles and picks the other overload.
    virtual bool Run(const std::string& script, const std::string& arguments, const std::string& statusFile) const = 0;
    virtual ~IScriptRunner() = default;
};

class CrtScriptFileRunner : public IScriptRunner {
public:
    bool Run(const std::string& commandLine, const std::string& statusFile) const override;
    bool Run(const std::string& script, const std::string& arguments, const std::string& statusFile) const override;
    // Fills commandLine and returns true. On false, Run gives up before it touches the status
    // file, which then still holds the text of an earlier run.
    virtual bool BuildPlatformSpecificCmdLine(const std::string& script, const std::string& arguments,
                                              std::string& commandLine) const = 0;
};

// Runs a script with "sh", its standard output appended to a log file.
class LxShScriptFileRunner : public CrtScriptFileRunner {
public:
    // Explicit, so that a plain path string is not silently converted into a runner.
    explicit LxShScriptFileRunner(std::string logFilePath = {}) : logFilePath(std::move(logFilePath)) {}
    bool BuildPlatformSpecificCmdLine(const std::string& script, const std::string& arguments,
                                      std::string& commandLine) const override;

    std::string logFilePath; // empty: no redirection
};

enum class MountType : int { AfterWrite = 0, BeforeWrite = 1 };

// Remounts the user-data partition around writes. Mount is the host's.
class MountScriptRunner {
public:
    MountScriptRunner(std::string syncScriptPath, std::string asyncScriptPath, std::string statusFilePath,
                      LxShScriptFileRunner scriptRunner)
        : syncScriptPath(std::move(syncScriptPath)), asyncScriptPath(std::move(asyncScriptPath)),
          statusFilePath(std::move(statusFilePath)), scriptRunner(std::move(scriptRunner))
    {
    }

    bool Mount(MountType type);

    std::string syncScriptPath;
    std::string asyncScriptPath;
    std::string statusFilePath;
    unsigned mountState = 0; // the host's state, zero after construction
    LxShScriptFileRunner scriptRunner;
};

namespace Detail {
// The line number is passed in because __LINE__ expanded here would name this helper instead of
// the calling step.
inline void ScriptLog(int level, const std::string& text, const char* function, int line)
{
    if (AmoLoggingStateIsActive(level))
        AmoLog(level, text, function, "SystemScriptRunner.h", line);
}
} // namespace Detail

inline bool CrtScriptFileRunner::Run(const std::string& commandLine, const std::string& statusFile) const
{
    Detail::ScriptLog(0, "Writing 'starting' to status file (" + statusFile + ").", "Run", __LINE__);
    // This must come before the command: it replaces a "stopped" left by an earlier run, which
    // would otherwise make a script that died early look successful.
    if (!Helper::File::write_file(statusFile, "starting", Helper::File::WriteFileMode::Replace)) {
        Detail::ScriptLog(3, "Failed to write to status file (" + statusFile + ").", "Run", __LINE__);
        return false;
    }
    Detail::ScriptLog(0, "Executing command ... ", "Run", __LINE__);
    // Blocks until the shell returns. The value is only logged: a script that exits with 1 after
    // writing "stopped" succeeds, and one that exits with 0 without writing it fails.
    const int r = std::system(commandLine.c_str());
    // Splits the wait status by hand: the low seven bits are zero after a normal exit, and the
    // next byte is the exit code. For example, 256 is logged as 1 and 1, and 9, a process ended by
    // signal 9, as 0 and 0.
    Detail::ScriptLog(0, "Return code (WIFEXITED): " + std::to_string((r & 0x7f) == 0 ? 1 : 0), "Run", __LINE__);
    Detail::ScriptLog(0, "Return code (WEXITSTATUS): " + std::to_string((r >> 8) & 0xff), "Run", __LINE__);
    Detail::ScriptLog(0, "Return code (uninterpreted): " + std::to_string(r), "Run", __LINE__);
    std::string content;
    if (!Helper::File::read_file(statusFile, content)) {
        Detail::ScriptLog(3, "Failed to read status file (" + statusFile + "). Command: " + commandLine, "Run",
                          __LINE__);
        return false;
    }
    // The match is exact, so any further character in content, such as a line break, counts as a
    // failure.
    if (content == "stopped") {
        Detail::ScriptLog(0, "The command \"" + commandLine + "\" has returned successfully.", "Run", __LINE__);
        return true;
    }
    Detail::ScriptLog(3,
                      "The command \"" + commandLine + "\" has not reached the end. Content of status file is '" +
                          content + "'.",
                      "Run", __LINE__);
    return false;
}

inline bool CrtScriptFileRunner::Run(const std::string& script, const std::string& arguments,
                                     const std::string& statusFile) const
{
    std::string commandLine;
    if (!BuildPlatformSpecificCmdLine(script, arguments, commandLine)) {
        Detail::ScriptLog(3, "Build platform specific command line failed (" + script + ", " + arguments + ")", "Run",
                          __LINE__);
        return false;
    }
    // The call is virtual: a derived class that overrides the two-argument form also changes what
    // this one runs.
    const IScriptRunner& runner = *this;
    return runner.Run(commandLine, statusFile);
}

inline bool LxShScriptFileRunner::BuildPlatformSpecificCmdLine(const std::string& script, const std::string& arguments,
                                                               std::string& commandLine) const
{
    // Script "/a/s.sh", arguments "-x" and log "/tmp/l" give "sh /a/s.sh -x >> /tmp/l". Previous
    // content of commandLine is overwritten.
    commandLine = "sh " + script + " " + arguments;
    if (!logFilePath.empty())
        commandLine += " >> " + logFilePath;
    return true;
}

} // namespace Lurn
