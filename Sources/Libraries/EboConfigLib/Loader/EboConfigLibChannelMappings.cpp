// Channel mappings of a visualisation device: one mapping per file, with its
// channel, its parameters and its data point views.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/WalkSupport.h"

#include "ChannelDefinitions/EboChannelDefinitionParser.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

#include <algorithm>
#include <fmt/format.h>

namespace fs = boost::filesystem;

namespace Lurn {

bool EboConfigLib::ProcessChannelMappings(const IXmlFileLoader& folder)
{
    const auto root = domAccess ? domAccess->GetDomRoot() : nullptr;
    const auto container = root ? root->GetChannelMappings_ptr() : nullptr;
    if (domAccess && !container) {
        LURN_LOG(LogLevel::Error, "DOM root pointer must not be NULL.");
        return false;
    }
    return Walk::ForEachFileWithDefinitions(*this, folder, "ProcessChannelMappings", [&](const FileIterator& file, IChannelDef* library) {
        return ProcessChannelMapping(file, library, *container);
    });
}

bool EboConfigLib::ProcessChannelMapping(const FileIterator& file, IChannelDef* library, AmoChannelMappings& mappings)
{
    const auto document = Walk::LoadFile(*this, file, "ProcessChannelMapping");
    if (!document)
        return false;
    const std::string fileName = Walk::FileName(file);
    const auto node = document->child(Processor::tagChannelMapping);
    if (!node) {
        LURN_REPORT(fmt::format("Channel mapping is empty! File: {}", fileName));
        return false;
    }
    const std::string entityId = node.child_value(Processor::tagEntityId);
    const std::string entityName = node.child_value(Processor::tagEntityName);
    const std::string logicalName = node.child_value(Processor::tagLogicalName);
    const std::string urn = node.child_value(Processor::tagUrn);
    const std::string typeUrn = node.child_value(Processor::tagChannelTypeUrn);
    if (entityId.empty() || entityName.empty() || logicalName.empty() || urn.empty() || typeUrn.empty()) {
        LURN_REPORT(fmt::format("Entity ID, entity name, logical name and type URNs must not be empty. File: {}", fileName));
        return false;
    }
    const std::string channelUrn = node.child_value(Processor::tagChannelUrn);
    std::shared_ptr<AmoObject> channel;
    std::uint32_t channelId = 0xFFFFFFFF;
    if (!channelUrn.empty()) {
        channel = platform->GetObjectByUrn_ptr(channelUrn);
        if (!channel) {
            LURN_REPORT(fmt::format("Unknown channel Urn = {}. File: {}", channelUrn, fileName));
            return false;
        }
        channelId = channel->GetObjectID();
    }
    const auto mapping =
        mappings.AddChannelMapping_ptr(logicalName, channelId, typeUrn, urn, entityName, "", 0xFFFFFFFF);
    if (!mapping) {
        LURN_REPORT(fmt::format("Failed to create channel mapping. File: {}", fileName));
        return false;
    }
    if (channel)
        channel->SetMetaData("ChannelMappingId", std::to_string(mapping->GetObjectID()));
    guidIdMap.insert({entityId, mapping->GetObjectID()});
    parentChildMap.insert({mappings.GetObjectID(), mapping->GetObjectID()});
    ExtractParameterSetFromXmlDocument(*document, mapping->GetObjectID(), std::shared_ptr<HasParameterSet>(mapping));

    const fs::path folder = GetAppropriateDirectoryPath(file.Path());
    if (!SelectDefinitionDevice(file, folder, library, logicalName, "ProcessChannelMapping"))
        return false;
    return Walk::GuardFilesystem(*this, "ProcessChannelMapping", [&] {
        auto dataPointViews = file.Directory(folder / "datapointviews");
        return !dataPointViews || ProcessDataPointViews(*dataPointViews, library, *mapping, channelUrn);
    });
}

} // namespace Lurn
