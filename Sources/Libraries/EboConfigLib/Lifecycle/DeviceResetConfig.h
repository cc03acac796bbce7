#pragma once
// The peer devices' reset: per device type the API requests that bring a
// device of the type back to its defaults, as the device-reset file lists them.

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Lurn {

struct DeviceResetConfig {
    struct DeviceResetCommands {
        std::string deviceType;
        std::vector<std::string> requests;
    };
    std::vector<DeviceResetCommands> devices;
    static std::variant<DeviceResetConfig, boost::system::error_code> Load(const boost::filesystem::path& path);
    const DeviceResetCommands* FindDevice(std::string_view deviceType) const;
};

} // namespace Lurn
