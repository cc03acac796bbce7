// The reset of the project's peer devices: a file on the device lists per
// device type the API requests that bring such a device back to its
// defaults; each device of the loaded project receives its type's requests.

#include "Lifecycle/EboConfigLib.h"

#include "Log.h"

#include "DevicePath.h"
#include "PeerDevice.h"

#include <boost/filesystem/operations.hpp>
#include <boost/json.hpp>

#include <fstream>
#include <iterator>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {
const char* const deviceResetFile = "/opt/lurn/etc/ravolink/eboconfiglib_resetdevices.json";
}

std::variant<DeviceResetConfig, boost::system::error_code>
DeviceResetConfig::Load(const fs::path& path)
{
    const Reporter report(__func__);
    boost::system::error_code ec;
    if (!fs::exists(path, ec))
        return boost::system::error_code(ENOENT, boost::system::generic_category());
    std::ifstream in(path.string(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    boost::json::value root = boost::json::parse(text, ec);
    if (ec) {
        report.Log(LogLevel::Error, "failed to load config file, error: " + ec.message());
        return ec;
    }
    if (!root.is_object())
        return make_error_code(boost::json::error::incomplete);

    DeviceResetConfig config;
    for (const auto& member : root.as_object()) {
        if (!member.value().is_object())
            continue;
        DeviceResetCommands commands{std::string(member.key()), {}};
        const auto& type = member.value().as_object();
        if (const auto* apicmds = type.if_contains("apicmds"); apicmds && apicmds->is_array())
            for (const auto& request : apicmds->as_array())
                commands.requests.push_back(boost::json::serialize(request));
        config.devices.push_back(std::move(commands));
    }
    return config;
}

const DeviceResetConfig::DeviceResetCommands*
DeviceResetConfig::FindDevice(std::string_view deviceType) const
{
    for (const auto& commands : devices)
        if (commands.deviceType == deviceType)
            return &commands;
    return nullptr;
}

void EboConfigLib::ResetDevicesToDefault()
{
    const Reporter report(__func__);
    auto loaded = DeviceResetConfig::Load(DevicePath(deviceResetFile));
    if (const auto* error = std::get_if<boost::system::error_code>(&loaded)) {
        report.Log(LogLevel::Error, "failed to load deviceResetConfig, error: " + error->message());
        return;
    }
    const auto& config = std::get<DeviceResetConfig>(loaded);
    // A copy of the devices, so that the device map is not held locked while
    // the requests travel to the peers: a load waiting to rewrite it would
    // stall behind them.
    std::vector<DeviceInfo> devices;
    {
        std::shared_lock lock(deviceMapMutex);
        for (const auto& [id, device] : deviceMap)
            devices.push_back(device);
    }
    for (const auto& device : devices)
        if (const auto* commands = config.FindDevice(device.deviceType))
            ResetDeviceToDefault(*commands, device);
}

void EboConfigLib::ResetDeviceToDefault(const DeviceResetConfig::DeviceResetCommands& commands,
                                        const DeviceInfo& device)
{
    const Reporter report(__func__);
    const auto peer = platform ? platform->GetPeerDevice(device.logicalName) : nullptr;
    if (!peer) {
        report.Log(LogLevel::Error, "peer device '" + device.logicalName + "' not found");
        return;
    }
    if (!peer->IsConnected()) {
        report.Log(LogLevel::Error, "peer device '" + device.logicalName + "' not connected");
        return;
    }
    // Requests may carry credentials: the log names the request by its
    // position only.
    for (std::size_t i = 0; i < commands.requests.size(); ++i) {
        report.Log(LogLevel::Trace, [&] {
            return "sending vak-api request " + std::to_string(i + 1) + " of " +
                   std::to_string(commands.requests.size()) + " to '" + device.logicalName + "'";
        });
        const auto result = peer->Request(commands.requests[i]);
        if (!result.success)
            report.Log(LogLevel::Error, "vak-api request failed, error: " + result.text);
    }
}

} // namespace Lurn
