// Devices of the project parts and the own device's sub-devices.

#include "Loader/WalkSupport.h"

#include "AmoModel.h"
#include "DeviceConfig.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace Lurn {

using Walk::FileName;

bool EboConfigLib::ProcessDevices(const IXmlFileLoader& folder)
{
    return Walk::GuardFilesystem(*this, "ProcessDevices", [&] {
        bool ownDeviceHandled = false;
        Walk::ForEachFile(folder, "ProcessDevices", [&](const FileIterator& file) {
            if (ProcessDevice(file, ownDeviceHandled))
                ownDeviceHandled = true;
            return true;
        });
        return ownDeviceHandled;
    });
}

bool EboConfigLib::ProcessDevice(const FileIterator& file, bool ownDeviceHandled)
{
    auto document = Walk::LoadFile(*this, file, "ProcessDevice");
    if (!document)
        return false;
    const auto root = document->child(Processor::tagDevice);
    if (!root) {
        LURN_REPORT(FileName(file) + " has an empty configuration!");
        return false;
    }
    const std::string entityId = root.child_value(Processor::tagEntityId);
    if (entityId.empty()) {
        LURN_REPORT(FileName(file) + ": EntityID is empty!");
        return false;
    }
    const std::string logicalName = GetValueFromXml(root, Processor::tagLogicalName, false);
    if (logicalName.empty()) {
        LURN_REPORT(FileName(file) + ": LogicalName is empty!");
        return false;
    }
    const std::string deviceType = GetValueFromXml(root, Processor::tagDeviceType, false);
    const std::string firmwareVersion = GetValueFromXml(root, Processor::tagFirmwareVersion, false);
    LURN_LOG(LogLevel::Info, "Adding device '" + logicalName + "' with type '" + deviceType +
                                 "' and firmware version '" + firmwareVersion + "' to device map.");
    AddDevice(entityId, DeviceInfo{logicalName, deviceType, firmwareVersion});
    if (ownDeviceHandled || logicalName != relatedDeviceId)
        return false;

    auto& ebo = DeviceConfig::GetInstance().EboConfig();
    ebo.firmwareVersion = firmwareVersion;
    LURN_LOG(LogLevel::Info, "Device: " + relatedDeviceId + " found. Start processing device configuration.");
    ownDeviceFound = true;
    ebo.entityId = entityId;
    const auto folder = GetAppropriateDirectoryPath(file.Path());
    devicePath = folder.lexically_relative(download->GetActiveDirectory()).string();

    return Walk::GuardFilesystem(*this, "ProcessDevice", [&] {
        auto subDevices = file.Directory(folder / "subdevices");
        if (!subDevices)
            return true;
        if (!ProcessSubDevices(*subDevices)) {
            ownDeviceFailed = true;
            return false;
        }
        return true;
    });
}

bool EboConfigLib::ProcessSubDevices(const IXmlFileLoader& folder)
{
    return Walk::ReadFiles(*this, folder, "ProcessSubDevices",
                           [&](const FileIterator& file) { return ProcessSubDevice(file); });
}

bool EboConfigLib::ProcessSubDevice(const FileIterator& file)
{
    auto document = Walk::LoadFile(*this, file, "ProcessSubDevice");
    if (!document)
        return false;
    const auto root = document->child(Processor::tagDevice);
    if (!root) {
        LURN_REPORT(FileName(file) + ": Sub-device configuration is empty!");
        return false;
    }
    const std::string entityId = root.child_value(Processor::tagEntityId);
    if (entityId.empty()) {
        LURN_REPORT(FileName(file) + ": ID is empty!");
        return false;
    }
    const std::string logicalName = GetValueFromXml(root, Processor::tagLogicalName, false);
    if (logicalName.empty()) {
        LURN_REPORT(FileName(file) + ": LogicalName is empty!");
        return false;
    }
    auto devices = domAccess ? domAccess->GetRootDevices() : nullptr;
    auto subDevice = devices ? std::dynamic_pointer_cast<AmoDevice>(devices->GetObjectByName_ptr(logicalName, AmoType::Device))
                             : nullptr;
    if (!subDevice) {
        LURN_REPORT("Device stack does not contain sub device! " + logicalName + " which shall be configured via EBO.");
        return false;
    }

    applicationTypes = GetValueFromXml(root, Processor::tagApplicationTypes, true);
    if (const auto visuMaster = root.child(Processor::tagIsVisuMaster)) {
        isVisuMaster = Walk::AsBool(visuMaster);
    } else if (!applicationTypes.empty()) {
        std::string lower = applicationTypes;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        isVisuMaster = lower.find("visu") != std::string::npos;
    }
    if (const auto useKnx = root.child(Processor::tagUseKnx))
        knxStackState = Walk::AsBool(useKnx) ? KnxStackEnabled : KnxStackDisabled;

    guidIdMap.insert({entityId, subDevice->GetObjectID()});
    const auto folder = GetAppropriateDirectoryPath(file.Path());
    subDevicePath = folder.lexically_relative(download->GetActiveDirectory() / devicePath).string();
    ExtractParameterSetFromXmlDocument(*document, subDevice->GetObjectID(), subDevice);

    return Walk::GuardFilesystem(*this, "ProcessSubDevice", [&] {
        if (auto channels = file.Directory(folder / "channels"); channels && !ProcessChannels(*channels, *subDevice))
            return false;
        if (auto components = file.Directory(folder / "components");
            components && !ProcessComponents(*components, nullptr, false, false))
            return false;
        if (auto generic = file.Directory(folder / "genericcomponents");
            generic && !ProcessComponents(*generic, subDevice.get(), true, false))
            return false;
        return true;
    });
}

void EboConfigLib::AddDevice(const std::string& entityId, DeviceInfo device)
{
    std::unique_lock lock(deviceMapMutex);
    deviceMap.emplace(entityId, std::move(device));
}

std::map<std::string, EboConfigLib::DeviceInfo> EboConfigLib::GetDeviceMap() const
{
    std::shared_lock lock(deviceMapMutex);
    return deviceMap;
}

} // namespace Lurn
