#include "DeviceConfig.h"

#include "DevicePath.h"
#include "Journal.h"
#include "JsonText.h"
#include "Secrets.h"
#include "TempFile.h"

#include <boost/filesystem/operations.hpp>
#include <fstream>
#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace Lurn {

namespace RavolinkConfig {

void EboConfig::SetCapabilitiesFromString(const std::string& text, char separator)
{
    capabilities.clear();
    std::string part;
    for (char c : text) {
        if (c == separator) {
            if (!part.empty())
                capabilities.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        capabilities.push_back(part);
    StandIn::Record("EboConfig::SetCapabilitiesFromString", text);
}

void EboConfig::Reset()
{
    StandIn::Record("EboConfig::Reset");
    *this = EboConfig{};
}

void PlexaConfig::Reset()
{
    StandIn::Record("PlexaConfig::Reset");
    *this = PlexaConfig{};
}

} // namespace RavolinkConfig

DeviceConfig& DeviceConfig::GetInstance()
{
    static DeviceConfig instance;
    return instance;
}

namespace {
std::mutex httpStorageMutex;
std::optional<boost::filesystem::path> httpStoragePath;
} // namespace

boost::filesystem::path DeviceConfig::HttpStoragePath()
{
    std::lock_guard lock(httpStorageMutex);
    if (!httpStoragePath)
        httpStoragePath = DevicePath(GetInstance().storageDirectory) / "httpStorage";
    return *httpStoragePath;
}

boost::filesystem::path DeviceConfig::StoragePath()
{
    return DevicePath("/opt/lurn/etc/ravolink/deviceconfig.json");
}

bool DeviceConfig::Load()
{
    std::ifstream in(StoragePath().string());
    if (!in)
        return true;
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return false;
    relatedProjectId = json.value("relatedProjectId", relatedProjectId);
    relatedDeviceId = json.value("relatedDeviceId", relatedDeviceId);
    return true;
}

bool DeviceConfig::Save() const
{
    nlohmann::json json = {
        {"relatedProjectId", relatedProjectId},
        {"relatedDeviceId", relatedDeviceId},
        {"ebo",
         {{"loaded", eboConfig.loaded},
          {"isVisuMaster", eboConfig.isVisuMaster},
          {"projectFolder", eboConfig.projectFolder},
          {"firmwareVersion", eboConfig.firmwareVersion},
          {"entityId", eboConfig.entityId},
          {"capabilities", eboConfig.capabilities}}},
        {"plexa", {{"plexa", plexaConfig.plexa}, {"recommendedUpdatesAlways", plexaConfig.recommendedUpdatesAlways}}},
    };
    // Through a temporary file and a rename, so that a crash never leaves
    // the file empty.
    boost::system::error_code ec;
    boost::filesystem::create_directories(StoragePath().parent_path(), ec);
    return ReplaceFileContent(StoragePath(), StandIn::JsonText(json, 2) + '\n', 0644);
}

namespace {
// Writes the lines into the file (creating its folder); false when the test
// made this file's writer fail or the file cannot be written.
bool WriteOpenVpnFile(const std::vector<std::string>& failing, const boost::filesystem::path& path,
                      const std::vector<std::string>& lines)
{
    if (std::find(failing.begin(), failing.end(), path.filename().string()) != failing.end())
        return false;
    boost::system::error_code ec;
    boost::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path.string(), std::ios::trunc);
    for (const auto& line : lines)
        out << line << '\n';
    return static_cast<bool>(out);
}
} // namespace

bool DeviceConfig::CreateBridgeConfigFile(const boost::filesystem::path& path)
{
    StandIn::Record("DeviceConfig::CreateBridgeConfigFile", path.string());
    return WriteOpenVpnFile(failingOpenVpnFiles, path, {"dev tap0", "bridge br0"});
}

bool DeviceConfig::CreateOpenVpnServerConfigFragment(const boost::filesystem::path& path,
                                                     const std::vector<std::string>& lines)
{
    StandIn::Record("DeviceConfig::CreateOpenVpnServerConfigFragment", path.string());
    return WriteOpenVpnFile(failingOpenVpnFiles, path, lines);
}

bool DeviceConfig::CreateOpenVpnClientConfig(const boost::filesystem::path& path, const OpenVpnClientConfig& config)
{
    StandIn::Record("DeviceConfig::CreateOpenVpnClientConfig", path.string());
    return WriteOpenVpnFile(failingOpenVpnFiles, path,
                            {"client", "remote " + config.host + " " + config.port, "ca " + config.caPath,
                             "cert " + config.certPath, "key " + config.keyPath});
}

void DeviceConfig::ResetForTest()
{
    DeviceConfig fresh;
    relatedProjectId.clear();
    relatedDeviceId.clear();
    portalUserSource = fresh.portalUserSource;
    latitude.reset();
    longitude.reset();
    timeZoneId.reset();
    ntpActive.reset();
    ntpServer.clear();
    portal.clear();
    eboConfig = {};
    plexaConfig = {};
    storageDirectory = fresh.storageDirectory;
    ipAddress = fresh.ipAddress;
    failingOpenVpnFiles.clear();
    tempDirectory = fresh.tempDirectory;
    std::lock_guard lock(httpStorageMutex);
    httpStoragePath.reset(); // a test's device root differs from the last one
}

namespace {
template <class T>
std::optional<T> Parse(const std::string& text)
{
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}
} // namespace

bool DeviceConfig::SetConfigurationValues(const std::map<std::string, std::string>& values, const std::string& source)
{
    StandIn::Record("DeviceConfig::SetConfigurationValues",
                    values.empty() ? source : source + ", " + StandIn::PrintableList(values));
    for (const auto& [key, value] : values) {
        if (key == "Latitude") {
            if (auto v = Parse<double>(value))
                latitude = v;
        } else if (key == "Longitude") {
            if (auto v = Parse<double>(value))
                longitude = v;
        } else if (key == "TimeZoneID") {
            if (auto v = Parse<std::int32_t>(value))
                timeZoneId = v;
        } else if (key == "Ntp") {
            ntpActive = value == "true" || value == "True";
        } else if (key == "NtpServerAddress") {
            ntpServer = value;
        }
    }
    return true;
}

bool DeviceConfig::UpdatePortalConfig(const std::map<std::string, std::string>& values)
{
    StandIn::Record("DeviceConfig::UpdatePortalConfig", StandIn::PrintableList(values));
    portal = values;
    return true;
}

namespace {
std::vector<std::string>& Applications()
{
    static std::vector<std::string> names{"Visu", "TypedElements"};
    return names;
}
} // namespace

bool RavolinkInfo::CheckApplication(std::string_view name)
{
    const auto& names = Applications();
    return std::find(names.begin(), names.end(), name) != names.end();
}

void RavolinkInfo::SetApplications(std::vector<std::string> names)
{
    Applications() = std::move(names);
}

bool DeviceConfigLoadHelper::Load()
{
    StandIn::Record("DeviceConfigLoadHelper::Load");
    return config.Load();
}

} // namespace Lurn
