// Devices of the project parts and the own device's sub-devices.

#include "Loader/ObjectFile.h"

#include "AmoModel.h"
#include "DeviceConfig.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace Lurn {

using Walk::FileName;

bool EboConfigLib::ProcessDevices(const IXmlFileLoader& folder)
{
    const Reporter report(__func__, errorContainer);
    return Walk::GuardFilesystem(report, [&] {
        bool ownDeviceHandled = false;
        Walk::ForEachFile(folder, report, [&](const FileIterator& file) {
            if (ProcessDevice(file, ownDeviceHandled))
                ownDeviceHandled = true;
            return true;
        });
        return ownDeviceHandled;
    });
}

bool EboConfigLib::ProcessDevice(const FileIterator& file, bool ownDeviceHandled)
{
    const Reporter report(__func__, errorContainer);
    const auto opened =
        Walk::Open(*this, file, report, Walk::ConfigurationOpening(Processor::tagDevice, file));
    if (!opened)
        return false;
    const auto root = opened->root;
    const std::string& entityId = opened->entityId;
    const std::string& logicalName = opened->logicalName;
    const std::string deviceType = GetValueFromXml(root, Processor::tagDeviceType, false);
    const std::string firmwareVersion = GetValueFromXml(root, Processor::tagFirmwareVersion, false);
    report.Log(LogLevel::Info, "Adding device '" + logicalName + "' with type '" + deviceType +
                                   "' and firmware version '" + firmwareVersion + "' to device map.");
    AddDevice(entityId, DeviceInfo{logicalName, deviceType, firmwareVersion});
    if (ownDeviceHandled || logicalName != projectWalk.relatedDeviceId)
        return false;

    auto& ebo = DeviceConfig::GetInstance().EboConfig();
    ebo.firmwareVersion = firmwareVersion;
    report.Log(LogLevel::Info,
               "Device: " + projectWalk.relatedDeviceId + " found. Start processing device configuration.");
    projectWalk.ownDeviceFound = true;
    ebo.entityId = entityId;
    const auto folder = GetAppropriateDirectoryPath(file.Path());
    projectWalk.devicePath = folder.lexically_relative(download->GetActiveDirectory()).string();

    // A filesystem error here fails the own device like a failed sub-device
    // walk: the device would otherwise count as found with nothing configured.
    const bool configured = Walk::GuardFilesystem(report, [&] {
        auto subDevices = file.Directory(folder / "subdevices");
        return !subDevices || ProcessSubDevices(*subDevices);
    });
    if (!configured)
        projectWalk.ownDeviceFailed = true;
    return configured;
}

bool EboConfigLib::ProcessSubDevices(const IXmlFileLoader& folder)
{
    const Reporter report(__func__, errorContainer);
    return Walk::ReadFiles(report, folder, [&](const FileIterator& file) { return ProcessSubDevice(file); });
}

bool EboConfigLib::ProcessSubDevice(const FileIterator& file)
{
    const Reporter report(__func__, errorContainer);
    const auto opened = Walk::Open(*this, file, report,
                                   {.root = Processor::tagDevice,
                                    .noRoot = Walk::Problem("", file, ": Sub-device configuration is empty!"),
                                    .noEntityId = Walk::Problem("", file, ": ID is empty!"),
                                    .noLogicalName = Walk::Problem("", file, ": LogicalName is empty!")});
    if (!opened)
        return false;
    const auto root = opened->root;
    const std::string& logicalName = opened->logicalName;
    auto devices = domAccess ? domAccess->GetRootDevices() : nullptr;
    auto subDevice = devices ? std::dynamic_pointer_cast<AmoDevice>(devices->GetObjectByName_ptr(logicalName, AmoType::Device))
                             : nullptr;
    if (!subDevice) {
        report.Error("Device stack does not contain sub device! " + logicalName +
                     " which shall be configured via EBO.");
        return false;
    }

    projectWalk.applicationTypes = GetValueFromXml(root, Processor::tagApplicationTypes, true);
    if (const auto visuMaster = root.child(Processor::tagIsVisuMaster)) {
        projectWalk.isVisuMaster = Walk::AsBool(visuMaster);
    } else if (!projectWalk.applicationTypes.empty()) {
        std::string lower = projectWalk.applicationTypes;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        projectWalk.isVisuMaster = lower.find("visu") != std::string::npos;
    }
    if (const auto useKnx = root.child(Processor::tagUseKnx))
        projectWalk.knxStackState = Walk::AsBool(useKnx) ? KnxStackEnabled : KnxStackDisabled;

    if (!Walk::Record(*this, file, report, opened->entityId, subDevice->GetObjectID()))
        return false;
    const auto folder = GetAppropriateDirectoryPath(file.Path());
    projectWalk.subDevicePath =
        folder.lexically_relative(download->GetActiveDirectory() / projectWalk.devicePath).string();
    projectWalk.subDevicePaths[subDevice->GetObjectID()] = projectWalk.subDevicePath;
    ExtractParameterSetFromXmlDocument(opened->document, subDevice->GetObjectID(), subDevice);

    return Walk::GuardFilesystem(report, [&] {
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

std::map<std::string, DeviceInfo> EboConfigLib::GetDeviceMap() const
{
    std::shared_lock lock(deviceMapMutex);
    return deviceMap;
}

} // namespace Lurn
