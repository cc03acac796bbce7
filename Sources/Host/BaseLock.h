#pragma once
// One command at a time on a base directory: a command that writes holds the
// base exclusively, one that only reads shares it with other readers. Two
// host programs on one base would otherwise write a stale model over each
// other's changes, or remove each other's import spool.

#include <boost/filesystem/path.hpp>
#include <ostream>

namespace Host {

class BaseLock {
public:
    enum class Mode { Shared, Exclusive };

    // Waits for the lock, saying so on `waiting` first when another
    // command holds it. Throws when the base cannot be opened or locked.
    BaseLock(const boost::filesystem::path& base, Mode mode, std::ostream& waiting);
    ~BaseLock();
    BaseLock(const BaseLock&) = delete;
    BaseLock& operator=(const BaseLock&) = delete;

private:
    int fd = -1;
};

} // namespace Host
