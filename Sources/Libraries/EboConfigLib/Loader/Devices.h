#pragma once
// Devices of the project, as the project walk reads them.

#include <string>

namespace Lurn {

// One device of the project, by its entity id in the device map.
struct DeviceInfo {
    std::string logicalName;
    std::string deviceType;
    std::string firmwareVersion;
};

} // namespace Lurn
