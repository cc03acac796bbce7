#pragma once
// Whether a path is a folder with at least one entry; any error reads as no.
// A link to a folder counts as the folder. The folder is opened and its
// first entries read: no lookups of the path's status besides.

#include "FolderEntries.h"

#include <boost/filesystem/path.hpp>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace Lurn {

[[nodiscard]] inline bool IsNonEmptyDirectory(const boost::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    alignas(dirent64) char buffer[2048];
    FolderEntries entries(fd, buffer, sizeof buffer);
    int error = 0;
    bool found = false;
    while (const dirent64* entry = entries.Next(error)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            found = true;
            break;
        }
    }
    ::close(fd);
    return found;
}

} // namespace Lurn
