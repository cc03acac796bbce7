// Channels and channel references of components. A channel is created from
// its type and gets its device and KNX data points (by name); a channel
// reference is created and the GUIDs of the channels it refers to are
// queued, to be bound once the whole project is read.

#include "Loader/ComponentWalk.h"
#include "Loader/ObjectFile.h"

#include "DataPoints/KnxDataPointProcessor.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

namespace Lurn {

using Walk::FileName;

namespace {

// The opening of a component's channel or channel reference file. A
// disabled generic one is skipped before its ids are required: it comes
// back without its root element.
std::optional<Walk::ObjectFile> OpenComponentChannel(EboConfigLib& config, const EboConfigLib::FileIterator& file,
                                                     const Reporter& report, const char* rootTag, bool generic,
                                                     std::string noRoot)
{
    // The opening asks for the root element only, because the ids are checked further down, after
    // the disabled case.
    auto opened = Walk::Open(config, file, report, {.root = rootTag, .noRoot = std::move(noRoot)});
    if (!opened)
        return std::nullopt;
    // Callers must tell three results apart: no value is a failure, a value without a root is a
    // file to skip, and a value with a root is ready for use. Testing only the optional would
    // treat a skipped file as a channel.
    if (generic && !EboConfigLib::BoolStringToBoolValue(opened->root.child_value(Processor::tagEnabled))) {
        report.Log(LogLevel::Trace, FileName(file) + ": Ignore disabled generic component channel!");
        opened->root = {};
        return opened;
    }
    if (!Walk::RequireIds(*opened, report, FileName(file) + ": EntityId is empty!",
                          FileName(file) + ": LogicalName is empty!"))
        return std::nullopt;
    return opened;
}

} // namespace

// Serves both kinds of folder: references chooses between channel reference files and channel
// files, and generic is passed through so that disabled entries can be skipped.
bool EboConfigLib::ProcessComponentChannels(const IXmlFileLoader& folder, AmoComponent* component, bool references,
                                            bool generic)
{
    const Reporter report(__func__, errorContainer);
    return Walk::GuardFilesystem(report, [&] {
        // A folder that was walked before counts as done, not as an error.
        if (!Walk::FirstVisit(*this, folder, report))
            return true;
        return Walk::ReadFilesByLogicalName(folder, report, [&](const FileIterator& file) {
            return references ? ProcessComponentChannelRef(file, component, generic)
                              : ProcessComponentChannel(file, component, generic);
        });
    });
}

// Creates the channel first, because Record needs its object id, then attaches it to the component
// and configures it. The data points come last, since their processors are given the finished
// channel.
bool EboConfigLib::ProcessComponentChannel(const FileIterator& file, AmoComponent* component, bool generic)
{
    const Reporter report(__func__, errorContainer);
    auto opened = OpenComponentChannel(*this, file, report, Processor::tagChannel, generic,
                                       FileName(file) + ": Component channel without configuration!");
    if (!opened)
        return false;
    // The disabled generic case: nothing is created and the walk counts the file as handled.
    if (!opened->root)
        return true;
    const auto root = opened->root;
    const bool enabled = BoolStringToBoolValue(root.child_value(Processor::tagEnabled));
    const std::string& logicalName = opened->logicalName;
    const auto channelType = Walk::Require(root, Processor::tagChannelTypeUrn,
                                           FileName(file) + ": ChannelTypeUrn is empty!", report, Walk::Read::Logged);
    if (!channelType)
        return false;
    // Only the exact text "KNX" selects the first pair of creation values below; a missing or
    // different field type takes the second pair.
    const bool knx = GetValueFromXml(root, Processor::tagFieldType, false) == "KNX";
    // No ids are requested here, unlike in ProcessChannel, which passes the object id from the
    // file and its successor.
    auto channel = domAccess->CreateChannel_ptr(*channelType, knx ? 0x30041 : 0x500041, knx ? 0xE000 : 0xF000,
                                                AMO_INVALID_ID, AMO_INVALID_ID);
    if (!channel) {
        report.Error(FileName(file) + ": Unable to create channel " + logicalName + " for component " +
                     component->GetName());
        return false;
    }
    if (!Walk::Record(*this, file, report, opened->entityId, channel->GetObjectID(), component->GetObjectID()))
        return false;
    // The name is set before the channel is added, so that the component's collection receives it
    // already named.
    channel->SetName(logicalName);
    if (std::string entityName = GetValueFromXml(root, Processor::tagEntityName, false); !entityName.empty())
        channel->entityName = std::move(entityName);
    if (!component->channels.Add(*channel)) {
        report.Error(FileName(file) + ": Couldn't add channel to component!");
        return false;
    }
    channel->SetEnabled(enabled);
    channel->SetVisible(BoolStringToBoolValue(root.child_value(Processor::tagVisible)));
    // The back link is set only once the component has accepted the channel.
    channel->component = component->GetThis_ptr<AmoComponent>();
    Walk::SetFieldHandler(platform, *channel, GetValueFromXml(root, Processor::tagFieldHandlerName, true));
    ExtractParameterSetFromXmlDocument(opened->document, channel->GetObjectID(), channel);

    // Both folders are optional: a missing one is passed over, while a failure in one that exists
    // fails the channel. Device data points are read first, so their failure leaves the KNX folder
    // unread.
    return Walk::GuardFilesystem(report, [&] {
        const auto folder = GetAppropriateDirectoryPath(file.Path());
        if (auto device = file.Directory(folder / "devicedatapoints");
            device && !ProcessDeviceDataPoints(*device, channel.get()))
            return false;
        if (auto knxFolder = file.Directory(folder / "knxdatapoints"); knxFolder) {
            // Stands in when errorContainer is null, because the processor takes its container by
            // reference; the messages are then lost at the end of this block.
            ErrorMessageContainer outsideALoad;
            KnxDataPointProcessor processor(errorContainer ? *errorContainer : outsideALoad,
                                            platform ? &platform->GetKnxValueConverter() : nullptr, &guidIdMap,
                                            &parentChildMap, &guidFiles);
            if (!processor.ProcessKnxDataPoints(*knxFolder, *channel, true))
                return false;
        }
        return true;
    });
}

// Creates the reference without its target. The GUIDs of the target channels are only collected
// here and are resolved by BindChannelRefAssociations.
bool EboConfigLib::ProcessComponentChannelRef(const FileIterator& file, AmoComponent* component, bool generic)
{
    const Reporter report(__func__, errorContainer);
    auto opened = OpenComponentChannel(*this, file, report, Processor::tagChannelRef, generic,
                                       FileName(file) + ": Component channelRef without configuration!");
    if (!opened)
        return false;
    if (!opened->root)
        return true;
    const auto root = opened->root;
    const bool enabled = BoolStringToBoolValue(root.child_value(Processor::tagEnabled));
    const std::string& entityId = opened->entityId;
    const std::string& logicalName = opened->logicalName;
    const std::string entityName = GetValueFromXml(root, Processor::tagEntityName, false);
    const std::string smartIndex = root.child_value(Processor::tagSmartIndex);

    // Without the object-model root no reference can be made; that is
    // reported like a refused creation.
    const auto domRoot = domAccess->GetDomRoot();
    // Each step passes null on, so a missing root, a missing collection and a refused creation all
    // end in the one error report below.
    const auto references = domRoot ? domRoot->GetChannelRefs_ptr() : nullptr;
    const auto reference =
        references ? references->AddChannelRef_ptr(logicalName, entityName, smartIndex, AMO_INVALID_ID) : nullptr;
    if (!reference) {
        report.Error(FileName(file) + ": Unable to create channel reference  " + logicalName + " for component " +
                     component->GetName());
        return false;
    }
    if (!Walk::Record(*this, file, report, entityId, reference->GetObjectID(), component->GetObjectID()))
        return false;
    if (!component->channelRefs.Add(*reference)) {
        report.Error(FileName(file) + ": Couldn't add channel reference to component!");
        return false;
    }
    reference->SetEnabled(enabled);
    // The owner is kept as an object id, where a channel holds a pointer to its component.
    reference->owningComponentId = component->GetObjectID();
    reference->SetVisible(BoolStringToBoolValue(root.child_value(Processor::tagVisible)));
    ExtractParameterSetFromXmlDocument(opened->document, reference->GetObjectID(), reference);

    // Associations are optional: a missing "channels" folder or association files that can't be
    // read do not fail the reference, and the lambda returns true in every case.
    return Walk::GuardFilesystem(report, [&] {
        const auto folder = GetAppropriateDirectoryPath(file.Path()) / "channels";
        if (boost::filesystem::exists(folder))
            if (auto channels = file.Directory(folder))
                ProcessComponentChannelRefAssociations(*channels, *reference, entityId);
        return true;
    });
}

// Gathers the GUID at the far end of each association. The channels behind them may not have been
// read yet, so looking them up here could miss some.
void EboConfigLib::ProcessComponentChannelRefAssociations(const IXmlFileLoader& folder, const AmoChannelRef& reference,
                                                          const std::string& entityId)
{
    std::vector<std::string> uids;
    auto it = folder.begin();
    const auto last = folder.end();
    for (; *it != *last; ++*it) {
        if (!it->IsRegularFileWithExtension(".assoc"))
            continue;
        std::array<AssociationEntry, 2> ends;
        // An association that can't be processed is left out and the walk goes on with the next
        // file.
        if (!ProcessAssociation(*it, ends))
            continue;
        // The reference may stand at either end, so the other end is taken. For the entity id "A",
        // the ends "A", "B" and the ends "B", "A" both give "B". If neither end matches, the first
        // one is used.
        uids.push_back(ends[0].uid == entityId ? ends[1].uid : ends[0].uid);
    }
    // References without associations are not queued, so an empty queue means that there is
    // nothing to bind.
    if (!uids.empty())
        componentWalk.channelRefAssociations.emplace_back(reference.GetObjectID(), std::move(uids));
}

// Must run after the channels have been read, since it resolves the queued GUIDs through
// guidIdMap. It returns false if the object model or a queued reference is gone, but not for a
// GUID it can't resolve.
bool EboConfigLib::BindChannelRefAssociations()
{
    // Tested before the object model is fetched, so a project without associations succeeds even
    // when there is no model.
    if (componentWalk.channelRefAssociations.empty())
        return true;
    const auto dom = domAccess ? domAccess->GetDom() : nullptr;
    if (!dom)
        return false;
    auto& objects = dom->GetObjectMap();
    for (const auto& [referenceId, uids] : componentWalk.channelRefAssociations) {
        // The queue holds ids, not pointers, so the reference is looked up again. A missing one
        // ends the binding, and the entries after it stay unbound.
        const auto reference = objects.GetObjectFromID_ptr<AmoChannelRef>(referenceId);
        if (!reference)
            return false;
        for (const auto& uid : uids) {
            const auto found = guidIdMap.FindId(uid);
            // A GUID without a known id is passed over, leaving the reference as it was.
            if (!found)
                continue;
            if (const auto channel = objects.GetObjectFromID_ptr<AmoChannel>(*found)) {
                // There is one target per reference: if several GUIDs lead to channels, each
                // overwrites the one before and the last stays. The type is copied along with the
                // id so that the two match.
                reference->channelId = channel->GetObjectID();
                reference->channelType = channel->channelTypeUrn;
            }
        }
    }
    return true;
}

} // namespace Lurn
