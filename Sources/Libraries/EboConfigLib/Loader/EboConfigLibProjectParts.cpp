// Project parts: one object-model part per file, its system type's
// settings as metadata, its devices, and the KNX stack switch.

#include "Loader/ObjectFile.h"

#include "AmoModel.h"

#include <initializer_list>

namespace Lurn {

using Walk::FileName;

bool EboConfigLib::ProcessProjectParts(const IXmlFileLoader& folder)
{
    const Reporter report(__func__, errorContainer);
    return Walk::GuardFilesystem(report, [&] {
        // Every part is read; only the own device decides the result.
        Walk::ForEachFile(folder, report, [&](const FileIterator& file) {
            (void)ProcessProjectPart(file);
            return true;
        });
        if (!projectWalk.ownDeviceFound) {
            report.Report(LogLevel::Warning,
                          "Can't find related device \"" + projectWalk.relatedDeviceId + "\" in the project.",
                          SyslogSeverity::Error);
            return false;
        }
        return !projectWalk.ownDeviceFailed;
    });
}

namespace {

// The settings of a system type, copied as metadata keyed by the element
// name without "conf:".
const std::initializer_list<const char*>* SystemTypeSettings(const std::string& systemType)
{
    static const std::initializer_list<const char*> alarm{Processor::tagVdsConformity, Processor::tagSecurityGuard,
                                                          Processor::tagUseKnx};
    static const std::initializer_list<const char*> tkvip{Processor::tagIsMassObjectsProject};
    static const std::initializer_list<const char*> tkv{Processor::tagUseKnx};
    static const std::initializer_list<const char*> knx{Processor::tagGroupAddressStyle};
    static const std::initializer_list<const char*> wex{
        Processor::tagIsWexActive,  Processor::tagWexAuthorizationKey, Processor::tagWexAuthorizationKeyName,
        Processor::tagWexAutoConnect, Processor::tagWexDeviceName,     Processor::tagWexShortConnectorId};
    if (systemType == "Alarm")
        return &alarm;
    if (systemType == "TKVIP")
        return &tkvip;
    if (systemType == "TKV")
        return &tkv;
    if (systemType == "KNX")
        return &knx;
    if (systemType == "WEX")
        return &wex;
    return nullptr;
}

void SetMetaDataFromTags(pugi::xml_node root, AmoObject& part, const std::initializer_list<const char*>& tags)
{
    for (const char* tag : tags)
        if (const auto element = root.child(tag))
            part.SetMetaData(std::string(tag).substr(5), element.child_value());
}

} // namespace

bool EboConfigLib::ProcessProjectPart(const FileIterator& file)
{
    const Reporter report(__func__, errorContainer);
    const auto opened = Walk::Open(*this, file, report,
                                   {.root = Processor::tagProjectPart,
                                    .noRoot = Walk::Problem("Project part is empty! File: ", file),
                                    .noEntityId = Walk::Problem("ID is empty! File: ", file),
                                    .rootNeedsChildren = true});
    if (!opened)
        return false;
    const auto root = opened->root;
    const auto found =
        Walk::Require(root, Processor::tagSystemType, {"SystemType is empty! File: ", file}, report);
    if (!found)
        return false;
    const std::string& systemType = *found;

    auto domRoot = domAccess ? domAccess->GetDomRoot() : nullptr;
    auto parts = domRoot ? domRoot->GetProjectParts_ptr() : nullptr;
    if (auto part = parts ? parts->AddProjectPart_ptr(systemType, AMO_INVALID_ID) : nullptr) {
        part->SetEnabled(Walk::AsBool(root.child(Processor::tagEnabled)));
        if (const auto* settings = SystemTypeSettings(systemType))
            SetMetaDataFromTags(root, *part, *settings);
        else
            report.Log(LogLevel::Warning, "Parameters for system type " + systemType + " not supported.");
        if (!Walk::Record(*this, file, report, opened->entityId, part->GetObjectID(), parts->GetObjectID()))
            return false;
    }

    return Walk::GuardFilesystem(report, [&] {
        auto devices = file.Directory(GetAppropriateDirectoryPath(file.Path()) / "devices");
        if (!devices)
            return true;
        if (!ProcessDevices(*devices))
            return false;
        // The own sub-device decides first; the part's own setting counts
        // only when nothing has decided yet.
        if (projectWalk.knxStackState == KnxStackNotGiven) {
            const auto useKnx = root.child(Processor::tagUseKnx);
            if (std::string(useKnx.child_value()).empty())
                return true;
            projectWalk.knxStackState = Walk::AsBool(useKnx) ? KnxStackEnabled : KnxStackDisabled;
        }
        report.Log(LogLevel::Info,
                   std::string("Setting KnxStack enabled state to ") +
                       (projectWalk.knxStackState == KnxStackEnabled ? "true" : "false"));
        SetKnxStackEnabledState(projectWalk.knxStackState == KnxStackEnabled);
        return true;
    });
}

} // namespace Lurn
