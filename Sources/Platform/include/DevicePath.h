#pragma once
// Fixed device paths ("/opt/...", "/var/...") resolved under one root
// directory, so that tests and the demo never touch the real paths.
// The root is "/" unless LURN_DEVICE_ROOT is set or the host sets it.

#include <boost/filesystem/path.hpp>
#include <string_view>

namespace Lurn {

// root / the path without its leading '/'.
boost::filesystem::path DevicePath(std::string_view absolutePath);

} // namespace Lurn

namespace StandIn {
void SetDeviceRoot(const boost::filesystem::path& root);
boost::filesystem::path DeviceRoot();
} // namespace StandIn
