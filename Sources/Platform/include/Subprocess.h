#pragma once
// Child processes of the host: a pipe, the redirection of a child's standard
// streams, a started child that is waited for, and a child whose standard
// output is read as an input stream.

#include <boost/filesystem/path.hpp>
#include <boost/iostreams/device/file_descriptor.hpp>
#include <boost/iostreams/stream_buffer.hpp>
#include <istream>
#include <optional>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <vector>

namespace Lurn {

// A failed operating-system call.
class os_error : public std::system_error {
public:
    os_error(int error, const std::string& what) : std::system_error(error, std::generic_category(), what) {}
};

// The descriptors a child gets as its standard streams; -1 leaves one as it is.
struct IoRedirection {
    enum Stream { Stdin, Stdout, Stderr };
    int in = -1;
    int out = -1;
    int err = -1;
};

// A pipe (close-on-exec); the destructor closes the ends it still holds.
class Pipe {
public:
    Pipe(); // throws os_error
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int ReadFd() const { return readFd; }
    int WriteFd() const { return writeFd; }
    // The end leaves the pipe object; the caller closes it.
    int TakeReadFd();
    int TakeWriteFd();

private:
    int readFd = -1;
    int writeFd = -1;
};

// A child running program with the complete argument list (argv[0] first),
// in the working directory. The text is kept for the caller and not passed.
// A child whose program cannot be run exits with 127.
class Subprocess {
public:
    Subprocess(IoRedirection&& io, const boost::filesystem::path& workingDirectory, const std::string& program,
               std::vector<std::string> arguments, std::string text);
    // Waits for the child; errors are swallowed.
    virtual ~Subprocess();
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    // 0 or less when no child was started.
    pid_t GetPid() const { return pid; }
    // Waits for the end of the child and returns its wait status (as waitpid
    // gives it); a later call returns the same status. Throws os_error.
    int Wait();

private:
    // Starts the child with posix_spawn; false when that refused.
    bool Spawn(const std::string& program, const std::vector<char*>& argv, const std::string& directory,
               const int (&sources)[3], const int (&targets)[3]);

    pid_t pid = -1;
    std::optional<int> status;
};

namespace Impl {

template <IoRedirection::Stream stream>
class SubprocessStreamBase;

// A child whose standard output is this input stream.
template <>
class SubprocessStreamBase<IoRedirection::Stdout> : public Subprocess, public std::istream {
public:
    // Closes the read end (the child sees its pipe closed).
    void CloseStream();

protected:
    SubprocessStreamBase(Pipe& pipe, const boost::filesystem::path& workingDirectory, const std::string& program,
                         std::vector<std::string> arguments, std::string text);

private:
    boost::iostreams::stream_buffer<boost::iostreams::file_descriptor_source> buffer;
};

template <IoRedirection::Stream stream>
class SubprocessStream;

template <>
class SubprocessStream<IoRedirection::Stdout> : public SubprocessStreamBase<IoRedirection::Stdout> {
public:
    SubprocessStream(const boost::filesystem::path& workingDirectory, const std::string& program,
                     std::vector<std::string> arguments, std::string text)
        : SubprocessStream(Pipe(), workingDirectory, program, std::move(arguments), std::move(text))
    {
    }

private:
    // The pipe object ends with the delegating constructor, closing the
    // parent's copy of the write end.
    SubprocessStream(Pipe&& pipe, const boost::filesystem::path& workingDirectory, const std::string& program,
                     std::vector<std::string> arguments, std::string text)
        : SubprocessStreamBase(pipe, workingDirectory, program, std::move(arguments), std::move(text))
    {
    }
};

} // namespace Impl

} // namespace Lurn
