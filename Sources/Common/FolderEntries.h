#pragma once
// The entries of an open folder as the kernel lists them, read in blocks
// with getdents64 into a buffer that the caller owns: no directory stream,
// so none of the status and flag calls and no buffer allocation that
// fdopendir makes for every folder.
//
// Header only: the platform stand-in shares it with the plug-in.

#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <sys/types.h>

namespace Lurn {

class FolderEntries {
public:
    FolderEntries(int fd, char* buffer, std::size_t size) : fd(fd), buffer(buffer), size(size) {}

    // The next entry, "." and ".." included; none at the end, and on a
    // failure none with its errno in `error`.
    const dirent64* Next(int& error)
    {
        error = 0;
        if (offset >= filled) {
            const ssize_t n = ::getdents64(fd, buffer, size);
            if (n <= 0) {
                error = n < 0 ? errno : 0;
                return nullptr;
            }
            filled = static_cast<std::size_t>(n);
            offset = 0;
        }
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
        offset += entry->d_reclen;
        return entry;
    }

private:
    int fd;
    char* buffer;
    std::size_t size;
    std::size_t filled = 0;
    std::size_t offset = 0;
};

} // namespace Lurn
