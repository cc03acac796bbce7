// The device data points of a channel: the data points the device itself
// provides, configured by logical name (save flag, start value, KNX
// integration).

#include "Lifecycle/EboConfigLib.h"

#include "DataPoints/DataPointProcessor.h"
#include "Log.h"
#include "NumberScan.h"
#include "PathText.h"
#include "Core/Processor.h"
#include "Loader/ObjectFile.h"

#include "AmoModel.h"

#include <boost/algorithm/string/predicate.hpp>
#include <fmt/format.h>

namespace Lurn {

namespace {

std::string AddressText(std::uint16_t address)
{
    return address == 0 ? std::string("<none>") : AmoKnxDP::StringFromAddress(address, false);
}

} // namespace

bool EboConfigLib::ProcessDeviceDataPoints(const IXmlFileLoader& folder, AmoChannel* channel)
{
    const Reporter report(__func__, errorContainer);
    report.Log(LogLevel::Trace, [&] { return "Directory '" + folder.Path().string() + "'"; });
    if (!channel) {
        report.Log(LogLevel::Error, "Channel is null. Directory '" + folder.Path().string() + "'");
        return true;
    }
    const std::string& channelName = channel->GetName();

    // KNX integration of one data point; false for an invalid datapoint type.
    const auto addKnxIntegration = [&](const pugi::xml_node& element, const AmoDP& dataPoint,
                                       const std::string& name) {
        const std::string dptText = GetValueFromXml(element, Processor::tagKnxDpt, true);
        if (dptText.empty()) {
            report.Log(LogLevel::Info,
                       "KNX integration enabled for data point " + channelName + ":" + name + " but no DPT set");
            return true;
        }
        KNXADR address;
        if (!DataPointProcessor::ParseDpt(dptText, address.dpt)) {
            const std::string text =
                fmt::format("Invalid KNX DPT '{}' configured at data point {}:{}", dptText, channelName, name);
            report.Error(text);
            return false;
        }
        const std::string_view sizeText = element.child(Processor::tagSizeInBit).child_value();
        if (!sizeText.empty() && sizeText.front() >= '0' && sizeText.front() <= '9') {
            if (auto size = ScanNumber<std::uint8_t>(sizeText)) {
                address.dpt.size = *size;
            } else {
                // Too large for a size in bits: the datapoint type's own size stays.
                const std::string text = channelName + ":" + name + ": " +
                                         fmt::format("XML tag '{}' has invalid value: '{}'.", Processor::tagSizeInBit,
                                                     sizeText) +
                                         " The size of the KNX DPT is kept.";
                report.Warning(text);
            }
        }
        address.read = AmoKnxDP::AddressFromString(element.child(Processor::tagReadGroupAddress).child_value());
        address.write = AmoKnxDP::AddressFromString(element.child(Processor::tagWriteGroupAddress).child_value());
        for (const pugi::xml_node& listener :
             element.child(Processor::tagListenerGroupAddresses).children(Processor::tagGroupAddress))
            address.listeners.push_back(AmoKnxDP::AddressFromString(listener.child_value()));
        if (address.read == 0 && address.write == 0 && address.listeners.empty()) {
            report.Log(LogLevel::Info,
                       "KNX integration enabled for data point " + channelName + ":" + name +
                           " but no read, write or listen address set.");
            return true;
        }
        report.Log(LogLevel::Info,
                   "Using KNX integration for device data point " + channelName + ":" + name + " with DPT " +
                       std::to_string(address.dpt.main) + "." + std::to_string(address.dpt.sub) + ", write address " +
                       AddressText(address.write) + " and read address " + AddressText(address.read));
        knxAddressMap.emplace(dataPoint.GetObjectID(), std::move(address));
        return true;
    };

    // A filesystem error leaves the rest of the folder unread: the channel is not configured.
    return GuardFilesystem(report, [&] {
        return ForEachXmlFile(folder, [&](const IXmlFileLoader::IIterator& file) {
            report.Log(LogLevel::Trace, [&] { return "XML file found: " + Quoted(file.Path()); });
            const std::string fileName = file.Path().filename().string();
            const auto document = file.Load();
            if (!document) {
                AddLoadFromXmlError(fileName);
                return false;
            }
            const pugi::xml_node element = document->child(Processor::tagDeviceDataPoint);
            if (!element) {
                report.Log(LogLevel::Error,
                           channelName + ": Device data point without configuration! (" + fileName + ")");
                return false;
            }
            const std::string name = GetValueFromXml(element, Processor::tagLogicalName, false);
            if (name.empty()) {
                report.Error(channelName + ": LogicalName is empty! (" + fileName + ")");
                return false;
            }
            const auto dataPoint = std::dynamic_pointer_cast<AmoDP>(channel->DataPoints().Get_ptr(name));
            if (!dataPoint) {
                const std::string text = channelName + ": Device data point with logical name " + name +
                                         " does not exist! (" + fileName + ")";
                report.Report(LogLevel::Error, text, SyslogSeverity::Warning);
                return true;
            }
            const std::string entityId = element.child(Processor::tagEntityId).child_value();
            if (entityId.empty()) {
                report.Error(file.Path().string() + ": EntityId is empty!");
                return false;
            }
            if (!Walk::Record(*this, file, report, entityId, dataPoint->GetObjectID(), channel->GetObjectID()))
                return false;

            if (const pugi::xml_node saveValue = element.child(Processor::tagSaveValue))
                dataPoint->SaveValue(saveValue.text().as_bool(false));
            const std::string valueText = element.child(Processor::tagValue).child_value();
            if (dataPoint->SaveValue() && !valueText.empty()) {
                std::string text = valueText;
                AMOVALUE::EnsureUTF8(text);
                AMOVALUE value(dataPoint->GetValueType());
                if (value.Assign(AMOVALUE(text))) {
                    dataPoint->SetValue(value, true, true, "");
                } else {
                    // A value that does not fit the data point's type would
                    // replace the saved one with nothing: keep the old one.
                    const std::string message = channelName + ": Value '" + text + "' of device data point " + name +
                                                " does not fit its value type and is not set. (" + fileName + ")";
                    report.Warning(message);
                }
            }

            const bool knxIntegration =
                boost::algorithm::iequals(GetValueFromXml(element, Processor::tagKnxIntegration, true), "true");
            return !knxIntegration || addKnxIntegration(element, *dataPoint, name);
        });
    });
}

} // namespace Lurn
