// Channel views of a visualisation device: one view per file, bound to its
// channel, with its function-timer channel, its user restriction, the device
// whose channel definitions it uses and its data point views.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/ObjectFile.h"

#include "ChannelDefinitions/EboChannelDefinitionParser.h"
#include "NumberScan.h"
#include "Loader/ProjectHref.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "UserManager.h"

#include <algorithm>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <mutex>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {

// The entity id of the device an href lies below: the folder after the first
// "devices" component of the href, without its leading '$'.
std::string DeviceIdFromHref(const std::string& href)
{
    // For "/project/devices/$12/channels/$7.xml" the component after "devices" is "$12" and the
    // result "12". The first "devices" decides, even if another follows; an href without one gives
    // an empty text.
    const fs::path path(href);
    for (auto it = path.begin(); it != path.end(); ++it) {
        if (*it != "devices")
            continue;
        // The iterator is moved on inside the loop, so "devices" as the last component has to
        // leave the loop here; the loop's own increment would otherwise step past the end.
        if (++it == path.end())
            break;
        const std::string folder = it->string();
        // A folder without the '$', or one that is just "$", gives no id.
        return folder.size() > 1 && folder.front() == '$' ? folder.substr(1) : std::string();
    }
    return {};
}

} // namespace

// Runs ProcessChannelView for each file through the walk shared with the channel mappings, which
// provides the view collection and the channel definition library.
bool EboConfigLib::ProcessChannelViews(const IXmlFileLoader& folder)
{
    return Walk::ForEachFileWithDefinitions(*this, folder, Reporter(__func__, errorContainer),
                                            &AmoRoot::GetChannelViews_ptr, &EboConfigLib::ProcessChannelView);
}

// Reads one view in steps that build on each other. The channel binding comes first, since the new
// view needs the bound id; the parameters come before the function timer, which reads one of them;
// the definition device comes before the data point views, which use the library. The channel is
// settled last, because a view that was not bound to one may get it from its data point views.
bool EboConfigLib::ProcessChannelView(const FileIterator& file, IChannelDef* library, AmoChannelViews& views)
{
    const Reporter report(__func__, errorContainer);
    const std::string fileName = Walk::FileName(file);
    const auto opened = Walk::Open(
        *this, file, report,
        Walk::OneTextOpening(Processor::tagChannelView, "Channel view is empty! File: ",
                             "Entity ID, entity name, logical name and type URNs must not be empty. File: ", file,
                             {Processor::tagEntityName, Processor::tagUrn, Processor::tagChannelTypeUrn}));
    if (!opened)
        return false;
    const auto node = opened->root;
    const std::string& logicalName = opened->logicalName;
    // The opening required the entity id, the entity name and the logical
    // name: a typed element's link to this file finds the view by that name.
    typedElementWalk.channelViewNamesByFile.Note(file.Path().native(), logicalName);
    const std::string entityName = node.child_value(Processor::tagEntityName);
    const std::string urn = node.child_value(Processor::tagUrn);
    const std::string typeUrn = node.child_value(Processor::tagChannelTypeUrn);
    const std::string smartIndex = node.child_value(Processor::tagSmartIndex);

    // The channel binding.
    const bool bySelection =
        boost::algorithm::iequals(GetValueFromXml(node, Processor::tagAssignmentSelection, true), "Channel");
    // Either setting alone is enough to bind the view, and upper or lower case does not matter.
    // With neither, the view is created with 0xFFFFFFFF as its bound id.
    const bool byType = boost::algorithm::iequals(GetValueFromXml(node, Processor::tagAssignmentType, true), "Auto");
    std::uint32_t boundId = 0xFFFFFFFF;
    std::shared_ptr<AmoChannel> channel;
    // Kept empty for a view that is not bound, so a URN in its file has no effect, neither here
    // nor in the data point views that receive this text later.
    const std::string channelUrn = (bySelection || byType) ? node.child_value(Processor::tagChannelUrn) : "";
    if (bySelection || byType) {
        if (channelUrn.empty()) {
            report.Report(LogLevel::Error,
                          "Channelview '" + entityName + "' has " +
                              (bySelection ? "assignment selection 'Channel'" : "assignment type 'Auto'") +
                              " but no channel URN set. File: " + fileName,
                          SyslogSeverity::Warning);
            return false;
        }
        const auto object = platform->GetObjectByUrn_ptr(channelUrn);
        if (object)
            boundId = object->GetObjectID();
        // The URN may name an object that is not a channel. The view is then bound to that
        // object's id while channel stays null, and the end of the method looks for a channel
        // through the data point views.
        channel = std::dynamic_pointer_cast<AmoChannel>(object);
        if (channel && boundId != 0xFFFFFFFF) {
            // Binding a view to a channel also switches on the channel's data points: each one
            // present is made enabled and visible.
            const auto& dataPoints = channel->DataPoints();
            for (std::size_t i = 0; i < dataPoints.GetCount(); ++i)
                if (const auto dp = dataPoints.GetObjectAt_ptr(i, 0)) {
                    dp->SetEnabled(true);
                    dp->SetVisible(true);
                }
        }
        // An unknown URN and an object without a usable id fail alike, before the view is created.
        if (!object || boundId == 0xFFFFFFFF) {
            report.Report(LogLevel::Error, "Failed to get ID from URN '" + channelUrn + "'. File: " + fileName,
                          SyslogSeverity::Warning);
            return false;
        }
    }

    // An icon element that is missing, empty or not a number gives -1.
    const int icon = ScanNumber<int>(node.child_value(Processor::tagIconId)).value_or(-1);
    const auto view =
        views.AddChannelView_ptr(logicalName, boundId, typeUrn, urn, icon, entityName, smartIndex, 0xFFFFFFFF);
    if (!view) {
        report.Error("Failed to create channel view. File: " + fileName);
        return false;
    }
    const std::string channelTypeId = node.child_value(Processor::tagChannelTypeId);
    if (projectWalk.plexaProject && !channelTypeId.empty())
        view->SetMetaData("EboChannelTypeId", channelTypeId);
    if (!Walk::Record(*this, file, report, opened->entityId, view->GetObjectID(), views.GetObjectID()))
        return false;

    // Null when no channel is known yet. The creator is kept until the end of the method, where
    // parameter references still queued are given to the channel found by then.
    std::shared_ptr<HasParameterSet> channelParameters = channel;
    auto creator = componentWalk.parameterSetReferenceCreatorHelper.Create(*view, boundId, channelParameters);
    // Has to run before the function timer step, which asks the view for its "ShowTimer"
    // parameter.
    ExtractParameterSetFromXmlDocument(opened->document, view->GetObjectID(), std::shared_ptr<HasParameterSet>(view),
                                       view.get());

    const fs::path folder = GetAppropriateDirectoryPath(file.Path());
    // The view's own folder is opened once, and its optional subfolders are
    // looked up in it (a link in its place is not followed); most views have
    // none, and then nothing more is looked up.
    std::unique_ptr<IXmlFileLoader> own;
    // Captures own by reference and finds nothing until own is set in the guarded block below. The
    // users, devices and data point views steps all use it, so that block must stay ahead of them.
    // When the view has no folder, each lookup gives null and the step is skipped.
    const auto subfolder = [&](const char* name) { return own ? own->Directory(folder / name) : nullptr; };
    const bool timerRead = Walk::GuardFilesystem(report, [&] {
        own = file.Directory(folder);
        auto timers = subfolder("functiontimerchannels");
        if (!timers)
            return true;
        // Takes the first association that leads to a known timer channel. In this callback true
        // means "try the next file" and false means "found, stop", which is why the result of the
        // walk is not used.
        Walk::ForEachAssociation(*this, *timers, report, [&](const FileIterator&, const auto& ends) {
            const auto& end = ends[0].cat == "channel" ? ends[0] : ends[1];
            // The second End was taken without a look at its category, so an association with no
            // channel End is passed over here.
            if (end.cat != "channel")
                return true;
            // The association gives only an href, so the channel's own file is opened to learn its
            // logical name. If the href leads to no file, or the file does not parse, the next
            // association is tried.
            const auto channelFile = ProjectFileFromHref(download->GetActiveDirectory(), end.href);
            if (!channelFile)
                return true;
            pugi::xml_document channelDocument;
            if (!channelDocument.load_file(channelFile->c_str()))
                return true;
            const std::string channelName =
                channelDocument.child(Processor::tagChannel).child_value(Processor::tagLogicalName);
            if (channelName.empty()) {
                report.Report(LogLevel::Error, "Logical name of channel must not be empty. File: " + fileName,
                              SyslogSeverity::Warning);
                return true;
            }
            const std::string deviceId = DeviceIdFromHref(end.href);
            // The iterator found below points into deviceMap, so the lock is held until the
            // callback returns, past the last use of the device's fields.
            std::shared_lock lock(deviceMapMutex);
            const auto device = deviceMap.find(deviceId);
            if (deviceId.empty() || device == deviceMap.end())
                return true;
            // With a device named "Hub" of type "T1" and a channel named "Timer", the URN is
            // "urn:vak:chn:Hub.T1:Timer".
            const std::uint32_t timerId = platform->GetObjectIdByUrn(
                "urn:vak:chn:" + device->second.logicalName + "." + device->second.deviceType + ":" + channelName);
            if (timerId == 0xFFFFFFFF)
                return true;
            view->timerChannelId = timerId;
            // The timer channel is added to the hidden ones only on an explicit "false" in any
            // case; a view without the parameter leaves it out of that list.
            const auto showTimer = view->GetParameter("Visu", "ShowTimer");
            if (showTimer && boost::algorithm::iequals(*showTimer, "false"))
                AddHiddenTimerChannel(timerId);
            return false;
        });
        return true;
    });
    if (!timerRead)
        return false;

    view->userRestricted = Walk::AsBool(node.child(Processor::tagUserRestricted));
    if (view->userRestricted) {
        report.Log(LogLevel::Trace,
                   [&] { return "Channelview " + entityName + " is user restricted, processing user associations."; });
        // The associated users' ids, sorted to be searched: a view of many
        // users spent more on a set's nodes than on the search.
        std::vector<std::string> associated;
        // A restricted view without a "users" folder keeps the list empty, and every restricted
        // user is then denied below.
        if (auto users = subfolder("users"))
            Walk::ForEachAssociation(*this, *users, report, [&](const FileIterator&, const auto& ends) {
                associated.push_back(ends[0].cat == "user" ? ends[0].uid : ends[1].uid);
                return true;
            });
        std::sort(associated.begin(), associated.end());
        auto& userManager = platform->GetUserManager();
        for (const auto& [userId, record] : userWalk.eboUsers) {
            // Users who are not marked as restricted get no entry in the view's rights from this
            // loop.
            if (!record.restrictedUser)
                continue;
            const bool allowed = std::binary_search(associated.begin(), associated.end(), userId);
            report.Log(LogLevel::Trace, [&] {
                return std::string(allowed ? "Allowing" : "Denying") + " access to channelview " + entityName +
                       " for user " + record.logicalName;
            });
            // The two numbers swap with the outcome: 7 and 0 for an associated user, 0 and 7 for
            // the others. Denied users are thus entered explicitly instead of being left out.
            view->rights.SetRights(userManager, "//" + record.logicalName, allowed ? 7 : 0, allowed ? 0 : 7);
        }
    }

    // Must precede the data point views: it sets the device on the same library object that they
    // are read with.
    if (!SelectDefinitionDevice(file, subfolder, library, logicalName, report))
        return false;

    const bool dataPointViewsRead = Walk::GuardFilesystem(report, [&] {
        auto dataPointViews = subfolder("datapointviews");
        return !dataPointViews || ProcessDataPointViews(*dataPointViews, library, *view, channelUrn);
    });
    if (!dataPointViewsRead)
        return false;

    // Only for a view without a channel of its own. It runs after the data point views have been
    // read, since it goes from each of them to its data point and on to that point's channel.
    if (const auto dpViews = channel ? nullptr : view->ExistingDPViews()) {
        // The loop ends at the first channel found. An entry that is no AmoDPView, or whose data
        // point is no AmoDP, is skipped.
        for (std::size_t i = 0; i < dpViews->GetSize() && !channel; ++i)
            if (const auto dpView = std::dynamic_pointer_cast<AmoDPView>(dpViews->GetObjectAt_ptr(i, AmoType::DPView)))
                if (const auto dp = std::dynamic_pointer_cast<AmoDP>(dpView->GetDataPoint()))
                    channel = dp->GetChannel_ptr();
    }
    // Applies to a channel from the binding as well as to one found through a data point. The
    // channel gets the view's DOM id in its metadata, and references still queued are created on
    // it.
    if (channel) {
        channel->SetMetaData("ChannelViewId", std::to_string(view->GetObjectID()));
        if (creator.HasQueuedReferences())
            creator.Create(channel->GetObjectID(), channel);
    } else if (creator.HasQueuedReferences()) {
        // Unresolved references cost the view only these parameters: the file still counts as
        // read.
        report.Log(LogLevel::Warning, "Failed to resolve referenced parameterset entries, no channel found for '" +
                                          view->fullName + "' (" + std::to_string(view->GetObjectID()) + ")");
    }
    return true;
}

// Points the definition library at the device associated with a view or a mapping; both callers
// pass their own way of opening a subfolder. Having nothing to select is a success: a library of
// another kind, no "devices" folder, or an association that cannot be read. An association that
// names no device, or one missing from deviceMap, is an error.
bool EboConfigLib::SelectDefinitionDevice(const FileIterator& file, const Subfolder& subfolder, IChannelDef* library,
                                          const std::string& logicalName, const Reporter& report)
{
    // Also null when library itself is null, so callers may pass none.
    auto* parser = dynamic_cast<EboChannelDefinitionParser*>(library);
    if (!parser)
        return true;
    auto devices = subfolder("devices");
    if (!devices)
        return true;
    const std::string fileName = Walk::FileName(file);
    auto first = devices->begin();
    // Only the first entry of the folder counts. An empty folder and a first entry that is not an
    // ".assoc" file fail with the same message; the end test comes first, so that the entry is not
    // touched in an empty folder.
    if (!(*first != *devices->end()) || !first->IsRegularFileWithExtension(".assoc")) {
        report.Error("Failed to find device association file to channel view. File: " + fileName);
        return false;
    }
    std::array<AssociationEntry, 2> ends;
    if (!ProcessAssociation(*first, ends))
        return true;
    // The first End of category "device" wins, whichever place it has; null if neither is one.
    const AssociationEntry* end = ends[0].cat == "device" ? &ends[0] : ends[1].cat == "device" ? &ends[1] : nullptr;
    if (!end) {
        report.Error("Failed to find device association to channel view. File: " + fileName);
        return false;
    }
    // Held to the end of the method, because the log text and SetDevice still read the entry that
    // the iterator points to.
    std::shared_lock lock(deviceMapMutex);
    // The uid is the key as it stands, with no '$' to strip as in an href.
    const auto device = deviceMap.find(end->uid);
    if (device == deviceMap.end()) {
        report.Error("Failed to find device with id " + end->uid + " associated to channel view. File: " + fileName);
        return false;
    }
    report.Log(LogLevel::Trace,
               "Device for channelview '" + logicalName + "': " + device->second.deviceType + "/" +
                   device->second.firmwareVersion);
    parser->SetDevice(device->second.deviceType, device->second.firmwareVersion);
    return true;
}

} // namespace Lurn
