#pragma once
// The interfaces between the host and a configuration plug-in.

#include "ConfigurationService.h"
#include "ErrorMessageContainer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AmoDOM;
class AmoRoot;
class AmoDevices;
class AmoApplications;
class AmoObject;
class AmoRT;
class AmoChannel;
class AmoComponent;

namespace Auth {
class UserManager;
}

namespace Lurn {
class UserRights;
class KnxValueConverter;
class DeviceManager;
class VakApiCommandRegistry;
class PeerDevice;
} // namespace Lurn

// Object-model access of the host.
class IDomAccess {
public:
    virtual ~IDomAccess() = default;
    virtual std::shared_ptr<AmoDOM> GetDom() = 0;
    virtual std::shared_ptr<AmoRoot> GetDomRoot() = 0;
    virtual std::shared_ptr<AmoDevices> GetRootDevices() = 0;
    virtual std::shared_ptr<AmoApplications> GetApplications() = 0;
    virtual void SetConfigurationState(bool configured, bool loaded) = 0;
    virtual void FinishConfiguration() = 0;
    // Creates a channel of the type with the type's data points; empty on failure.
    virtual std::shared_ptr<AmoChannel> CreateChannel_ptr(const std::string& typeUrn, std::uint32_t dpCode,
                                                          std::uint32_t code2, std::uint32_t id1, std::uint32_t id2) = 0;
    // A component that the device predefines and no configuration uses yet;
    // it counts as used from then on. Empty when none is left.
    virtual std::shared_ptr<AmoComponent> GetUnusedComponent_ptr() { return nullptr; }
    // A new component of that name below the object with the parent id; empty on failure.
    virtual std::shared_ptr<AmoComponent> CreateGenericComponent_ptr(const std::string& name, std::uint32_t id,
                                                                     std::uint32_t parentId)
    {
        (void)name, (void)id, (void)parentId;
        return nullptr;
    }
    // A new component of that name below the parent component; empty on failure.
    virtual std::shared_ptr<AmoComponent> CreateGenericSubComponent_ptr(const std::string& name,
                                                                        std::shared_ptr<AmoComponent> parent,
                                                                        std::uint32_t id)
    {
        (void)name, (void)parent, (void)id;
        return nullptr;
    }
};

namespace Lurn {

// The host's platform services.
class IBasePlatform {
public:
    virtual ~IBasePlatform() = default;

    virtual Auth::UserManager& GetUserManager() = 0;
    virtual UserRights& GetUserRights() = 0;
    virtual KnxValueConverter& GetKnxValueConverter() = 0;
    virtual AmoRT* GetRt() = 0;
    virtual DeviceManager& GetDeviceManager() = 0;
    virtual bool IsEboConfigurationReady() const = 0;

    virtual bool RegisterConfigurationOperations(const std::string& path, Configuration::IOperationCallback& callback,
                                                 const std::vector<Configuration::ConfigurationOperation>& operations) = 0;
    virtual void NotifyConfigurationLoaded() = 0;
    virtual void NotifyConfigurationReady() = 0;
    virtual bool CheckNewConfiguration(ErrorMessageContainer& messages) = 0;
    virtual bool ApplyNewConfiguration(ErrorMessageContainer& messages) = 0;
    virtual void ConfirmNewConfiguration() = 0;
    virtual void SetCleanUpDone(bool done) = 0;
    virtual void PrepareCleanUp() = 0;
    virtual void NotifyCleanUpStart() = 0;
    virtual void NotifyVisuConfigurationCleared() = 0;
    virtual void BeforeProjectRead() = 0;
    // The parameters of an object's field handler.
    virtual void SetFieldHandlerParameters(AmoObject& object, const std::string& parameters) = 0;
    // Called once after the visualisation objects of a project were loaded.
    virtual void VisualizationLoaded() = 0;
    // Resets the data of the device's applications (before an import, on request).
    virtual void ResetApplicationData() = 0;
    // The HTTP configuration service (told when an import starts).
    virtual Configuration::ConfigurationService& GetConfigurationService() = 0;
    // The registry of API commands.
    virtual VakApiCommandRegistry& GetApiCommandRegistry() = 0;
    // A peer device by its logical name; empty when the platform does not know it.
    virtual std::shared_ptr<PeerDevice> GetPeerDevice(const std::string& logicalName) = 0;
    // The object with the URN; empty when none has it.
    virtual std::shared_ptr<AmoObject> GetObjectByUrn_ptr(std::string_view urn) = 0;
    // The DOM id of the object with the URN, or with the decimal id text;
    // all ones when there is none.
    virtual std::uint32_t GetObjectIdByUrn(std::string_view urnOrId) = 0;
};

// The save hooks that the platform calls on a configuration plug-in.
class IProjectSaver {
public:
    struct AssociationData {
        const AmoObject* object;
        std::string data;
    };

    virtual ~IProjectSaver() = default;
    virtual void SaveProjectData() = 0;
    virtual std::pair<bool, bool> SaveObjectData(const AmoObject* object) = 0;
    virtual bool DeleteObjectData(const AmoObject* object) = 0;
    virtual bool SaveObjectAssociations(const std::vector<AssociationData>& associations) = 0;
    virtual std::string GetObjectPath(const AmoObject* object) const = 0;
};

} // namespace Lurn

// A configuration plug-in as the host sees it.
class IProjectDef {
public:
    virtual ~IProjectDef() = default;
    virtual bool Init(const char* configurationParameter) = 0;
    virtual bool Create(IDomAccess* domAccess, const char* text) = 0;
    virtual bool Refresh(IDomAccess* domAccess) = 0;
    virtual bool Clear(IDomAccess* domAccess) = 0;
};

// The plug-in's exported entry points.
struct AmoSysConfig;
extern "C" {
using InitLoggingFunction = int (*)(const AmoSysConfig*);
using InitFunction = IProjectDef* (*)(const char*);
using ExitFunction = int (*)(IProjectDef*);
}
