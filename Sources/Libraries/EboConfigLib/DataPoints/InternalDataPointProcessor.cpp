#include "DataPoints/InternalDataPointProcessor.h"

#include "Log.h"
#include "PathText.h"

#include "AmoModel.h"

#include <boost/filesystem/exception.hpp>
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
    const std::string fileName = file.Path().filename().string();
    const auto document = file.Load();
    if (!document) {
        AddLoadFromXmlError(fileName);
        return false;
    }
    const pugi::xml_node element = document->child(tagInternalDataPoint);
    if (!element) {
        const std::string text = fileName + ": Internal datapoint configuration is empty!";
        LURN_LOG(LogLevel::Error, text);
        AddMessageToContainer(text, false);
        return false;
    }
    if (ReadDataPoint(element, record))
        return true;
    const std::string text = fileName + ": Internal datapoint has invalid configuration!";
    AddMessageToContainer(text, false);
    LURN_LOG(LogLevel::Error, text);
    return false;
}

bool InternalDataPointProcessor::ProcessInternalDataPoints(const IXmlFileLoader& folder, AmoChannel* channel,
                                                           std::unordered_map<std::uint32_t, KNXADR>& knxAddressMap)
{
    LURN_LOG(LogLevel::Trace, "Reading Internal DataPoints from path " + Quoted(folder.Path()) + "...");
    if (!channel)
        throw std::logic_error("BUG: internal data points read without a channel");
    const AmoIdArray& dataPoints = channel->DataPoints();
    std::size_t position = 0;
    try {
        return ForEachXmlFile(folder, [&](const IXmlFileLoader::IIterator& file) {
            LURN_LOG_AS(LogLevel::Trace, "XML file found: " + Quoted(file.Path()), "ProcessInternalDataPoints");
            SrvcDataPoint record("", "", "", "", true);
            if (!ReadInternalDataPoint(file, record))
                return true;
            if (dataPoints.GetCount() <= position) {
                const std::string text = "To many internal datapoints configured!";
                LURN_LOG_AS(LogLevel::Error, text, "ProcessInternalDataPoints");
                AddMessageToContainer(text, false);
                return false;
            }
            const auto container = channel->container.lock();
            const auto dataPoint = std::dynamic_pointer_cast<AmoVarDP>(
                container ? container->GetObject_ptr(dataPoints.GetObjectIDAt(position)) : nullptr);
            if (!dataPoint) {
                const std::string text = "Internal data point with index " + std::to_string(position) + " is NULL.";
                LURN_LOG_AS(LogLevel::Error, text, "ProcessInternalDataPoints");
                AddMessageToContainer(text, false);
                return false;
            }
            if (guidIdMap)
                guidIdMap->insert(GuidIdBimap::value_type(record.entityId, dataPoint->GetObjectID()));
            if (parentChildMap)
                parentChildMap->insert(ParentChildBimap::value_type(channel->GetObjectID(), dataPoint->GetObjectID()));
            record.ApplyValuesToInternalDP(*dataPoint);
            if (record.knxIntegration && !AddKnxIntegration(record, *dataPoint, *channel, knxAddressMap))
                return false;
            ++position;
            return true;
        });
    } catch (const boost::filesystem::filesystem_error& error) {
        // The rest of the folder is unread: the channel is not configured.
        const std::string text =
            std::string("[EboConfigLib::ProcessInternalDataPoints] Exception occurred: ") + error.what();
        LURN_LOG(LogLevel::Error, text);
        AddMessageToContainer(text, false);
        return false;
    }
}

bool InternalDataPointProcessor::AddKnxIntegration(const SrvcDataPoint& record, const AmoVarDP& dataPoint,
                                                   const AmoChannel& channel,
                                                   std::unordered_map<std::uint32_t, KNXADR>& knxAddressMap)
{
    const std::string name = channel.GetName() + ":" + dataPoint.GetName();
    if (record.knxDptText.empty()) {
        LURN_LOG_AS(LogLevel::Info, "KNX integration enabled for data point " + name + " but no DPT set",
                    "ProcessInternalDataPoints");
        return true;
    }
    KNXADR address;
    if (!ParseDpt(record.knxDptText, address.dpt)) {
        const std::string text = "Invalid KNX DPT '" + record.knxDptText + "' configured at data point " + name;
        AddMessageToContainer(text, false);
        LURN_LOG_AS(LogLevel::Error, text, "ProcessInternalDataPoints");
        return false;
    }
    if (record.sizeInBit != 0)
        address.dpt.size = record.sizeInBit;
    if (!record.readGroupAddress.address.empty())
        address.read = AmoKnxDP::AddressFromString(record.readGroupAddress.address);
    if (!record.writeGroupAddress.address.empty())
        address.write = AmoKnxDP::AddressFromString(record.writeGroupAddress.address);
    if (address.read == 0 && address.write == 0) {
        LURN_LOG_AS(LogLevel::Info,
                    "KNX integration enabled for data point " + name + " but no read or write address set.",
                    "ProcessInternalDataPoints");
        return true;
    }
    LURN_LOG_AS(LogLevel::Info,
                "Using KNX integration for internal data point " + name + " with DPT " +
                    std::to_string(address.dpt.main) + "." + std::to_string(address.dpt.sub) + ", write address " +
                    AddressText(address.write) + " and read address " + AddressText(address.read),
                "ProcessInternalDataPoints");
    knxAddressMap.emplace(dataPoint.GetObjectID(), std::move(address));
    return true;
}

} // namespace Lurn
