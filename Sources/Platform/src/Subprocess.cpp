#include "Subprocess.h"

#include "Journal.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Lurn {

Pipe::Pipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw os_error(errno, "pipe(2) failed");
    readFd = fds[0];
    writeFd = fds[1];
}

Pipe::~Pipe()
{
    if (readFd >= 0)
        ::close(readFd);
    if (writeFd >= 0)
        ::close(writeFd);
}

int Pipe::TakeReadFd()
{
    return std::exchange(readFd, -1);
}

int Pipe::TakeWriteFd()
{
    return std::exchange(writeFd, -1);
}

bool Subprocess::Spawn(const std::string& program, const std::vector<char*>& argv, const std::string& directory,
                       const int (&sources)[3], const int (&targets)[3])
{
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return false;
    bool prepared = true;
    for (int i = 0; i < 3; ++i)
        if (sources[i] >= 0)
            prepared = ::posix_spawn_file_actions_adddup2(&actions, sources[i], targets[i]) == 0 && prepared;
    if (!directory.empty())
        prepared = ::posix_spawn_file_actions_addchdir_np(&actions, directory.c_str()) == 0 && prepared;
    pid_t child = -1;
    const bool spawned = prepared && ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned)
        pid = child;
    return spawned;
}

Subprocess::Subprocess(IoRedirection&& io, const boost::filesystem::path& workingDirectory,
                       const std::string& program, std::vector<std::string> arguments, std::string)
{
    StandIn::Record("Subprocess::Subprocess", program + " in " + workingDirectory.string());
    // Everything the child needs is prepared before the child starts:
    // between fork and exec only async-signal-safe calls are allowed.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string directory = workingDirectory.string();
    const int targets[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    const int sources[3] = {io.in, io.out, io.err};

    // posix_spawn starts the child without copying the parent's page
    // tables, which a large process pays for on each fork.
    if (Spawn(program, argv, directory, sources, targets))
        return;
    // The spawn refused (the program or the folder cannot be used): a
    // forked child reports that as a child does, by exiting with 127.
    pid = ::fork();
    if (pid != 0)
        return; // the parent, or no child (pid -1)

    for (int i = 0; i < 3; ++i)
        if (sources[i] >= 0 && ::dup2(sources[i], targets[i]) < 0)
            ::_exit(127);
    if (!directory.empty() && ::chdir(directory.c_str()) != 0)
        ::_exit(127);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

Subprocess::~Subprocess()
{
    try {
        Wait();
    } catch (const os_error&) {
    }
}

int Subprocess::Wait()
{
    if (status)
        return *status;
    if (pid <= 0)
        throw os_error(ECHILD, "no child process");
    int result = 0;
    while (::waitpid(pid, &result, 0) < 0) {
        if (errno != EINTR)
            throw os_error(errno, "waitpid(2) failed");
    }
    status = result;
    return result;
}

namespace Impl {

SubprocessStreamBase<IoRedirection::Stdout>::SubprocessStreamBase(Pipe& pipe,
                                                                   const boost::filesystem::path& workingDirectory,
                                                                   const std::string& program,
                                                                   std::vector<std::string> arguments, std::string text)
    : Subprocess(IoRedirection{-1, pipe.WriteFd(), -1}, workingDirectory, program, std::move(arguments),
                 std::move(text)),
      std::istream(nullptr)
{
    // Large reads: an archive streams through here.
    constexpr std::streamsize readSize = 64 * 1024;
    buffer.open(boost::iostreams::file_descriptor_source(pipe.TakeReadFd(), boost::iostreams::close_handle), readSize);
    rdbuf(&buffer);
}

void SubprocessStreamBase<IoRedirection::Stdout>::CloseStream()
{
    if (buffer.is_open())
        buffer.close();
}

} // namespace Impl

} // namespace Lurn
