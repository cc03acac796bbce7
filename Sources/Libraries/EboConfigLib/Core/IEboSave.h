#pragma once
// The saver's interface: writes object-model changes back into the project
// files of the active configuration directory.

#include "HostInterfaces.h"
#include "Core/EboUser.h"
#include "Core/IdMaps.h"
#include "Core/ProjectMapsLock.h"

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AmoDOM;

namespace Lurn {

class EboProjectSettings;

namespace Ebo {

// References to the configuration object's state, so that the saver always
// sees the current values (the project root follows every activation).
struct EboDom {
    IBasePlatform& platform;
    Auth::UserManager& userManager;
    AmoDOM* dom;
    GuidIdBimap& guidIdMap;
    ParentChildBimap& parentChildMap;
    EboProjectSettings& projectSettings;
    const std::string& projectId;
    const boost::filesystem::path& projectRoot;
    const std::string& devicePath;
    const std::string& subDevicePath;
    const std::map<std::uint32_t, std::string>& subDevicePaths;
    // Where the load found the project: its folder relative to projectRoot
    // (the project file's path without ".xml", whatever its entity id) and
    // the namespace URI of the project file's "conf" prefix. Empty before a
    // load has found them.
    const std::string& projectPath;
    const std::string& projectNamespace;
    // The last load's user records: which reset requests it carried out.
    const EboUsers& users;
    // Taken exclusively around each change of the id maps (see ProjectMapsLock).
    ProjectMapsLock& mapsLock;
};

class IEboSave {
public:
    virtual ~IEboSave() = default;
    virtual const EboDom& GetEboDom() const = 0;
    // False when the file was not rewritten.
    [[nodiscard]] virtual bool SaveFile(const boost::filesystem::path& path) = 0;
    virtual void SaveCurrentProjectFile() = 0;
    [[nodiscard]] virtual bool UpdateAssociations(const std::vector<IProjectSaver::AssociationData>& associations) = 0;
    virtual boost::filesystem::path GetObjectPath(const AmoObject* object) const = 0;
    [[nodiscard]] virtual bool DeleteObjectData(const AmoObject* object) = 0;
};

} // namespace Ebo
} // namespace Lurn
