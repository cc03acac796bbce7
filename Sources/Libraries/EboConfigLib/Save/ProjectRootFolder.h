#pragma once
// The project root kept open from save to save, so that each save reaches
// its file from the open root instead of looking the root up by its path.
// The descriptor is opened again whenever the project root's path changed
// or a rebuild of the project state (a load, an activation, a clear) began
// since it was opened, so that a replaced directory is never written
// through a stale descriptor. Used under the project lock.

#include "Core/IEboSave.h"

#include <cstdint>
#include <string>

namespace Lurn::Ebo {

class ProjectRootFolder {
public:
    explicit ProjectRootFolder(const EboDom& dom) : dom(dom) {}
    ~ProjectRootFolder();
    ProjectRootFolder(const ProjectRootFolder&) = delete;
    ProjectRootFolder& operator=(const ProjectRootFolder&) = delete;

    // The open root, or -1 when there is no root or it cannot be opened.
    int Get();

private:
    void Close();

    const EboDom& dom;
    int fd = -1;
    std::string path;          // the root it was opened for
    std::uint64_t generation{}; // the rebuild count then
};

} // namespace Lurn::Ebo
