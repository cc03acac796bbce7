// Loading a configuration directory in its fixed order.

#include "Lifecycle/EboConfigLib.h"

#include "Core/Report.h"
#include "Core/WriteMark.h"
#include "PathText.h"
#include "ReleaseRoom.h"
#include "ScopeExit.h"
#include "TempFile.h"
#include "XmlFileLoader.h"

#include "AmoModel.h"
#include "DeviceConfig.h"
#include "DeviceManager.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {

// The function channels of one list, every entry processed; false when any failed.
bool ProcessChannelList(EboConfigLib& config, const std::vector<EboConfigLib::ChannelInfo>& list,
                        bool (EboConfigLib::*process)(const EboConfigLib::ChannelInfo&))
{
    bool ok = true;
    for (const auto& channel : list)
        ok = (config.*process)(channel) && ok;
    return ok;
}

// A kill during a replacement leaves its temporary file beside the target;
// the next start removes those of the active directory, so that they stay
// neither on the device nor in the next export. An older build wrote the
// project settings through a fixed name. Only a directory that the plug-in
// wrote into since its last load holds the mark of writes, and only then,
// or with the older name's file, is it walked. The mark goes once the walk
// is done, so that a start killed during the walk leaves it for the next.
void RemoveInterruptedWrites(const fs::path& directory)
{
    const fs::path mark = WriteMark::In(directory);
    const fs::path settings = directory / (std::string(EboProjectSettings::fileName) + ".tmp");
    boost::system::error_code ec;
    const bool marked = fs::exists(fs::symlink_status(mark, ec));
    if (!marked && !fs::is_regular_file(fs::symlink_status(settings, ec)))
        return;
    const Reporter report(__func__);
    auto removed = RemoveLeftovers(directory);
    if (fs::is_regular_file(fs::symlink_status(settings, ec)) && fs::remove(settings, ec))
        removed.push_back(settings);
    for (const auto& file : removed)
        report.Log(LogLevel::Info, "Removed " + Quoted(file) + ", left by an interrupted write.");
    if (marked)
        fs::remove(mark, ec);
}

} // namespace

bool EboConfigLib::LoadConfigurationFromDirectory(const fs::path& directory, ErrorMessageContainer& messages)
{
    const Reporter report(__func__, &messages);
    report.Log(LogLevel::Info, "Loading EBO project from " + Quoted(directory));

    auto& deviceConfig = DeviceConfig::GetInstance();
    DeviceConfigLoadHelper(deviceConfig).Load();
    ReadRelatedIdsFromDeviceConfig();

    // The function channels that the walk filed, list by list in this fixed
    // order. Every entry of a list is processed; a list with a failed entry
    // ends the load before the next list starts. A non-empty list is
    // announced by a record of its size, where the row gives one.
    struct FunctionChannelList {
        FunctionChannelLists::List channels;
        bool (EboConfigLib::*process)(const ChannelInfo& channel);
        const char* before; // the record's text before and after the size; nullptr: no record
        const char* after;
    };
    static constexpr FunctionChannelList functionChannelLists[] = {
        {&FunctionChannelLists::sceneSetChannels, &EboConfigLib::ProcessSceneSet, nullptr, nullptr},
        {&FunctionChannelLists::timerChannels, &EboConfigLib::ProcessTimer, "Start reading ",
         " timer configuration(s)."},
        {&FunctionChannelLists::switchTimeChannels, &EboConfigLib::ProcessSwitchTime, "Start reading ",
         " switch time configuration(s)."},
        {&FunctionChannelLists::switchTimeSetChannels, &EboConfigLib::ProcessSwitchTimeSet, "Start reading ",
         " switch time set configuration(s)."},
        {&FunctionChannelLists::sequenceChannels, &EboConfigLib::ProcessSequence, "start reading ",
         " sequence configuration(s)."},
    };

    bool result = false;
    {
        // The load's container is cleared on every way out, also by an exception.
        SetErrorContainer(&messages);
        ScopeExit clearContainer([this] { SetErrorContainer(nullptr); });
        // The save hooks read the maps and the model under the project lock
        // alone: a load keeps them out for its whole run. Inside an import
        // or a restore this thread holds the lock already.
        const auto projectHold = fileModificationAccess.GetLockGuard();
        const ProjectMapsLock::Rebuild rebuild(projectMapsLock);

        const fs::path projects = directory / "projects";
        if (!fs::is_directory(projects)) {
            report.Log(LogLevel::Error, "Failed to load EBO project, not a directory: " + Quoted(projects));
            messages.Add("EBO download does not contain a project.", SyslogSeverity::Error);
        } else {
            ClearMemberVariables(true);
            projectRoot = directory;
            fileModificationAccess.Writes().Directory(directory); // the first write after the load marks it
            (void)CleanUpDomObjects(false); // records why; the load writes the user store again
            ReserveIdMaps();
            result = projectSettings.Load(directory) && ProcessProjects(XmlFileLoader(projects)) &&
                     !guidFiles.Conflicted() && [&] {
                for (const auto& list : functionChannelLists) {
                    const auto& channels = functionChannels.*list.channels;
                    if (list.before && !channels.empty())
                        report.Log(LogLevel::Trace, list.before + std::to_string(channels.size()) + list.after);
                    if (!ProcessChannelList(*this, channels, list.process))
                        return false;
                }
                return true;
            }() && ResetUserResetFlags() &&
                     GuardFilesystem(report, [&] {
                         const fs::path objectRefs = directory / "objectrefs";
                         return !fs::is_directory(objectRefs) || ProcessObjectRefs(XmlFileLoader(objectRefs));
                     });

            if (result) {
                if (!knxAddressMap.empty()) {
                    if (auto dom = domAccess ? domAccess->GetDom() : nullptr)
                        dom->GetDataPointKnxAddressHandler().SetDataPointKnxAddressMap(std::move(knxAddressMap));
                    knxAddressMap.clear();
                }
                ClearMemberVariables(false);
                if (domAccess)
                    domAccess->FinishConfiguration();
                auto& ebo = deviceConfig.EboConfig();
                ebo.projectFolder = projects.string();
                if (projectWalk.isVisuMaster)
                    ebo.isVisuMaster = *projectWalk.isVisuMaster;
                ebo.SetCapabilitiesFromString(projectWalk.applicationTypes, ' ');
            } else {
                ClearMemberVariables(false);
            }
        }
        if (!result) {
            ClearMemberVariables(true);
            (void)CleanUpDomObjects(true); // the load has failed already; the clean-up records why it could not
            ResetDeviceConfig();
        }
        if (platform && domAccess) {
            domAccess->SetConfigurationState(true, result);
            deviceConfig.EboConfig().loaded = result;
        }
    }
    return result;
}

void EboConfigLib::ReserveIdMaps()
{
    // Most objects of a project are objects of the model already (the
    // device's predefined channels and data points): room for as many
    // entries as the model holds spares the maps their growth.
    const auto dom = domAccess ? domAccess->GetDom() : nullptr;
    if (!dom)
        return;
    const std::size_t objects = dom->GetObjectMap().Count();
    guidIdMap.Reserve(objects);
    parentChildMap.Reserve(objects);
    guidFiles.Reserve(objects);
}

void EboConfigLib::ReadRelatedIdsFromDeviceConfig()
{
    const auto& deviceConfig = DeviceConfig::GetInstance();
    projectWalk.relatedDeviceId = deviceConfig.relatedDeviceId;
    projectWalk.relatedProjectId = deviceConfig.relatedProjectId;
}

bool EboConfigLib::HasPendingFunctionChannels() const
{
    return functionChannels.HasPending();
}

void EboConfigLib::ClearMemberVariables(bool clearEverything)
{
    if (clearEverything) {
        const ProjectMapsLock::Rebuild rebuild(projectMapsLock);
        projectRoot.clear();
        guidIdMap.clear();
        parentChildMap.clear();
        projectWalk.projectPath.clear();
        projectWalk.projectNamespace.clear();
        projectWalk.devicePath.clear();
        projectWalk.subDevicePath.clear();
        projectWalk.subDevicePaths.clear();
        std::unique_lock lock(deviceMapMutex);
        deviceMap.clear();
    }
    ReleaseRoom(functionChannels.sceneSetChannels);
    guidFiles.Clear();
    // The maps were reserved for the whole model: they keep what they hold.
    guidIdMap.ShrinkToFit();
    parentChildMap.ShrinkToFit();
    ReleaseRoom(componentWalk.walkedComponentFolders);
    ReleaseRoom(functionChannels.timerChannels);
    ReleaseRoom(functionChannels.switchTimeChannels);
    ReleaseRoom(functionChannels.switchTimeSetChannels);
    ReleaseRoom(functionChannels.sequenceChannels);
    ReleaseRoom(functionChannels.hiddenTimerChannelIds);
    ReleaseRoom(typedElementWalk.typedElements);
    ReleaseRoom(userWalk.eboUsers);
    ReleaseRoom(userWalk.eboGroups);
    ReleaseRoom(userWalk.eboRights);
    ReleaseRoom(typedElementWalk.locationAssociations);
    typedElementWalk.channelViewNamesByFile.Clear();
    ReleaseRoom(componentWalk.channelRefAssociations);
    ReleaseRoom(knxAddressMap);
}

void EboConfigLib::ResetDeviceConfig()
{
    auto& deviceConfig = DeviceConfig::GetInstance();
    deviceConfig.EboConfig().Reset();
    deviceConfig.PlexaConfig().Reset();
}

bool EboConfigLib::ResetUserResetFlags()
{
    const Reporter report(__func__, errorContainer);
    bool result = true;
    bool saveProjectFile = false;
    std::shared_ptr<AmoUsers> users;
    for (const auto& [entityId, user] : userWalk.eboUsers) {
        if (!user.resetPinCode && !user.resetPassword)
            continue;
        if (!users) {
            auto root = domAccess ? domAccess->GetDomRoot() : nullptr;
            users = root ? root->GetUsers_ptr() : nullptr;
        }
        auto amoUser = users ? users->GetObjectByName_ptr<AmoUser>(user.logicalName) : nullptr;
        if (!amoUser)
            continue;
        IProjectSaver& hooks = *this;
        const auto [saved, projectFile] = hooks.SaveObjectData(amoUser.get());
        if (!saved)
            report.Error("Failed to save user " + user.logicalName + " whose password or PIN is to be reset.");
        result = result && saved;
        saveProjectFile = saveProjectFile || projectFile;
    }
    if (saveProjectFile) {
        IProjectSaver& hooks = *this;
        hooks.SaveProjectData();
    }
    return result;
}

bool EboConfigLib::CreateDomFromActiveDirectory()
{
    const Reporter report(__func__);
    auto& states = platform->GetDeviceManager().GetDeviceStateManager();
    states.SetApplicationConfiguringState(true, "EboConfigLib::CreateDomFromActiveDirectory");
    ScopeExit endConfiguring(
        [&states] { states.SetApplicationConfiguringState(false, "EboConfigLib::CreateDomFromActiveDirectory"); });

    const fs::path directory = download->GetActiveDirectory();
    {
        // A save on another thread may be writing its temporary file.
        const auto hold = fileModificationAccess.GetLockGuard();
        RemoveInterruptedWrites(directory);
    }
    ErrorMessageContainer messages;
    if (!LoadConfigurationFromDirectory(directory, messages)) {
        report.Log(LogLevel::Error,
                   "Failed to load project configuration from active directory: " + directory.string());
        // The other directory holds the project that was active before;
        // when it loads, it becomes the active one again.
        download->SelectInactiveDirectory();
        const fs::path other = download->GetActiveDirectory();
        boost::system::error_code ec;
        const bool hasProject = fs::is_directory(other / "projects", ec) && !fs::is_empty(other / "projects", ec) && !ec;
        if (!hasProject || !LoadConfigurationFromDirectory(other, messages)) {
            download->SelectInactiveDirectory();
            return false;
        }
        download->UpdateStateFile();
        report.Log(LogLevel::Warning, "Active directory " + Quoted(directory) +
                                          " does not load; fell back to the project configuration in " + Quoted(other));
    } else {
        report.Log(LogLevel::Info,
                   "Project configuration successfully loaded from active directory " + Quoted(directory));
    }
    endConfiguring.Run();
    platform->NotifyConfigurationLoaded();
    platform->NotifyConfigurationReady();
    return true;
}

} // namespace Lurn
