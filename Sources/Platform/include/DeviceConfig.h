#pragma once
// The device configuration: a singleton whose values the stand-in keeps in
// a JSON file under the device root ("/opt/lurn/etc/ravolink/deviceconfig.json").

#include <boost/filesystem/path.hpp>
#include <map>
#include <mutex>
#include <optional>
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

    RavolinkConfig::EboConfig& EboConfig() { return eboConfig; }
    RavolinkConfig::PlexaConfig& PlexaConfig() { return plexaConfig; }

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

} // namespace Lurn
