/*
 * Takes an advisory flock on a descriptor of the base directory itself, so no lock file is made
 * and the lock lasts as long as the object.
 */
#include "BaseLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace Host {

BaseLock::BaseLock(const boost::filesystem::path& base, Mode mode, std::ostream& waiting)
{
    fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Cannot open the base directory " + base.string() + ": " + std::strerror(errno));
    const int operation = mode == Mode::Exclusive ? LOCK_EX : LOCK_SH;
    // The first try does not block: EWOULDBLOCK leads to the notice and the wait, any other error
    // goes straight to the throw.
    int result = ::flock(fd, operation | LOCK_NB);
    if (result != 0 && errno == EWOULDBLOCK) {
        waiting << "Waiting for another command on " << base.string() << " to end..." << std::endl;
        do
            result = ::flock(fd, operation);
        while (result != 0 && errno == EINTR);
    }
    if (result == 0)
        return;
    // Saved before close, which may change errno; the destructor does not run when a constructor
    // throws, so the descriptor is closed here.
    const int error = errno;
    ::close(fd);
    throw std::runtime_error("Cannot lock the base directory " + base.string() + ": " + std::strerror(error));
}

BaseLock::~BaseLock()
{
    ::close(fd); // lets go of the lock
}

} // namespace Host
