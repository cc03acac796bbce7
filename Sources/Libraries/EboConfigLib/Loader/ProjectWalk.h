#pragma once
// The project walk: from the projects folder through the related project's
// parts and devices to the objects below them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Lurn {

// KNX switch of the project.
enum KnxStackState : std::uint8_t { KnxStackEnabled = 0, KnxStackDisabled = 1, KnxStackNotGiven = 2 };

// State of one walk, reset by ProcessProjects, and the loaded project's id
// and own device folders (read by the saver).
struct ProjectWalkState {
    std::string relatedProjectId;
    std::string relatedDeviceId;
    bool projectFound = false;
    bool ownDeviceFound = false;
    bool ownDeviceFailed = false;
    bool plexaProject = false;
    std::optional<bool> isVisuMaster;
    std::string applicationTypes;
    KnxStackState knxStackState = KnxStackNotGiven;
    std::string projectId;
    // The related project's folder, relative to the configuration directory,
    // and the namespace URI of its project file: the saver writes there.
    std::string projectPath;
    std::string projectNamespace;
    std::string devicePath;
    std::string subDevicePath;
    // The folder of every sub-device read, relative to the device's, by the
    // sub-device's object id: objects below a sub-device are filed there.
    std::map<std::uint32_t, std::string> subDevicePaths;
};

} // namespace Lurn
