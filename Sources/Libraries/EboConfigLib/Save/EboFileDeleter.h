#pragma once
// Removes the project files of a deleted object: its own file and the folder
// of its children, and the GUIDs of every removed object file from the id maps.

#include "Save/DomWorker.h"

#include <string>

namespace Lurn::Ebo {

class EboFileDeleter : public DomWorker {
public:
    using DomWorker::DomWorker;

    // True when the object is not part of the project or its file was
    // removed; false when its file was not found or its place may not be
    // deleted (the project's folder, a device, a place outside the project).
    bool DeleteAllFilesOf(const AmoObject& object) const;
    // Removes one object from both id maps.
    void RemoveFromBiMaps(const std::string& guid) const;
};

} // namespace Lurn::Ebo
