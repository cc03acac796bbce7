#pragma once
// The host's platform object: object-model access and platform services in
// one object. The stand-in records every effect in the journal and lets
// tests choose the answers the plug-in branches on.

#include "AmoModel.h"
#include "DeviceManager.h"
#include "HostInterfaces.h"
#include "KnxValueConverter.h"
#include "PeerDevice.h"
#include "VakApiCommand.h"
#include "UserManager.h"

#include <deque>
#include <map>
#include <functional>
#include <optional>
#include <set>

namespace Lurn {

class BasePlatform : public IDomAccess, public IBasePlatform {
public:
    // Halts the runtime for a scope and runs it again at its end.
    class SmartRuntimeRestart;

    BasePlatform();
    ~BasePlatform() override;

    // IDomAccess
    std::shared_ptr<AmoDOM> GetDom() override;
    std::shared_ptr<AmoRoot> GetDomRoot() override;
    std::shared_ptr<AmoDevices> GetRootDevices() override;
    std::shared_ptr<AmoApplications> GetApplications() override;
    void SetConfigurationState(bool configured, bool loaded) override;
    void FinishConfiguration() override;
    std::shared_ptr<AmoChannel> CreateChannel_ptr(const std::string& typeUrn, std::uint32_t dpCode, std::uint32_t code2,
                                                  std::uint32_t id1, std::uint32_t id2) override;
    std::shared_ptr<AmoComponent> GetUnusedComponent_ptr() override;
    std::shared_ptr<AmoComponent> CreateGenericComponent_ptr(const std::string& name, std::uint32_t id,
                                                             std::uint32_t parentId) override;
    std::shared_ptr<AmoComponent> CreateGenericSubComponent_ptr(const std::string& name,
                                                                std::shared_ptr<AmoComponent> parent,
                                                                std::uint32_t id) override;

    // IBasePlatform: accessors
    Auth::UserManager& GetUserManager() override { return userManager; }
    UserRights& GetUserRights() override { return userRights; }
    KnxValueConverter& GetKnxValueConverter() override { return knxValueConverter; }
    AmoRT* GetRt() override { return rt; }
    DeviceManager& GetDeviceManager() override { return deviceManager; }
    bool IsEboConfigurationReady() const override { return configurationState == 2; }

    // IBasePlatform: operations
    bool RegisterConfigurationOperations(const std::string& path, Configuration::IOperationCallback& callback,
                                         const std::vector<Configuration::ConfigurationOperation>& operations) override;
    void NotifyConfigurationLoaded() override;
    void NotifyConfigurationReady() override;
    bool CheckNewConfiguration(ErrorMessageContainer& messages) override;
    bool ApplyNewConfiguration(ErrorMessageContainer& messages) override;
    void ConfirmNewConfiguration() override;
    void SetCleanUpDone(bool done) override;
    void PrepareCleanUp() override;
    void NotifyCleanUpStart() override;
    void NotifyVisuConfigurationCleared() override;
    void BeforeProjectRead() override;
    void SetFieldHandlerParameters(AmoObject& object, const std::string& parameters) override;
    void VisualizationLoaded() override;
    VakApiCommandRegistry& GetApiCommandRegistry() override { return apiCommands; }
    std::shared_ptr<PeerDevice> GetPeerDevice(const std::string& logicalName) override;
    void ResetApplicationData() override;
    Configuration::ConfigurationService& GetConfigurationService() override { return configurationService; }
    std::shared_ptr<AmoObject> GetObjectByUrn_ptr(std::string_view urn) override;
    std::uint32_t GetObjectIdByUrn(std::string_view urnOrId) override;

    // --- Stand-in controls and inspection ---

    // The registered configuration operations' callback, if any.
    Configuration::IOperationCallback* OperationCallback() const { return operationCallback; }
    const std::string& OperationPath() const { return operationPath; }

    // A scripted answer: the queued results first, then the default. A hook
    // may add messages or observe the call (it runs before the answer).
    struct Script {
        bool defaultResult = true;
        std::deque<bool> results;
        std::function<void(ErrorMessageContainer&)> hook;
        bool Next(ErrorMessageContainer& messages);
    };
    Script checkScript;
    Script applyScript;
    bool registerResult = true;
    bool createChannelResult = true;
    bool createComponentResult = true;
    // URNs of objects outside the device: looking one up creates its object
    // reference on demand.
    std::set<std::string, std::less<>> externalUrns;

    // The data points each channel type gets when a channel is created:
    // per type URN a list of (name, data point type code).
    std::map<std::string, std::vector<std::pair<std::string, std::uint32_t>>> channelTypes;

    // The host's channel-definition library that the device stack describes;
    // the object model's library points at it while it has a type.
    std::shared_ptr<IChannelDef> channelLibrary;

    // Make the accessors answer empty.
    bool noDom = false;
    bool noRoot = false;
    bool noDevices = false;
    bool noApplications = false;

    // 0 nothing configured, 1 configuring, 2 ready; see SetConfigurationState.
    int configurationState = 0;

    // The peer devices the platform knows, by logical name.
    std::map<std::string, std::shared_ptr<PeerDevice>> peerDevices;

    AmoRT runtime;
    AmoRT* rt = &runtime;

private:
    std::shared_ptr<AmoDOM> dom;
    // Predefined components handed out since the last clean-up.
    std::set<std::uint32_t> claimedComponents;
    Auth::UserManager userManager;
    UserRights userRights;
    KnxValueConverter knxValueConverter;
    DeviceManager deviceManager;
    VakApiCommandRegistry apiCommands;
    Configuration::IOperationCallback* operationCallback = nullptr;
    std::string operationPath;
    Configuration::ConfigurationService configurationService;
};

} // namespace Lurn
