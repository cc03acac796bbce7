#pragma once
// The configuration object of the plug-in: created by the host, it loads a
// configuration directory into the object model in a fixed order, activates
// imported projects with roll-back and answers the platform's save hooks.

#include "EboProjectSettings.h"
#include "FileModificationAccess.h"
#include "IEboDownload.h"
#include "IEboSave.h"
#include "IdMaps.h"

#include "Common.h"
#include "SystemScriptRunner.h"

#include "HostInterfaces.h"
#include "KnxTypes.h"

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class AmoDevice;
class AmoDOM;
class AmoObject;

namespace date {
class time_zone;
}

namespace Lurn {

class IXmlFileLoader;

class EboConfigLib : public IProjectDef, public IEboDownloadCompleted, public IProjectSaver {
public:
    // One function channel found by the project walk.
    struct ChannelInfo {
        std::string path;
        std::reference_wrapper<AmoDevice> device;
    };

    // One device of the project, by its entity id in the device map.
    struct DeviceInfo {
        std::string logicalName;
        std::string deviceType;
        std::string firmwareVersion;
    };

    // A user of the project as its files hold it.
    struct EboUser {
        std::string logicalName;
        std::string password;
        std::string pinCode;
        bool passwordNeedsChangeByUser = false;
        bool resetPassword = false;
        bool resetPinCode = false;
        bool restrictedUser = false;
        std::vector<std::string> groups;
    };

    struct EboGroup {
        std::string logicalName;
    };

    struct EboRight {
        std::string logicalName;
    };

    // KNX switch of the project.
    enum KnxStackState : std::uint8_t { KnxStackEnabled = 0, KnxStackDisabled = 1, KnxStackNotGiven = 2 };

    EboConfigLib();
    ~EboConfigLib() override;
    EboConfigLib(const EboConfigLib&) = delete;
    EboConfigLib& operator=(const EboConfigLib&) = delete;

    // IProjectDef
    bool Init(const char* configurationParameter) override;
    bool Create(IDomAccess* domAccess, const char* text) override;
    bool Refresh(IDomAccess* domAccess) override;
    bool Clear(IDomAccess* domAccess) override;

    // IEboDownloadCompleted
    bool OnDownloadCompleted(boost::filesystem::path directory, ErrorMessageContainer& messages) override;

    // IProjectSaver
    void SaveProjectData() override;
    std::pair<bool, bool> SaveObjectData(const AmoObject* object) override;
    bool DeleteObjectData(const AmoObject* object) override;
    bool SaveObjectAssociations(const std::vector<AssociationData>& associations) override;
    std::string GetObjectPath(const AmoObject* object) const override;

    // Loading a configuration directory.
    bool LoadConfigurationFromDirectory(const boost::filesystem::path& directory, ErrorMessageContainer& messages);
    void ClearMemberVariables(bool clearEverything);
    void ResetDeviceConfig();
    bool ResetUserResetFlags();
    bool CreateDomFromActiveDirectory();

    // Load messages and XML value helpers.
    void AddMessageToContainer(const std::string& text, bool warning);
    void AddLoadFromXmlError(const std::string& file);
    static std::string GetValueFromXml(pugi::xml_node element, const char* name, bool optional);
    static bool BoolStringToBoolValue(std::string_view text);

    // Registration with the platform.
    bool SetConfigOperationCallback();
    void AddVakApiCommands();

    // The project walk.
    bool ProcessProjects(const IXmlFileLoader& projects);
    bool ProcessObjectRefs(const IXmlFileLoader& objectRefs);
    // (project walk: further declarations)

    // Data points of a channel.
    // (data points: further declarations)

    // Function channels.
    bool ProcessSceneSet(const ChannelInfo& channel);
    bool ProcessTimer(const ChannelInfo& channel);
    bool ProcessSwitchTime(const ChannelInfo& channel);
    bool ProcessSwitchTimeSet(const ChannelInfo& channel);
    bool ProcessSequence(const ChannelInfo& channel);
    // Clear what a project configured on scene-set and timer channels.
    static void CleanSceneSetChannelsFromDomAccess(AmoDOM& dom);
    static void CleanTimerChannelsFromDomAccess(AmoDOM& dom);
    // (function channels: further declarations)

    // Clean-up of the object model, resets, API commands and switches.
    bool CleanUpDomObjects(bool afterFailedLoad);
    // (lifecycle: further declarations)

    // Activation of an imported or restored project.
    // (activation: further declarations)

    // State read by the tests and the host program.
    IEboDownload* GetDownload() const { return download.get(); }
    FileModificationAccess& GetFileModificationAccess() { return fileModificationAccess; }
    EboProjectSettings& GetProjectSettings() { return projectSettings; }
    AsioThread& GetWorkerThread() { return workerThread; }

    std::string configurationParameter;
    IDomAccess* domAccess = nullptr;
    IBasePlatform* platform = nullptr;
    MountScriptRunner mountScriptRunner;
    std::unique_ptr<IEboDownload> download;
    std::unique_ptr<Ebo::IEboSave> saver;
    FileModificationAccess fileModificationAccess;
    GuidIdBimap guidIdMap;
    ParentChildBimap parentChildMap;
    std::vector<ChannelInfo> sceneSetChannels;
    std::vector<ChannelInfo> timerChannels;
    std::vector<ChannelInfo> switchTimeChannels;
    std::vector<ChannelInfo> switchTimeSetChannels;
    std::vector<ChannelInfo> sequenceChannels;
    std::vector<std::uint32_t> hiddenTimerChannelIds;
    std::vector<std::shared_ptr<AmoObject>> typedElements;
    std::unordered_map<std::string, EboUser> eboUsers;
    std::unordered_map<std::string, EboGroup> eboGroups;
    std::unordered_map<std::string, EboRight> eboRights;
    mutable std::shared_mutex deviceMapMutex;
    std::map<std::string, DeviceInfo> deviceMap;
    std::vector<std::pair<std::uint32_t, std::vector<std::string>>> locationAssociations;
    std::vector<std::pair<std::uint32_t, std::vector<std::string>>> channelRefAssociations;
    std::unordered_map<std::uint32_t, KNXADR> knxAddressMap;
    std::string projectId;
    std::string devicePath;
    std::string subDevicePath;
    std::string relatedProjectId;
    std::string relatedDeviceId;
    bool projectFound = false;
    std::optional<bool> isVisuMaster;
    std::string applicationTypes;
    KnxStackState knxStackState = KnxStackNotGiven;
    struct {
        std::int32_t id = 0;
        const date::time_zone* zone = nullptr;
    } currentZone;
    EboProjectSettings projectSettings;
    ErrorMessageContainer* errorContainer = nullptr;
    // (members: further declarations, one block per area)
    AsioThread workerThread;

private:
    // A replaced transfer object that the platform may still call, because
    // registering its successor failed.
    std::unique_ptr<IEboDownload> retiredDownload;
};

} // namespace Lurn
