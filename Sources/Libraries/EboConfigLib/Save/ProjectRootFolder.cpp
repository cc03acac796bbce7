/*
 * Keeps one descriptor of the project root and hands it out until the path or the rebuild count
 * differs; a failed open leaves -1, so the next call tries again.
 */
#include "Save/ProjectRootFolder.h"

#include <fcntl.h>
#include <unistd.h>

namespace Lurn::Ebo {

ProjectRootFolder::~ProjectRootFolder()
{
    Close();
}

int ProjectRootFolder::Get()
{
    // Read before the open, so a rebuild that begins meanwhile makes the next call reopen.
    const std::uint64_t current = dom.mapsLock.Generation();
    if (fd >= 0 && current == generation && path == dom.projectRoot.native())
        return fd;
    Close();
    if (dom.projectRoot.empty())
        return -1;
    fd = ::open(dom.projectRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    path = dom.projectRoot.native();
    generation = current;
    return fd;
}

void ProjectRootFolder::Close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace Lurn::Ebo
