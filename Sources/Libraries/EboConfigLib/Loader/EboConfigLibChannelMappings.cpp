// Channel mappings of a visualisation device: one mapping per file, with its
// channel, its parameters and its data point views.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/ObjectFile.h"

#include "ChannelDefinitions/EboChannelDefinitionParser.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

#include <algorithm>
#include <fmt/format.h>

namespace fs = boost::filesystem;

namespace Lurn {

// Shares its folder walk with the channel views: the walk is given the getter of the collection to
// fill and the member that handles one file, and supplies that member with the channel definition
// library.
bool EboConfigLib::ProcessChannelMappings(const IXmlFileLoader& folder)
{
    return Walk::ForEachFileWithDefinitions(*this, folder, Reporter(__func__, errorContainer),
                                            &AmoRoot::GetChannelMappings_ptr, &EboConfigLib::ProcessChannelMapping);
}

// Resolves the channel first, then creates the mapping, records it and reads its parameters. Last
// come the definition device and the data point views, in that order, because the views are read
// with the library that SelectDefinitionDevice has set to the device.
bool EboConfigLib::ProcessChannelMapping(const FileIterator& file, IChannelDef* library, AmoChannelMappings& mappings)
{
    const Reporter report(__func__, errorContainer);
    const std::string fileName = Walk::FileName(file);
    const auto opened = Walk::Open(
        *this, file, report,
        Walk::OneTextOpening(
            Processor::tagChannelMapping, "Channel mapping is empty! File: ",
            "Entity ID, entity name, logical name and type URNs must not be empty. File: ", file,
            {Processor::tagEntityName, Processor::tagUrn, Processor::tagChannelTypeUrn}));
    if (!opened)
        return false;
    const auto node = opened->root;
    const std::string& logicalName = opened->logicalName;
    const std::string entityName = node.child_value(Processor::tagEntityName);
    const std::string urn = node.child_value(Processor::tagUrn);
    const std::string typeUrn = node.child_value(Processor::tagChannelTypeUrn);
    const std::string channelUrn = node.child_value(Processor::tagChannelUrn);
    std::shared_ptr<AmoObject> channel;
    std::uint32_t channelId = 0xFFFFFFFF;
    // The channel is optional. Without a URN the mapping is created with 0xFFFFFFFF as its channel
    // id; a URN that is given but unknown fails the file before any mapping exists.
    if (!channelUrn.empty()) {
        channel = platform->GetObjectByUrn_ptr(channelUrn);
        if (!channel) {
            report.Error(fmt::format("Unknown channel Urn = {}. File: {}", channelUrn, fileName));
            return false;
        }
        channelId = channel->GetObjectID();
    }
    const auto mapping =
        mappings.AddChannelMapping_ptr(logicalName, channelId, typeUrn, urn, entityName, "", 0xFFFFFFFF);
    if (!mapping) {
        report.Error(fmt::format("Failed to create channel mapping. File: {}", fileName));
        return false;
    }
    // The link back: the mapping holds the channel's id, and the channel gets the mapping's DOM id
    // as decimal text in its metadata.
    if (channel)
        channel->SetMetaData("ChannelMappingId", std::to_string(mapping->GetObjectID()));
    if (!Walk::Record(*this, file, report, opened->entityId, mapping->GetObjectID(), mappings.GetObjectID()))
        return false;
    ExtractParameterSetFromXmlDocument(opened->document, mapping->GetObjectID(),
                                       std::shared_ptr<HasParameterSet>(mapping));

    const fs::path folder = GetAppropriateDirectoryPath(file.Path());
    // Looks for the "devices" folder below the mapping's own folder. A mapping without one passes
    // and leaves the library's device as it was.
    if (!SelectDefinitionDevice(
            file, [&](const char* name) { return file.Directory(folder / name); }, library, logicalName, report))
        return false;
    // A missing "datapointviews" folder is a success; the short circuit also keeps the null
    // pointer from being dereferenced. The channel URN passed on is empty for a mapping without a
    // channel.
    return Walk::GuardFilesystem(report, [&] {
        auto dataPointViews = file.Directory(folder / "datapointviews");
        return !dataPointViews || ProcessDataPointViews(*dataPointViews, library, *mapping, channelUrn);
    });
}

} // namespace Lurn
