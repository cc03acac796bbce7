// The clean-up of the object model between projects: project-level objects
// go, marked channels and components are reset or deleted, the special
// channels and the function channels are brought back to their defaults.

#include "Lifecycle/EboConfigLib.h"

#include "FunctionChannels/FunctionChannelCleanUp.h"
#include "Lifecycle/ObjectModelCleanUp.h"

#include "Log.h"
#include "PathText.h"

#include "AmoManage.h"
#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "Sequences.h"
#include "UserManager.h"

#include <boost/algorithm/string/predicate.hpp>

namespace Lurn {

namespace {

// Both ids are looked up in the DOM's object map by SpecialChannel. If one no longer matches its
// channel, the clean-up does not fail: it logs a Trace line and leaves that channel's data points
// as they were.
constexpr std::uint32_t knxGroupAddressChannelId = 150000;
constexpr std::uint32_t varChannelId = 100000;

// A mark holds when its text is "true" in small or capital letters.
bool MarkHolds(const AmoObject& object, std::string_view key)
{
    // A missing key counts as not marked. "TRUE" and "True" hold, while "1" or " true" with a
    // space do not.
    const auto value = object.GetMetaData(key);
    return value && boost::algorithm::iequals(*value, "true");
}

// Brings the data point back to an untyped, disabled state but does not remove it from its
// channel. All of its metadata goes, unlike in ResetChannel, which removes two keys only.
void ResetDataPoint(AmoDP& dp)
{
    dp.SetEnabled(false);
    dp.SetValueType(AmoValueType_Unset);
    dp.SetValueSubType(0);
    dp.SetDefaultValueInitType(AmoDP::none);
    dp.SetDefaultValue(AMOVALUE(AmoValueType_Unset));
    dp.SetOperations(0);
    dp.ClearMetaData();
}

// Covers only what a KNX data point has on top of an AmoDP, so the caller runs ResetDataPoint on
// the same object as well.
void ResetKnxDataPoint(AmoKnxDP& dp)
{
    dp.address.read = 0;
    dp.address.write = 0;
    dp.address.dpt.size = 0;
    dp.address.dpt.main = 0;
    dp.address.dpt.sub = 0;
    dp.RemoveAllListener();
}

// Null both when the id is unknown and when the object under it is not a channel, so callers must
// test the result.
std::shared_ptr<AmoChannel> SpecialChannel(AmoDOM& dom, std::uint32_t id)
{
    return std::dynamic_pointer_cast<AmoChannel>(dom.GetObjectMap().GetObject_ptr(id));
}

// Empties the channel but keeps the object and its id. Only the two metadata keys named here are
// removed explicitly, as they tie the channel to a view and a mapping that CleanUpDomObjects
// deletes later.
void ResetChannel(IBasePlatform& platform, AmoDOM& dom, AmoChannel& channel)
{
    channel.SetVisible(false);
    channel.SetEnabled(false);
    channel.RemoveAll();
    channel.RemoveMetaData("ChannelViewId");
    channel.RemoveMetaData("ChannelMappingId");
    ApiConfiguration::Sequences::Set(platform, dom).ClearChannelSequence(channel);
}

} // namespace

// False has two meanings. Either a needed object was missing and nothing was touched, or the
// clean-up ran to its end and only the user store could not be written. In the second case the
// clean-up flag is set to done all the same.
bool EboConfigLib::CleanUpDomObjects(bool deleteStoreUsers)
{
    const Reporter report(__func__);
    report.Log(LogLevel::Info, "Cleaning up DOM from previous EBO project...");
    if (!domAccess || !platform) {
        report.Log(LogLevel::Error, "IDomAccess or VakBasePlatform pointer is null!");
        return false;
    }
    const auto dom = domAccess->GetDom();
    if (!dom) {
        report.Log(LogLevel::Error, "Failed to get DOM pointer!");
        return false;
    }
    const auto root = domAccess->GetDomRoot();
    if (!root) {
        report.Log(LogLevel::Error, "Failed to get Root pointer!");
        return false;
    }
    const auto devices = domAccess->GetRootDevices();
    if (!devices) {
        report.Log(LogLevel::Error, "Failed to get RootDevices pointer!");
        return false;
    }

    // The flag stays false until the end of the function, so an exception in between leaves the
    // model marked as not cleaned. The checks above return before this point and leave the flag as
    // it was.
    platform->SetCleanUpDone(false);
    platform->PrepareCleanUp();
    platform->NotifyCleanUpStart();

    // Components go first because their removal also deletes channels; ResetChannels then reads
    // each device's channel list afresh. It also takes the component entries out of the typed
    // elements before DeleteTypedElements empties that tree.
    ResetComponents(*dom, *devices, *root);
    ResetChannels(*platform, *dom, *devices);
    // The project-level containers of the root, emptied in this fixed order.
    static constexpr void (*const projectObjectDeletions[])(AmoRoot&) = {
        &DeleteObjectReferences,
        &DeleteChannelReferences,
        &DeleteChannelConnectors,
        &DeleteChannelMappings,
        &DeleteProjectParts,
    };
    for (const auto deleteAll : projectObjectDeletions)
        deleteAll(*root);
    if (const auto applications = domAccess->GetApplications())
        DeleteApplications(*applications);
    report.Log(LogLevel::Info, "Deleted old objects.");

    // Empties the address lookup as a whole; the addresses held by the data points of the KNX-GA
    // channel are zeroed separately below.
    dom->GetDataPointKnxAddressHandler().ClearDataPointKnxAddressMap();

    if (const auto channel = SpecialChannel(*dom, knxGroupAddressChannelId)) {
        // The channel itself ends visible and enabled, even if a reset mark made ResetChannels
        // switch it off, while its data points end disabled.
        channel->SetVisible(true);
        channel->SetEnabled(true);
        for (const auto& dp : channel->DataPoints().GetObjects_ptr<AmoKnxDP>())
            if (dp) {
                ResetDataPoint(*dp);
                ResetKnxDataPoint(*dp);
            }
    } else {
        report.Log(LogLevel::Trace, "Unable to clean up KNX-GA channel. There is no one.");
    }
    if (const auto channel = SpecialChannel(*dom, varChannelId)) {
        channel->SetVisible(true);
        channel->SetEnabled(true);
        for (const auto& dp : channel->DataPoints().GetObjects_ptr<AmoDP>())
            if (dp)
                ResetDataPoint(*dp);
    } else {
        report.Log(LogLevel::Trace, "Unable to clean up VAR channel. There is no one.");
    }
    report.Log(LogLevel::Info, "Reset VAR and KNX-GA Channel DPs.");

    CleanSceneSetChannelsFromDomAccess(*dom);
    CleanTimerChannelsFromDomAccess(*dom);
    report.Log(LogLevel::Info, "Cleaned old timers and scenes.");

    DeleteChannelViews(*root);
    DeleteTypedElements(*root);
    platform->NotifyVisuConfigurationCleared();
    report.Log(LogLevel::Info, "Cleaned visu configuration.");

    // Planning-tool users: system users only leave the group "/EBO"; the
    // others lose their user object, and their store entry when asked.
    // When the store cannot be written the clean-up still finishes and
    // answers false: the next start shows the store's old users.
    bool storeWritten = true;
    if (const auto users = root->GetUsers_ptr()) {
        auto& userManager = platform->GetUserManager();
        auto& userRights = platform->GetUserRights();
        Auth::UserManager::Batch batch(userManager); // one write for all of them
        std::vector<std::uint32_t> removed;
        for (std::size_t i = 0; i < users->GetSize(); ++i) {
            const auto user = users->GetObjectAt_ptr(i, AmoType::User);
            if (!user)
                continue;
            auto storeUser = userManager.GetUserByName(user->GetName());
            // A user without a valid store entry, or one that CheckEbo does not accept, keeps its
            // user object.
            if (!storeUser.IsValid() || !userRights.CheckEbo(storeUser))
                continue;
            // Must be tested before the deletion below: a system user passes CheckEbo too and
            // would otherwise lose its user object and possibly its store entry.
            if (userRights.CheckSystem(storeUser)) {
                storeUser.RemoveFromGroup("/EBO");
                continue;
            }
            if (deleteStoreUsers)
                userManager.DelUser(storeUser);
            // Only the id is noted here, as deleting inside the index loop would move later users
            // forward. With users A, B, C, deleting A at index 0 puts B there, and the step to
            // index 1 would skip B.
            removed.push_back(user->GetObjectID());
        }
        for (const auto id : removed)
            users->Delete(id);
        // Closed explicitly because the result is needed here. The user objects are already
        // deleted by now and are not brought back when the write fails.
        if (!batch.Close()) {
            report.Error("Failed to write the user store " + Quoted(Auth::UserManager::StoreFile()) + ".");
            storeWritten = false;
        }
    }

    domAccess->FinishConfiguration();
    platform->SetCleanUpDone(true);
    projectSettings.ResetCommissioningGuid();
    report.Log(LogLevel::Info, "Finished cleaning up DOM.");
    return storeWritten;
}

// Like the other container deletions below, does nothing when the root has no such container, so
// the clean-up also runs on a partly filled model.
void DeleteObjectReferences(AmoRoot& root)
{
    if (const auto container = root.GetObjectRefs_ptr())
        container->DeleteAll(1);
}

void DeleteChannelReferences(AmoRoot& root)
{
    if (const auto container = root.GetChannelRefs_ptr())
        container->DeleteAll(1);
}

void DeleteChannelConnectors(AmoRoot& root)
{
    if (const auto container = root.GetChannelConnectors_ptr())
        container->DeleteAll(1);
}

void DeleteChannelMappings(AmoRoot& root)
{
    if (const auto container = root.GetChannelMappings_ptr())
        container->DeleteAll(1);
}

void DeleteProjectParts(AmoRoot& root)
{
    if (const auto container = root.GetProjectParts_ptr())
        container->DeleteAll(1);
}

void DeleteTypedElements(AmoRoot& root)
{
    if (const auto container = root.GetTypedElementRoot_ptr())
        container->DeleteAll(1);
}

void DeleteChannelViews(AmoRoot& root)
{
    const auto views = root.GetChannelViews_ptr();
    if (!views)
        return;
    // The data point views inside each view are deleted first, while the views can still be
    // reached through the container.
    for (std::size_t i = 0; i < views->GetSize(); ++i)
        if (const auto view = std::dynamic_pointer_cast<AmoChannelView>(views->GetObjectAt_ptr(i, AmoType::ChannelView)))
            if (view->dpViews)
                view->DPViews().DeleteAll(1);
    views->DeleteAll(1);
}

void DeleteApplications(AmoApplications& applications)
{
    const Reporter report(__func__);
    for (const auto& application : applications.GetObjects_ptr(AmoType::Application)) {
        if (!application || !application->IsTypeOf(AmoType::Application))
            continue;
        const auto mark = application->GetMetaData("DeleteOnEboCommisioning");
        if (!mark || *mark != "true")
            continue;
        report.Log(LogLevel::Info, "Deleting app object " + application->GetName() + " with ID " +
                                       std::to_string(application->GetObjectID()));
        // The application is taken out of both the list and the object map, each by its id. The
        // log line comes before, while the entry is still in place.
        applications.Remove(application->GetObjectID());
        applications.GetObjectMap().Remove(application->GetObjectID());
    }
}

// Handles each device on its own: sort the channels into reset, deleted and kept, rebuild the
// list, then delete. Components must have been handled before, see CleanUpDomObjects.
void ResetChannels(IBasePlatform& platform, AmoDOM& dom, AmoDevices& devices)
{
    for (const auto& device : devices.GetObjects_ptr<AmoDevice>()) {
        if (!device)
            continue;
        auto& list = device->Channels();
        // The ids and the channels are walked with one index, so both must be read from the
        // unchanged list. An id whose channel is null stays in the list.
        const std::vector<std::uint32_t> ids = list.Ids();
        const auto channels = list.GetObjects_ptr<AmoChannel>();
        std::vector<std::shared_ptr<AmoChannel>> deletions;
        std::vector<std::uint32_t> kept;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto& channel = channels[i];
            // The reset mark wins when a channel carries both marks. With ids 10, 11, 12 and only
            // 11 marked for deletion, kept becomes 10, 12; a reset channel also stays in kept.
            if (channel && MarkHolds(*channel, "ResetOnEboCommisioning")) {
                ResetChannel(platform, dom, *channel);
            } else if (channel && MarkHolds(*channel, "DeleteOnEboCommisioning")) {
                deletions.push_back(channel);
                continue;
            }
            kept.push_back(ids[i]);
        }
        // The device's list is refilled with the channels that stay, in
        // their order: one pass, where a removal per channel searches and
        // shifts the whole list each time.
        if (!deletions.empty()) {
            list.RemoveAll();
            for (const auto id : kept)
                list.Add(id);
        }
        // Deletion starts only after the device's list has let go of these channels. The data
        // point deletions the batch has gathered are run once per device, after its last channel.
        AmoManageChannel::Remove batch(dom);
        for (auto& channel : deletions) {
            batch.DeleteChannel(channel);
            channel.reset();
        }
        batch.RunPendingDataPointDeletions();
    }
}

// One batch serves all devices, so its pending data point deletions run once, after the last
// device.
void ResetComponents(AmoDOM& dom, AmoDevices& devices, AmoRoot& root)
{
    AmoManageComponent::Remove batch(dom);
    for (const auto& device : devices.GetObjects_ptr<AmoDevice>()) {
        if (!device)
            continue;
        std::vector<std::shared_ptr<AmoComponent>> deletions;
        for (const auto& component : device->Components().GetObjects_ptr<AmoComponent>()) {
            if (!component)
                continue;
            if (MarkHolds(*component, "ResetOnEboCommisioning")) {
                // Has to come before the RemoveAll below, while the component's own list still
                // names its channels.
                batch.DeleteComponentChannels(component);
                component->SetEnabled(false);
                component->SetVisible(false);
                component->channels.RemoveAll();
            } else if (MarkHolds(*component, "DeleteOnEboCommisioning")) {
                // Deleted only after the loop, so that the components are not removed while they
                // are being walked.
                deletions.push_back(component);
            }
        }
        for (auto& component : deletions) {
            batch.DeleteComponent(component);
            component.reset();
        }
    }
    batch.RunPendingDataPointDeletions();
    // Takes out every component entry it finds, including those of components that were merely
    // reset or carry no mark.
    if (const auto typedElements = root.GetTypedElementRoot_ptr())
        RemoveComponentsFromTypedElement(*typedElements);
}

// Walks the tree depth first. Nested typed elements stay in place and lose only their component
// entries; entries that resolve to null are passed over.
void RemoveComponentsFromTypedElement(AmoTypedElement& typedElement)
{
    std::vector<std::uint32_t> components;
    for (std::size_t i = 0; i < typedElement.GetSize(); ++i) {
        const auto entry = typedElement.GetObjectAt_ptr(i);
        if (!entry)
            continue;
        if (entry->IsTypeOf(AmoType::Component))
            components.push_back(entry->GetObjectID());
        else if (entry->IsTypeOf(AmoType::TypedElement))
            if (const auto nested = std::dynamic_pointer_cast<AmoTypedElement>(entry))
                RemoveComponentsFromTypedElement(*nested);
    }
    // Removal waits until the index loop is done, since taking out an entry earlier would shift
    // the ones after it and make the loop miss some.
    for (const auto id : components)
        typedElement.Remove(id);
}

} // namespace Lurn
