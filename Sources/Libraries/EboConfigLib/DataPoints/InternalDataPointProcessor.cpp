#include "DataPoints/InternalDataPointProcessor.h"

#include "Log.h"
#include "PathText.h"

#include "AmoModel.h"

#include <stdexcept>

namespace Lurn {

using ConfigServiceClient::SrvcDataPoint;

namespace {

std::string AddressText(std::uint16_t address)
{
    return address == 0 ? std::string("<none>") : AmoKnxDP::StringFromAddress(address, false);
}

} // namespace

bool InternalDataPointProcessor::ReadInternalDataPoint(const IXmlFileLoader::IIterator& file, SrvcDataPoint& record)
{
    return ReadDataPointFile(file, tagInternalDataPoint, ": Internal datapoint configuration is empty!",
                             ": Internal datapoint has invalid configuration!", record, Reporter(__func__, &messages));
}

bool InternalDataPointProcessor::ProcessInternalDataPoints(const IXmlFileLoader& folder, AmoChannel* channel,
                                                           std::unordered_map<std::uint32_t, KNXADR>& knxAddressMap)
{
    const Reporter report(__func__, &messages);
    report.Log(LogLevel::Trace,
               [&] { return "Reading Internal DataPoints from path " + Quoted(folder.Path()) + "..."; });
    if (!channel)
        throw std::logic_error("BUG: internal data points read without a channel");
    const AmoIdArray& dataPoints = channel->DataPoints();
    std::size_t position = 0;
    // A filesystem error leaves the rest of the folder unread: the channel is not configured.
    return GuardFilesystem(report, [&] {
        return ForEachXmlFile(folder, [&](const IXmlFileLoader::IIterator& file) {
            report.Log(LogLevel::Trace, [&] { return "XML file found: " + Quoted(file.Path()); });
            SrvcDataPoint record("", "", "", "", true);
            if (!ReadInternalDataPoint(file, record))
                return true;
            if (dataPoints.GetCount() <= position) {
                report.Error("To many internal datapoints configured!");
                return false;
            }
            const auto container = channel->container.lock();
            const auto dataPoint = std::dynamic_pointer_cast<AmoVarDP>(
                container ? container->GetObject_ptr(dataPoints.GetObjectIDAt(position)) : nullptr);
            if (!dataPoint) {
                report.Error("Internal data point with index " + std::to_string(position) + " is NULL.");
                return false;
            }
            if (!RecordDataPoint(file.Path(), record.entityId, dataPoint->GetObjectID(), channel->GetObjectID(), guidIdMap,
                                 parentChildMap, guidFiles, report))
                return false;
            record.ApplyValuesToInternalDP(*dataPoint);
            if (record.knxIntegration && !AddKnxIntegration(record, *dataPoint, *channel, knxAddressMap, report))
                return false;
            ++position;
            return true;
        });
    });
}

bool InternalDataPointProcessor::AddKnxIntegration(const SrvcDataPoint& record, const AmoVarDP& dataPoint,
                                                   const AmoChannel& channel,
                                                   std::unordered_map<std::uint32_t, KNXADR>& knxAddressMap,
                                                   const Reporter& report)
{
    const std::string name = channel.GetName() + ":" + dataPoint.GetName();
    if (record.knxDptText.empty()) {
        report.Log(LogLevel::Info, "KNX integration enabled for data point " + name + " but no DPT set");
        return true;
    }
    KNXADR address;
    if (!ParseDpt(record.knxDptText, address.dpt)) {
        report.Error("Invalid KNX DPT '" + record.knxDptText + "' configured at data point " + name);
        return false;
    }
    if (record.sizeInBit != 0)
        address.dpt.size = record.sizeInBit;
    if (!record.readGroupAddress.address.empty())
        address.read = AmoKnxDP::AddressFromString(record.readGroupAddress.address);
    if (!record.writeGroupAddress.address.empty())
        address.write = AmoKnxDP::AddressFromString(record.writeGroupAddress.address);
    if (address.read == 0 && address.write == 0) {
        report.Log(LogLevel::Info,
                   "KNX integration enabled for data point " + name + " but no read or write address set.");
        return true;
    }
    report.Log(LogLevel::Info,
               "Using KNX integration for internal data point " + name + " with DPT " +
                   std::to_string(address.dpt.main) + "." + std::to_string(address.dpt.sub) + ", write address " +
                   AddressText(address.write) + " and read address " + AddressText(address.read));
    knxAddressMap.emplace(dataPoint.GetObjectID(), std::move(address));
    return true;
}

} // namespace Lurn
