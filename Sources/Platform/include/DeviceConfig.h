#pragma once
// The device configuration: a singleton whose values the stand-in keeps in
// a JSON file under the device root ("/opt/lurn/etc/ravolink/deviceconfig.json").

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace Lurn {

namespace RavolinkConfig {

struct EboConfig {
    bool loaded = false;
    bool isVisuMaster = false;
    std::string projectFolder;
    std::string firmwareVersion;
    std::string entityId;
    std::vector<std::string> capabilities;

    // Splits the text at the separator; empty parts are dropped.
    void SetCapabilitiesFromString(const std::string& text, char separator);
    void Reset();
};

struct PlexaConfig {
    bool plexa = false;
    bool recommendedUpdatesAlways = false;
    void Reset();
};

} // namespace RavolinkConfig

class DeviceConfig {
public:
    static DeviceConfig& GetInstance();

    std::string relatedProjectId;
    std::string relatedDeviceId;
    // The device's identity text from which the portal user name is made.
    std::string portalUserSource = "00:1A:2B:3C:4D:5E";

    // Location, time zone and NTP: keys "Latitude", "Longitude",
    // "TimeZoneID", "Ntp", "NtpServerAddress". Values that parse are kept
    // in the typed fields below.
    bool SetConfigurationValues(const std::map<std::string, std::string>& values, const std::string& source);
    // Portal: keys "enabled", "server", "password", "interval", "user".
    bool UpdatePortalConfig(const std::map<std::string, std::string>& values);

    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<std::int32_t> timeZoneId;
    std::optional<bool> ntpActive;
    std::string ntpServer;
    std::map<std::string, std::string> portal; // the password is kept, never shown

    RavolinkConfig::EboConfig& EboConfig() { return eboConfig; }
    RavolinkConfig::PlexaConfig& PlexaConfig() { return plexaConfig; }

    // The device's storage and temporary directories (device paths).
    std::string storageDirectory = "/opt/userdata";
    std::string tempDirectory = "/opt/userdata/tmp";
    // The local backup store: the storage directory under the device root
    // with "httpStorage" appended, computed on the first call and kept.
    static boost::filesystem::path HttpStoragePath();

    // OpenVPN: the device's own address and the writers of the bridge
    // configuration, the server fragments and the client configurations.
    struct OpenVpnClientConfig {
        int kind = 0; // 0 installer, 1 user
        std::string host;
        std::string port;
        std::string caPath;
        std::string certPath;
        std::string keyPath;
    };
    std::string IpAddress() const { return ipAddress; }
    bool CreateBridgeConfigFile(const boost::filesystem::path& path);
    bool CreateOpenVpnServerConfigFragment(const boost::filesystem::path& path, const std::vector<std::string>& lines);
    bool CreateOpenVpnClientConfig(const boost::filesystem::path& path, const OpenVpnClientConfig& config);
    // Stand-in controls: the address, and the file names whose writer fails.
    std::string ipAddress = "192.168.1.20";
    std::vector<std::string> failingOpenVpnFiles;

    // The file the stand-in keeps the configuration in.
    static boost::filesystem::path StoragePath();
    // Re-reads the related ids from the file (missing file: nothing changes).
    bool Load();
    // Writes every value into the file.
    bool Save() const;
    // Forgets every value (tests).
    void ResetForTest();

private:
    RavolinkConfig::EboConfig eboConfig;
    RavolinkConfig::PlexaConfig plexaConfig;
};

// Re-reads the device configuration from its storage.
class DeviceConfigLoadHelper {
public:
    explicit DeviceConfigLoadHelper(DeviceConfig& config) : config(config) {}
    bool Load();

private:
    DeviceConfig& config;
};

// What the device's software stack offers.
class RavolinkInfo {
public:
    // True when the device enables the application of that name.
    static bool CheckApplication(std::string_view name);
    // Stand-in control: the enabled applications (default "Visu", "TypedElements").
    static void SetApplications(std::vector<std::string> names);
};

} // namespace Lurn
