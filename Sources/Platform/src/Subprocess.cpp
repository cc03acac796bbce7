#include "Subprocess.h"

#include "Journal.h"

#include <cerrno>
#include <fcntl.h>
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

Subprocess::Subprocess(IoRedirection&& io, const boost::filesystem::path& workingDirectory,
                       const std::string& program, std::vector<std::string> arguments, std::string)
{
    StandIn::Record("Subprocess::Subprocess", program + " in " + workingDirectory.string());
    // Everything the child needs is prepared before the fork: between fork
    // and exec only async-signal-safe calls are allowed.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string directory = workingDirectory.string();

    pid = ::fork();
    if (pid != 0)
        return; // the parent, or no child (pid -1)

    const int targets[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    const int sources[3] = {io.in, io.out, io.err};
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
    buffer.open(boost::iostreams::file_descriptor_source(pipe.TakeReadFd(), boost::iostreams::close_handle));
    rdbuf(&buffer);
}

void SubprocessStreamBase<IoRedirection::Stdout>::CloseStream()
{
    if (buffer.is_open())
        buffer.close();
}

} // namespace Impl

} // namespace Lurn
