#pragma once
// The configuration object of the plug-in: created by the host, it loads a
// configuration directory into the object model in a fixed order, activates
// imported projects with roll-back and answers the platform's save hooks.

#include "Core/EboProjectSettings.h"
#include "Core/FileModificationAccess.h"
#include "Core/ProjectMapsLock.h"
#include "Core/IEboDownload.h"
#include "Core/IEboSave.h"
#include "Core/IdMaps.h"
#include "Core/XmlValues.h"
#include "Lifecycle/DeviceResetConfig.h"
#include "FunctionChannels/FunctionChannelLists.h"
#include "Loader/AssociationFiles.h"
#include "Loader/Components.h"
#include "Loader/Devices.h"
#include "Loader/ParameterSets.h"
#include "Loader/ProjectWalk.h"
#include "Loader/TypedElements.h"
#include "Loader/Users.h"
#include "XmlFileLoader.h"

#include "Common.h"
#include "SystemScriptRunner.h"

#include "HostInterfaces.h"
#include "KnxTypes.h"
#include "VakApiCommand.h"

#include <array>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>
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
#include <variant>
#include <vector>

class AmoCalendarDP;
class AmoChannel;
class AmoDevice;
class AmoDOM;
class AmoMapDP;
class AmoObject;
class AmoSingleCondition;

namespace AMO::Timer {
struct Settings;
}
class AmoTypedElement;
class AmoChannelView;
class AmoComponent;
class AmoChannelRef;
class AmoObjectRefs;
class HasParameterSet;
class AmoChannelViews;
class AmoChannelMappings;
class AmoChannelConnectors;
class IAmoChannelViewBase;
class IChannelDef;

namespace date {
class time_zone;
}

namespace Lurn {

class Reporter;

class EboConfigLib : public IProjectDef, public IEboDownloadCompleted, public IProjectSaver {
public:
    using ChannelInfo = Lurn::ChannelInfo;

    using DeviceInfo = Lurn::DeviceInfo;
    using EboUser = Lurn::EboUser;
    using EboGroup = Lurn::EboGroup;
    using EboRight = Lurn::EboRight;
    using KnxStackState = Lurn::KnxStackState;
    using enum Lurn::KnxStackState;

    EboConfigLib();
    ~EboConfigLib() override;
    EboConfigLib(const EboConfigLib&) = delete;
    EboConfigLib& operator=(const EboConfigLib&) = delete;

    // IProjectDef
    bool Init(const char* configurationParameter) override;
    [[nodiscard]] bool Create(IDomAccess* domAccess, const char* text) override;
    [[nodiscard]] bool Refresh(IDomAccess* domAccess) override;
    [[nodiscard]] bool Clear(IDomAccess* domAccess) override;

    // IEboDownloadCompleted
    [[nodiscard]] bool OnDownloadCompleted(boost::filesystem::path directory, ErrorMessageContainer& messages) override;

    // IProjectSaver
    void SaveProjectData() override;
    std::pair<bool, bool> SaveObjectData(const AmoObject* object) override;
    [[nodiscard]] bool DeleteObjectData(const AmoObject* object) override;
    [[nodiscard]] bool SaveObjectAssociations(const std::vector<AssociationData>& associations) override;
    std::string GetObjectPath(const AmoObject* object) const override;

    // Loading a configuration directory.
    [[nodiscard]] bool LoadConfigurationFromDirectory(const boost::filesystem::path& directory,
                                                      ErrorMessageContainer& messages);
    void ClearMemberVariables(bool clearEverything);
    void ResetDeviceConfig();
    [[nodiscard]] bool ResetUserResetFlags();
    [[nodiscard]] bool CreateDomFromActiveDirectory();

    // Load messages and XML value helpers (the helpers are Core's).
    void AddMessageToContainer(const std::string& text, bool warning);
    void AddLoadFromXmlError(const std::string& file);
    static constexpr auto& GetValueFromXml = Lurn::GetValueFromXml;
    static constexpr auto& BoolStringToBoolValue = Lurn::BoolStringToBoolValue;

    // Registration with the platform.
    [[nodiscard]] bool SetConfigOperationCallback(IEboDownload& transfer);
    void AddVakApiCommands();

    // The project walk.
    using FileIterator = IXmlFileLoader::IIterator;

    using AssociationEntry = Lurn::AssociationEntry;

    [[nodiscard]] bool ProcessProjects(const IXmlFileLoader& projects);
    [[nodiscard]] bool ProcessProject(const FileIterator& file);
    [[nodiscard]] bool ProcessProjectParts(const IXmlFileLoader& folder);
    [[nodiscard]] bool ProcessProjectPart(const FileIterator& file);
    [[nodiscard]] bool ProcessDevices(const IXmlFileLoader& folder);
    [[nodiscard]] bool ProcessDevice(const FileIterator& file, bool ownDeviceHandled);
    [[nodiscard]] bool ProcessSubDevices(const IXmlFileLoader& folder);
    [[nodiscard]] bool ProcessSubDevice(const FileIterator& file);
    [[nodiscard]] bool ProcessChannels(const IXmlFileLoader& folder, AmoDevice& subDevice);
    [[nodiscard]] bool ProcessChannel(const FileIterator& file, AmoDevice& subDevice);
    // The data point folders of a channel of a device, in their order.
    [[nodiscard]] bool ProcessChannelDataPoints(const FileIterator& file, const boost::filesystem::path& folder,
                                                AmoChannel& channel);
    static constexpr auto& GetAppropriateDirectoryPath = Lurn::GetAppropriateDirectoryPath;
    [[nodiscard]] bool ProcessAssociation(const FileIterator& file, std::array<AssociationEntry, 2>& ends);
    [[nodiscard]] bool ProcessObjectRefs(const IXmlFileLoader& objectRefs);
    // Steps of the walk that other parts provide.
    // The parameters of an object file into the object's parameter set; the
    // channel view is the view itself when a channel-view file is read.
    void ExtractParameterSetFromXmlDocument(const pugi::xml_document& document, unsigned objectId,
                                            const std::shared_ptr<HasParameterSet>& parameters,
                                            AmoChannelView* channelView = nullptr);
    [[nodiscard]] bool ProcessComponents(const IXmlFileLoader& folder, AmoObject* parent, bool generic, bool sub);
    [[nodiscard]] bool ProcessUsers(const IXmlFileLoader& folder);
    [[nodiscard]] bool ProcessUserGroups(const IXmlFileLoader& folder);
    [[nodiscard]] bool ProcessRights(const IXmlFileLoader& folder);
    [[nodiscard]] bool ProcessEboUsers();
    [[nodiscard]] bool ProcessApplications(const IXmlFileLoader& folder);
    [[nodiscard]] bool ProcessChannelViews(const IXmlFileLoader& folder);
    [[nodiscard]] bool ProcessChannelMappings(const IXmlFileLoader& folder);
    [[nodiscard]] bool ProcessChannelConnectors(const IXmlFileLoader& folder);
    [[nodiscard]] bool ProcessTypedElements(const IXmlFileLoader& folder, AmoTypedElement& parent);
    bool SortChannelViewsByLocation();
    bool SortTradeChannelViews();
    bool AddDefaultChannelViewsToProfiles();
    [[nodiscard]] bool BindLocationAssociations();
    [[nodiscard]] bool BindChannelRefAssociations();
    // (project walk: further declarations)
    // Parameter sets: the element form, one parameter's reference, and a
    // shared handle on an object's parameter set.
    void ExtractParameterSetFromChilds(const pugi::xml_node& element, bool setRequired, unsigned objectId,
                                       const std::shared_ptr<HasParameterSet>& parameters, AmoChannelView* channelView);
    [[nodiscard]] bool ExtractParameterSetParameterReference(const pugi::xml_node& element, const std::string& set,
                                                             const std::string& key, unsigned objectId);
    // "autoChannel" references of a channel view, queued until the view's channel is known.
    using ParameterSetReferenceCreator = Lurn::ParameterSetReferenceCreator;
    using ParameterSetReferenceCreatorHelper = Lurn::ParameterSetReferenceCreatorHelper;
    // Components of a sub-device, their channels and channel references.
    [[nodiscard]] bool ProcessComponent(const FileIterator& file, AmoObject* parent, bool generic, bool subComponent);
    [[nodiscard]] bool ProcessComponentChannels(const IXmlFileLoader& folder, AmoComponent* component, bool references,
                                                bool generic);
    [[nodiscard]] bool ProcessComponentChannel(const FileIterator& file, AmoComponent* component, bool generic);
    [[nodiscard]] bool ProcessComponentChannelRef(const FileIterator& file, AmoComponent* component, bool generic);
    void ProcessComponentChannelRefAssociations(const IXmlFileLoader& folder, const AmoChannelRef& reference,
                                                const std::string& entityId);
    // Object references and applications.
    [[nodiscard]] bool ProcessObjectRef(const FileIterator& file, const AmoObjectRefs& refs);
    [[nodiscard]] bool ProcessApplication(AmoApplications& applications, const FileIterator& file);
    // Users, user groups and rights of the project.
    [[nodiscard]] bool ProcessUser(const FileIterator& file);
    [[nodiscard]] bool AddGroupsToUser(const IXmlFileLoader& folder);
    [[nodiscard]] bool ProcessUserGroup(const FileIterator& file);
    [[nodiscard]] bool ProcessRight(const FileIterator& file);
    [[nodiscard]] bool AddRightsToUser(const IXmlFileLoader& folder);
    [[nodiscard]] bool AddRightsToGroup(const IXmlFileLoader& folder);
    // Channel views and their data point views.
    [[nodiscard]] bool ProcessChannelView(const FileIterator& file, IChannelDef* library, AmoChannelViews& views);
    [[nodiscard]] bool ProcessDataPointViews(const IXmlFileLoader& folder, IChannelDef* library,
                                             IAmoChannelViewBase& owner, const std::string& channelUrn);
    [[nodiscard]] bool ProcessDataPointView(const FileIterator& file, IChannelDef* library, IAmoChannelViewBase& owner,
                                            const std::string& channelUrn);
    // A subfolder of an object's own folder by its name; none when it is not there.
    using Subfolder = std::function<std::unique_ptr<IXmlFileLoader>(const char* name)>;
    // With the project's own channel definitions: selects the device of the
    // view's or mapping's "devices" association in the parser.
    [[nodiscard]] bool SelectDefinitionDevice(const FileIterator& file, const Subfolder& subfolder,
                                              IChannelDef* library, const std::string& logicalName,
                                              const Reporter& report);
    [[nodiscard]] bool ProcessChannelMapping(const FileIterator& file, IChannelDef* library,
                                             AmoChannelMappings& mappings);
    [[nodiscard]] bool ProcessChannelConnector(const FileIterator& file, AmoChannelConnectors& connectors);
    // Typed elements: locations, trades, profiles and the like.
    [[nodiscard]] bool ProcessTypedElement(const FileIterator& file, AmoTypedElement& parent);
    [[nodiscard]] bool ProcessTypedElementChannelViews(const IXmlFileLoader& folder, AmoTypedElement& typedElement);
    // The logical name of the channel view file that a typed element's link
    // names: the one the channel-view reader recorded, otherwise read from
    // the file (nothing when it is no regular file or does not parse).
    std::optional<std::string> LinkedChannelViewName(const boost::filesystem::path& viewFile,
                                                     const FileIterator& link, const Reporter& report);
    void ProcessLocationAssociations(const IXmlFileLoader& locationFolder, AmoTypedElement& location,
                                     const std::string& locationEntityId);

    // Data points of a channel.
    // (data points: further declarations)
    // Configures the channel's device data points from the files of its
    // folder "devicedatapoints", matched by logical name; KNX integration
    // goes into knxAddressMap.
    [[nodiscard]] bool ProcessDeviceDataPoints(const IXmlFileLoader& folder, AmoChannel* channel);

    // Function channels.
    [[nodiscard]] bool ProcessSceneSet(const ChannelInfo& channel);
    [[nodiscard]] bool ProcessTimer(const ChannelInfo& channel);
    [[nodiscard]] bool ProcessSwitchTime(const ChannelInfo& channel);
    [[nodiscard]] bool ProcessSwitchTimeSet(const ChannelInfo& channel);
    [[nodiscard]] bool ProcessSequence(const ChannelInfo& channel);
    // (function channels: further declarations)
    // A channel of the device by its logical name (reported when missing).
    std::shared_ptr<AmoChannel> GetChannelByLogicalName_ptr(AmoDevice& device, const std::string& logicalName);
    AmoChannel* GetChannelByLogicalName(AmoDevice& device, const std::string& logicalName);
    // Timers from the channel file into the timer data point.
    [[nodiscard]] bool ConfigureTimerDp(AmoChannel& channel, AmoCalendarDP& timerDataPoint,
                                        const pugi::xml_node& configuration);
    std::shared_ptr<AmoCalendarDP> ConfigureCalendarDataPoint(AmoChannel& channel, const pugi::xml_node& channelNode,
                                                              const Reporter& report, const char* noDataPointsText,
                                                              const char* linkFailedText);
    [[nodiscard]] bool ConfigureTimerDpSwitchTime(AmoChannel& channel, AMO::Timer::Settings& settings,
                                                  const pugi::xml_node& timer);
    [[nodiscard]] bool ConfigureTimerDpTimerPart(AmoChannel& channel, AMO::Timer::Settings& settings,
                                                 const pugi::xml_node& timer);
    [[nodiscard]] bool ConfigureTimerDpRecurrencePart(AmoChannel& channel, AMO::Timer::Settings& settings,
                                                      const pugi::xml_node& recurrence);
    [[nodiscard]] bool ConfigureTimerDpValidityPart(AmoChannel& channel, AMO::Timer::Settings& settings,
                                                    const pugi::xml_node& validity);
    const date::time_zone* GetCurrentZonePtr();
    // Link data points wiring a function channel's inputs and outputs.
    [[nodiscard]] bool ConfigureTimerChannelLinkDP(AmoChannel& channel, const AmoCalendarDP& timerDp,
                                                   const pugi::xml_node& channelNode);
    [[nodiscard]] bool ConfigureSceneChannelLinkDP(const std::shared_ptr<AmoChannel>& channel,
                                                   const std::shared_ptr<AmoMapDP>& controller,
                                                   const pugi::xml_node& channelNode);
    [[nodiscard]] bool SetInputDataPoints(AmoMapDP& link, const pugi::xml_node& inputs);
    [[nodiscard]] bool SetOutputDataPoints(AmoMapDP& link, const pugi::xml_node& outputs);
    // Scene sets, in the current and in the older layout.
    [[nodiscard]] bool ConfigureScenes2(AmoMapDP& controller, const pugi::xml_node& sceneSet);
    [[nodiscard]] bool AddSceneDatapoints2(AmoMapDP& controller, const pugi::xml_node& sceneDataPoints);
    [[nodiscard]] bool AddSceneDatapoint2(AmoMapDP& controller, AmoObject& object, const pugi::xml_node& scenes);
    [[nodiscard]] bool AddSceneDatapoints(AmoMapDP& controller, const pugi::xml_node& sceneSet);
    [[nodiscard]] bool ConfigureScenes(AmoMapDP& controller, const pugi::xml_node& scenes);
    // Switch-time sets: one scene per timer.
    [[nodiscard]] bool ConfigureTimerScenes(AmoMapDP& controller, const pugi::xml_node& timers);
    // Condition groups of scene controllers.
    [[nodiscard]] bool ConfigureConditions(AmoMapDP& mapDataPoint, const pugi::xml_node& conditions);
    [[nodiscard]] bool ConfigureCondition(AmoSingleCondition& condition, const pugi::xml_node& element);

    // Clean-up of the object model, resets, API commands and switches.
    [[nodiscard]] bool CleanUpDomObjects(bool afterFailedLoad);
    // The KNX stack and OpenVPN switches of a project.
    void SetKnxStackEnabledState(bool enabled) const;
    [[nodiscard]] bool ProcessOpenVpnConfig(pugi::xml_node project);
    // (lifecycle: further declarations)
    // API commands.
    void RegisterVakApiCommand(const std::string& name, VakApiCommand::Handler handler,
                               VakApiCommand::AccessRights rights);
    [[nodiscard]] bool
    RestoreAndActivateProjectFrom(const std::function<bool(const boost::filesystem::path&)>& extractor);
    [[nodiscard]] bool BackupToDirectory(const boost::filesystem::path& target, JsonContainer::json_map& answer);
    // The peer devices' reset from the device-reset file.
    using DeviceResetConfig = Lurn::DeviceResetConfig;
    void ResetDevicesToDefault();
    void ResetDeviceToDefault(const DeviceResetConfig::DeviceResetCommands& commands, const DeviceInfo& device);

    // Activation of an imported or restored project.
    // (activation: further declarations)
    // Removes the rejected directory and loads the active one.
    [[nodiscard]] bool ReloadPreviousConfiguration(const boost::filesystem::path& rejectedDirectory,
                                                   ErrorMessageContainer& messages);

    // Accessors, by the area that owns the state. Members of every area use
    // the data members directly; free helpers and tests go through these.

    // Lifecycle: the host object and its platform interface. AttachHost
    // stores both (the platform interface is the host object seen as
    // IBasePlatform) and is false when the host object does not implement it.
    [[nodiscard]] bool AttachHost(IDomAccess* access);
    IDomAccess* GetDomAccess() const { return domAccess; }
    IBasePlatform* GetPlatform() const { return platform; }
    // Lifecycle: the message container of the load in progress (none outside a load).
    void SetErrorContainer(ErrorMessageContainer* container) { errorContainer = container; }
    ErrorMessageContainer* GetErrorContainer() const { return errorContainer; }
    EboProjectSettings& GetProjectSettings() { return projectSettings; }
    AsioThread& GetWorkerThread() { return workerThread; }

    // Transfer and save: the transfer object, the saver and the project lock.
    IEboDownload* GetDownload() const { return download.get(); }
    Ebo::IEboSave* GetSaver() const { return saver.get(); }
    // Installs the saver; the previous one is destroyed after the new one is in place.
    void SetSaver(std::unique_ptr<Ebo::IEboSave> replacement) { saver = std::move(replacement); }
    FileModificationAccess& GetFileModificationAccess() { return fileModificationAccess; }

    // Project walk: the related ids (copied from the device configuration at
    // the start of every load) and what the walk found.
    void ReadRelatedIdsFromDeviceConfig();
    void ReserveIdMaps();
    const std::string& GetProjectId() const { return projectWalk.projectId; }
    const std::string& GetDevicePath() const { return projectWalk.devicePath; }
    const std::string& GetSubDevicePath() const { return projectWalk.subDevicePath; }
    KnxStackState GetKnxStackState() const { return projectWalk.knxStackState; }

    // Id maps of the loaded project, shared by the walk, the data point
    // readers and the saver, and the lock under which a load rebuilds them.
    ProjectMapsLock& GetProjectMapsLock() { return projectMapsLock; }
    GuidIdBimap& GetGuidIdMap() { return guidIdMap; }
    const GuidIdBimap& GetGuidIdMap() const { return guidIdMap; }
    ParentChildBimap& GetParentChildMap() { return parentChildMap; }
    const ParentChildBimap& GetParentChildMap() const { return parentChildMap; }
    // The object files of the load in progress by the GUIDs they gave: a
    // GUID that a second file gives to another object fails the load.
    GuidFiles& GetGuidFiles() { return guidFiles; }

    // Devices of the project: the walk adds each under the exclusive lock
    // (the first entry of an entity id stays); a copy under the shared lock.
    void AddDevice(const std::string& entityId, DeviceInfo device);
    std::map<std::string, DeviceInfo> GetDeviceMap() const;

    // Function channels: whether the walk left any for the load to configure,
    // and the channels whose timers a channel view hides.
    [[nodiscard]] bool HasPendingFunctionChannels() const;
    void AddHiddenTimerChannel(std::uint32_t channelId)
    {
        functionChannels.hiddenTimerChannelIds.push_back(channelId);
    }
    const std::vector<std::uint32_t>& GetHiddenTimerChannelIds() const
    {
        return functionChannels.hiddenTimerChannelIds;
    }

    // Users and rights: the project's users by entity id (the first entry of
    // an entity id stays).
    void AddEboUser(const std::string& entityId, EboUser user)
    {
        userWalk.eboUsers.emplace(entityId, std::move(user));
    }
    const EboUsers& GetEboUsers() const { return userWalk.eboUsers; }

    // Parameter sets and components: the delayed parameter-set references,
    // and the component folders walked in this load (false for one walked
    // already; the canonical path is remembered otherwise).
    ParameterSetReferenceCreatorHelper& GetParameterSetReferenceCreatorHelper()
    {
        return componentWalk.parameterSetReferenceCreatorHelper;
    }
    [[nodiscard]] bool RememberComponentFolder(const std::string& canonicalPath);

    // Typed elements and views: the user profiles read without channel views
    // and the location associations bound at the end of the walk.
    const std::vector<std::shared_ptr<AmoObject>>& GetTypedElements() const { return typedElementWalk.typedElements; }
    void AddTypedElement(std::shared_ptr<AmoObject> element)
    {
        typedElementWalk.typedElements.push_back(std::move(element));
    }
    const std::vector<std::pair<std::uint32_t, std::vector<std::string>>>& GetLocationAssociations() const
    {
        return typedElementWalk.locationAssociations;
    }

    // Data points: KNX addresses of data points and object references,
    // handed to the object model at the end of a load.
    std::unordered_map<std::uint32_t, KNXADR>& GetKnxAddressMap() { return knxAddressMap; }

private:
    // Lifecycle: the configuration parameter and the host's handles (Create,
    // Refresh, Clear), the load's message container and the project settings.
    std::string configurationParameter;
    IDomAccess* domAccess = nullptr;
    IBasePlatform* platform = nullptr;
    ErrorMessageContainer* errorContainer = nullptr;
    EboProjectSettings projectSettings;

    // Transfer and save: the remount runner, the transfer object, the saver
    // and the project lock.
    MountScriptRunner mountScriptRunner;
    std::unique_ptr<IEboDownload> download;
    std::unique_ptr<Ebo::IEboSave> saver;
    FileModificationAccess fileModificationAccess;
    // Whether the platform holds the transfer object as its operation
    // callback: a later Create then replaces it only by a registered one.
    bool downloadRegistered = false;

    // Project walk: state of one walk, reset by ProcessProjects, and the
    // loaded project's id and own device folders (read by the saver).
    ProjectWalkState projectWalk;

    // Id maps: GUID and parent-child pairs of every object the load created.
    // The id maps, the device paths and the project root (the directory of
    // the loaded project) are rebuilt by a load under this lock.
    ProjectMapsLock projectMapsLock;
    boost::filesystem::path projectRoot;
    GuidIdBimap guidIdMap;
    ParentChildBimap parentChildMap;
    // The object files of the load in progress by their GUIDs.
    GuidFiles guidFiles;

    // Devices: every device of the project by entity id, behind its mutex.
    mutable std::shared_mutex deviceMapMutex;
    std::map<std::string, DeviceInfo> deviceMap;

    // Function channels: found by the walk and configured after it, the
    // channels with hidden timers, and the time-zone cache of the timers.
    FunctionChannelLists functionChannels;

    // Users and rights: the project's users, groups and rights, the users'
    // "groups" folders (read once every user file is read), and whether a
    // filesystem error cut the users walk short (then nobody is deleted).
    UserWalkState userWalk;

    // Parameter sets and components: delayed parameter-set references, the
    // component folders walked in this load (by canonical path), the nesting
    // depth of the component walk, and the channel references' associations.
    ComponentWalkState componentWalk;

    // Typed elements and views: user profiles without channel views and the
    // locations' associations, bound at the end of the walk; the channel
    // views by logical name while the typed elements are read.
    TypedElementWalkState typedElementWalk;

    // Data points: KNX addresses filled by the walk and the data point readers.
    std::unordered_map<std::uint32_t, KNXADR> knxAddressMap;

    // Worker thread "EboCfgLib" of the posted jobs; built last, stopped first.
    AsioThread workerThread;
};

} // namespace Lurn
