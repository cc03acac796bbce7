#pragma once
// Channel definitions from the firmware archives delivered with a project.
//
// Init unpacks every "*.bin" archive of the project's "firmwares" folder into
// one folder per device model and firmware version below the definitions
// root; the queries read the definition files of the device chosen by
// SetDevice, once per parser, and follow each channel type's base types.

#include "IChannelDef.h"

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace Lurn {

class EboChannelDefinitionParser : public IChannelDef {
public:
    struct DataPointDefinition {
        std::optional<std::string> name;
        std::optional<std::uint8_t> operations; // bit 0 read, bit 1 write, bit 2 event
    };
    struct ChannelDefinition {
        std::string baseTypeUrn; // empty: no base type
        std::map<std::uint16_t, DataPointDefinition> dataPoints;
    };
    // Channel type URN -> definition, for one device model and firmware version.
    using DeviceDefinitions = std::unordered_map<std::string, ChannelDefinition>;

    // Failure codes of the queries.
    static constexpr int DEVICE_NOT_FOUND = -4;
    static constexpr int CHANNEL_NOT_FOUND = -2;
    static constexpr int DATA_POINT_NOT_FOUND = -3;
    static constexpr std::uint8_t OPERATIONS_DEVICE_NOT_FOUND = 252;
    static constexpr std::uint8_t OPERATIONS_CHANNEL_NOT_FOUND = 254;
    static constexpr std::uint8_t OPERATIONS_NOT_FOUND = 253;

    // Stores the firmwares folder and unpacks its archives.
    [[nodiscard]] bool Init(const char* firmwaresFolder) override;
    [[nodiscard]] bool Refresh() override;
    const void* GetChannelDefStructure(const char* typeUrn) override;
    void GetChannelDef(const char* typeUrn, std::string& definition) override;
    void GetDatapointDef(const char* typeUrn, std::string& definition) override;
    void GetValueTypeDef(const char* typeUrn, std::string& definition) override;
    int GetDataPointIndex(const char* typeUrn, const char* dataPointName) override;
    std::uint8_t GetOperations(const std::string& typeUrn, std::uint16_t index) override;

    // Selects the device type (manufacturer followed by model) and firmware
    // version that the queries answer for.
    void SetDevice(std::string deviceKey, std::string firmwareVersion);
    // The definitions of the selected device, read on first use; none when
    // they cannot be found.
    const DeviceDefinitions* GetDeviceDefinitions();
    const DeviceDefinitions* ParseDefinitions(const std::string& key, const std::string& version);

    [[nodiscard]] bool UnzipDefinitions() const;
    [[nodiscard]] bool MoveUnzippedDefinitions(const boost::filesystem::path& workingFolder) const;
    // Removes everything inside the folder and keeps the folder.
    static void RemoveDirectoryContents(const boost::filesystem::path& folder);

private:
    std::string firmwaresDirectory;
    std::string deviceKey;
    std::string firmwareVersion;
    std::unordered_map<std::string, DeviceDefinitions> definitionsCache;
};

// A parser on the "firmwares" folder beside the given project folder, or
// none when there is no such folder.
std::unique_ptr<EboChannelDefinitionParser> GetEBOChannelDefinitionParser(const boost::filesystem::path& folder);

} // namespace Lurn
