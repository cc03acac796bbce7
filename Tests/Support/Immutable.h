#pragma once
// Makes an entry immutable for as long as the guard lives: not even root may
// change or remove it, nor, for a folder, add or remove its entries. Tests
// run as root, for whom permission bits stop no write. Needs no GoogleTest.

#include <boost/filesystem/path.hpp>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace TestSupport {

class Immutable {
public:
    explicit Immutable(boost::filesystem::path path) : path(std::move(path)) { active = Set(true); }
    ~Immutable()
    {
        if (active)
            Set(false);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;

    // False where the file system or the process's rights offer no such flag.
    bool Active() const { return active; }

private:
    bool Set(bool on) const
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    const boost::filesystem::path path;
    bool active = false;
};

} // namespace TestSupport
