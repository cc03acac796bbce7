// The KNX stack and OpenVPN switches: marker files on the user-data storage
// and the OpenVPN configuration files written from the project's settings.

#include "Lifecycle/EboConfigLib.h"

#include "Core/Report.h"
#include "NumberScan.h"
#include "Core/Processor.h"

#include "DeviceConfig.h"
#include "DevicePath.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <fstream>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {

const char* const knxStackMarker = "/opt/userdata/.knxstack-disabled";
const char* const openVpnMarker = "/opt/userdata/.openvpn-enabled";
const char* const openVpnFolder = "/opt/userdata/openvpn/";

bool CreateEmptyFile(const fs::path& path)
{
    std::ofstream out(path.string(), std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out);
}

// A port from the project goes into an OpenVPN configuration file: only a
// whole decimal number from 1 to 65535 may pass.
bool IsValidPort(const std::string& text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto port = ScanNumber<unsigned long>(text);
    return port && *port >= 1 && *port <= 65535;
}

// Likewise a host name: a DNS name or an IP literal, nothing that could
// end a line or start another directive.
bool IsValidHostName(const std::string& text)
{
    return !text.empty() && text.size() <= 253 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == ':';
    });
}

} // namespace

void EboConfigLib::SetKnxStackEnabledState(bool enabled) const
{
    const Reporter report(__func__);
    const fs::path marker = DevicePath(knxStackMarker);
    if (enabled) {
        if (fs::is_regular_file(marker)) {
            report.Log(LogLevel::Info, "Enabling KnxStack by removing file '" + marker.string() + "'.");
            fs::remove(marker);
        }
        return;
    }
    if (fs::is_regular_file(marker))
        return;
    if (CreateEmptyFile(marker))
        report.Log(LogLevel::Info, "Disabling KnxStack by creating file '" + marker.string() + "'.");
}

bool EboConfigLib::ProcessOpenVpnConfig(pugi::xml_node project)
{
    const Reporter report(__func__, errorContainer);
    auto fail = [&report](const std::string& text) {
        report.Error(text);
        return false;
    };

    const fs::path marker = DevicePath(openVpnMarker);
    if (!BoolStringToBoolValue(GetValueFromXml(project, Processor::tagUseOpenVPN, true))) {
        if (fs::exists(fs::symlink_status(marker)))
            fs::remove(marker);
        return true;
    }
    // Values from the project end up in configuration files: a value that is
    // given but not well-formed fails the project before anything is written.
    const std::string installerPort = GetValueFromXml(project, Processor::tagVpnInstallerPort, false);
    const std::string userPort = GetValueFromXml(project, Processor::tagVpnUserPort, false);
    const bool usePortal = BoolStringToBoolValue(GetValueFromXml(project, Processor::tagUseLurnPortal, true));
    const std::string hostName =
        GetValueFromXml(project, usePortal ? Processor::tagPortalHostName : Processor::tagVpnServerName, false);
    if (!installerPort.empty() && !IsValidPort(installerPort))
        return fail("VPN Port for Installer is not a port number from 1 to 65535!");
    if (!userPort.empty() && !IsValidPort(userPort))
        return fail("VPN Port for User is not a port number from 1 to 65535!");
    if (!hostName.empty() && !IsValidHostName(hostName))
        return fail("Hostname for OpenVPN configuration is not a valid host name!");

    if (!fs::exists(fs::symlink_status(marker)) && !CreateEmptyFile(marker))
        return fail("Failed to enable OpenVPN by creating " + marker.string());
    report.Log(LogLevel::Info, "OpenVPN is enabled in EBO.");

    auto& deviceConfig = DeviceConfig::GetInstance();
    const fs::path folder = DevicePath(openVpnFolder);
    const fs::path bridge = folder / "bridge.config";
    if (deviceConfig.CreateBridgeConfigFile(bridge))
        report.Log(LogLevel::Info, "Created OpenVPN bridge config file at " + bridge.string());
    else
        report.Log(LogLevel::Error, "Failed to create OpenVPN bridge config file at " + bridge.string());

    if (installerPort.empty())
        return fail("VPN Port for Installer not set!");
    deviceConfig.CreateOpenVpnServerConfigFragment(folder / "vpnserver1.fragment", {"port " + installerPort});

    if (userPort.empty())
        return fail("VPN Port for User not set!");
    const std::string address = deviceConfig.IpAddress();
    const auto lastDot = address.rfind('.');
    const std::string prefix = lastDot == std::string::npos ? address : address.substr(0, lastDot);
    deviceConfig.CreateOpenVpnServerConfigFragment(
        folder / "vpnserver2.fragment",
        {"port " + userPort, "push \"route " + prefix + ".0 255.255.255.0\"", "server 10.8.13.0 255.255.255.0"});

    if (hostName.empty())
        return fail("Hostname for OpenVPN configuration is empty!");

    const fs::path pki = folder / "pki";
    if (!fs::exists(pki)) {
        report.Log(LogLevel::Warning, "Skipped creating OpenVPN client config files as '" + folder.string() +
                                          "pki/' does not exist yet, reboot device for folder creation.");
        return true;
    }
    const struct {
        int kind;
        const char* file;
        const std::string& port;
    } clients[] = {{0, "installer.ovpn", installerPort}, {1, "user.ovpn", userPort}};
    for (const auto& client : clients) {
        DeviceConfig::OpenVpnClientConfig config{client.kind,
                                                 hostName,
                                                 client.port,
                                                 (pki / "ca.crt").string(),
                                                 (pki / "issued" / "client1.crt").string(),
                                                 (pki / "private" / "client1.key").string()};
        const fs::path target = folder / "clientConfigs" / client.file;
        if (!deviceConfig.CreateOpenVpnClientConfig(target, config)) {
            boost::system::error_code ec;
            fs::remove(target, ec);
            return fail("Failed to create OpenVPN client config file at " + target.string());
        }
        report.Log(LogLevel::Info, "Created OpenVPN client config file at " + target.string());
    }
    return true;
}

} // namespace Lurn
