// Channels of the own sub-devices: found by name (or created from their
// object id), configured, their data points read, and function channels
// filed for the configuration after the walk.

#include "Loader/ObjectFile.h"

#include "DataPoints/InternalDataPointProcessor.h"
#include "DataPoints/KnxDataPointProcessor.h"
#include "NumberScan.h"

#include "AmoModel.h"

#include <array>
#include <utility>

namespace Lurn {

using Walk::FileName;

// Turns each file of a sub-device's channel folder into a configured channel object.
// ProcessChannels hands the files to ProcessChannel, which settles the object first, records its
// ids, fills in its settings and passes it on to ProcessChannelDataPoints. False reports a failure
// to the caller, whereas a channel that can be neither found nor created costs only a warning. The
// KNX and internal data point processors work on the same guidIdMap, parentChildMap and guidFiles
// members of the library.
bool EboConfigLib::ProcessChannels(const IXmlFileLoader& folder, AmoDevice& subDevice)
{
    const Reporter report(__func__, errorContainer);
    return Walk::ReadFiles(report, folder, [&](const FileIterator& file) { return ProcessChannel(file, subDevice); });
}

bool EboConfigLib::ProcessChannel(const FileIterator& file, AmoDevice& subDevice)
{
    const Reporter report(__func__, errorContainer);
    const auto opened = Walk::Open(*this, file, report,
                                   {.root = Processor::tagChannel,
                                    .noRoot = Walk::Problem("", file, ": Channel without configuration!"),
                                    .noEntityId = Walk::Problem("", file, ": ID is empty! File: ")});
    if (!opened)
        return false;
    const auto root = opened->root;
    const auto channelType =
        Walk::Require(root, Processor::tagChannelTypeUrn, {"", file, ": ChannelTypeUrn is empty! File: "}, report);
    if (!channelType)
        return false;
    // Filed before the channel object is looked up, so the entry stays in its list even if a later
    // step fails or skips the file. Channel types for which ListOf gives no list are not filed.
    if (auto list = FunctionChannelLists::ListOf(*channelType))
        (functionChannels.*list).push_back(ChannelInfo{file.Path().string(), subDevice});

    const auto logicalName = Walk::Require(root, Processor::tagLogicalName, {"", file, ": LogicalName is empty!"},
                                           report, Walk::Read::Logged);
    if (!logicalName)
        return false;

    // The cast gives null both for an unknown name and for an object that is not an AmoChannel;
    // both cases go on to creation.
    auto channel = std::dynamic_pointer_cast<AmoChannel>(subDevice.Channels().Get_ptr(*logicalName));
    if (!channel) {
        const auto objectId = ScanNumber<std::uint32_t>(root.child_value(Processor::tagObjectId));
        // Creation uses two consecutive ids, so the bound keeps the second one below
        // AMO_INVALID_ID as well. An object id of 4096 passes 4096 and 4097.
        if (objectId && *objectId < AMO_INVALID_ID - 1)
            channel = domAccess->CreateChannel_ptr(*channelType, 0x500041, 0xF000, *objectId, *objectId + 1);
        if (!channel) {
            // Returning true keeps one unmatched channel from failing the load; its parameters and
            // data points are not read.
            report.Warning(FileName(file) + ": Unable to find channel " + *logicalName +
                           " in sub device: " + subDevice.GetName());
            return true;
        }
        channel->SetName(*logicalName);
        // The sub-device is one already: no cast to find out.
        channel->device = std::static_pointer_cast<AmoDevice>(subDevice.shared_from_this());
        subDevice.Channels().Add(*channel);
        // Only channels created here get this mark; one found by name belongs to the sub-device
        // already and stays unmarked.
        channel->SetMetaData("DeleteOnEboCommisioning", "true");
    }

    if (!Walk::Record(*this, file, report, opened->entityId, channel->GetObjectID(), subDevice.GetObjectID()))
        return false;
    // An empty name in the file leaves the channel's present entity name untouched.
    if (std::string entityName = GetValueFromXml(root, Processor::tagEntityName, false); !entityName.empty())
        channel->entityName = std::move(entityName);
    if (const std::string handler = GetValueFromXml(root, Processor::tagFieldHandlerName, true); !handler.empty()) {
        // Only the first semicolon separates: "Blind;a=1;b=2" gives the handler "Blind" and the
        // parameters "a=1;b=2". Without a semicolon, substr(0, npos) takes the whole text.
        const auto separator = handler.find(';');
        channel->SetFieldHandler(handler.substr(0, separator));
        // Without a platform the handler name is still set, but its parameters are dropped.
        if (separator != std::string::npos && platform)
            platform->SetFieldHandlerParameters(*channel, handler.substr(separator + 1));
    }
    ExtractParameterSetFromXmlDocument(opened->document, channel->GetObjectID(), channel);
    channel->SetEnabled(BoolStringToBoolValue(root.child_value(Processor::tagEnabled)));
    channel->SetVisible(BoolStringToBoolValue(root.child_value(Processor::tagVisible)));

    return Walk::GuardFilesystem(
        report, [&] { return ProcessChannelDataPoints(file, GetAppropriateDirectoryPath(file.Path()), *channel); });
}

bool EboConfigLib::ProcessChannelDataPoints(const FileIterator& file, const boost::filesystem::path& folder,
                                            AmoChannel& channel)
{
    // The processors need a container by reference. When errorContainer is null they write into
    // this local one, whose messages end with the call.
    ErrorMessageContainer outsideALoad;
    ErrorMessageContainer& messages = errorContainer ? *errorContainer : outsideALoad;
    // The channel's folder is listed once; only the data point folders it
    // holds are opened, in a fixed order.
    std::unique_ptr<IXmlFileLoader> knx, internal, device;
    if (const auto own = file.Directory(folder)) {
        for (auto it = own->begin(), last = own->end(); *it != *last; ++*it) {
            const std::string name = it->Path().filename().string();
            // Names are compared exactly, in lower case; entries with other names are ignored.
            auto* slot = name == "knxdatapoints"        ? &knx
                         : name == "internaldatapoints" ? &internal
                         : name == "devicedatapoints"   ? &device
                                                        : nullptr;
            if (slot)
                *slot = it->Directory(it->Path());
        }
    }
    if (knx) {
        KnxDataPointProcessor processor(messages, platform ? &platform->GetKnxValueConverter() : nullptr,
                                        &guidIdMap, &parentChildMap, &guidFiles);
        if (!processor.ProcessKnxDataPoints(*knx, channel, false))
            return false;
    }
    if (internal) {
        InternalDataPointProcessor processor(messages, &guidIdMap, &parentChildMap, &guidFiles);
        if (!processor.ProcessInternalDataPoints(*internal, &channel, knxAddressMap))
            return false;
        // Set only after the internal data points were read successfully.
        channel.SetMetaData("InternalDps", "true");
    }
    if (device)
        return ProcessDeviceDataPoints(*device, &channel);
    return true;
}

} // namespace Lurn
