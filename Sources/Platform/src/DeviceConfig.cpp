#include "DeviceConfig.h"

#include "DevicePath.h"
#include "Journal.h"

#include <boost/filesystem/operations.hpp>
#include <fstream>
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
    boost::system::error_code ec;
    boost::filesystem::create_directories(StoragePath().parent_path(), ec);
    std::ofstream out(StoragePath().string(), std::ios::trunc);
    out << json.dump(2) << '\n';
    return static_cast<bool>(out);
}

void DeviceConfig::ResetForTest()
{
    relatedProjectId.clear();
    relatedDeviceId.clear();
    eboConfig = {};
    plexaConfig = {};
}

bool DeviceConfigLoadHelper::Load()
{
    StandIn::Record("DeviceConfigLoadHelper::Load");
    return config.Load();
}

} // namespace Lurn
