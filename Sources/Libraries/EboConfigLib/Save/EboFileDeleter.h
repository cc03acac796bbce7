#pragma once
// Removes the project files of a deleted object: its own file and the folder
// of its children, and the GUIDs of every removed object file from the id maps.

#include "Save/DomWorker.h"

#include <string>
#include <vector>

namespace Lurn::Ebo {

class RemovalPlan;

class EboFileDeleter : public DomWorker {
public:
    using DomWorker::DomWorker;

    // An object file that a deletion removes, with the GUID its name gives.
    struct ObjectFile {
        std::string guid;
        boost::filesystem::path path;
    };

    // True when the object is not part of the project or its file was
    // removed; false when its file was not found, when its place may not be
    // deleted (the project's folder, a device, a place outside the project)
    // or when not all of its files can be removed, and then none is.
    [[nodiscard]] bool DeleteAllFilesOf(const AmoObject& object) const;
    // Plans the removal of the object's folder (the one DeletableFolder
    // gives) and of its file; gives the object files that go with them.
    std::vector<ObjectFile> PlanFileRemoval(const AmoObject& object, const boost::filesystem::path& folder,
                                            RemovalPlan& plan) const;
    // The project files that the plan keeps and that name one of the
    // object files' objects by GUID or URN, each as "file names text".
    // Association files elsewhere that have one of those objects at an end
    // are its own: they join the plan (an object without a folder has its
    // associations only on the other side).
    std::vector<std::string> ReferencesTo(const std::vector<ObjectFile>& files, RemovalPlan& plan) const;
    // Drops from the id maps the objects of the files that are gone.
    void ForgetRemoved(const std::vector<ObjectFile>& files) const;
    // Removes one object from both id maps.
    void RemoveFromBiMaps(const std::string& guid) const;
};

} // namespace Lurn::Ebo
