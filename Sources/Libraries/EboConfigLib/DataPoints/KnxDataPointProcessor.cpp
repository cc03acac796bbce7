#include "DataPoints/KnxDataPointProcessor.h"

#include "Log.h"
#include "PathText.h"

#include "AmoModel.h"

#include <fmt/format.h>

namespace Lurn {

using ConfigServiceClient::SrvcKnxDataPoint;

KnxDataPointProcessor::KnxDataPointProcessor(ErrorMessageContainer& messages, const KnxValueConverter* converter,
                                             GuidIdBimap* guidIdMap, ParentChildBimap* parentChildMap,
                                             GuidFiles* guidFiles)
    : DataPointProcessor(messages), converter(converter), guidIdMap(guidIdMap), parentChildMap(parentChildMap),
      guidFiles(guidFiles)
{
    if (!converter)
        LURN_LOG(LogLevel::Error, "KnxValueConverter is not initialized. Unable to validate DPTs during processing "
                                  "of EBO configuration.");
}

bool KnxDataPointProcessor::ProcessKnxDataPoints(const IXmlFileLoader& folder, AmoChannel& channel, bool byName)
{
    const Reporter report(__func__, &messages);
    LURN_LOG(LogLevel::Trace, "Reading KNX DataPoints from path " + Quoted(folder.Path()) + "...");
    const AmoIdArray& dataPoints = channel.DataPoints();
    std::size_t position = 0;
    // A filesystem error leaves the rest of the folder unread: the channel is not configured.
    return GuardFilesystem(report, [&] {
        return ForEachXmlFile(folder, [&](const IXmlFileLoader::IIterator& file) {
            report.Log(LogLevel::Trace, [&] { return "XML file found: " + Quoted(file.Path()); });
            SrvcKnxDataPoint record("", "", "", "", true);
            if (!ReadKnxDataPoint(file, record))
                return true;
            if (dataPoints.GetCount() <= position) {
                report.Error("Too many KNX data points configured!");
                return false;
            }
            std::shared_ptr<AmoKnxDP> dataPoint;
            if (byName) {
                dataPoint = std::dynamic_pointer_cast<AmoKnxDP>(dataPoints.Get_ptr(record.logicalName));
                if (!dataPoint)
                    report.Log(LogLevel::Info,
                               "Data point " + record.logicalName + " not found in channel " + channel.GetName() +
                                   ", accessing by index instead.");
            }
            if (!dataPoint)
                dataPoint = std::dynamic_pointer_cast<AmoKnxDP>(dataPoints.GetObjectAt_ptr(position, 0));
            if (!dataPoint) {
                const std::string text = fmt::format("Failed to get KNX data point by name '{}' or by index {}",
                                                     record.logicalName, position);
                report.Error(text);
                return false;
            }
            if (!RecordDataPoint(file, record.entityId, dataPoint->GetObjectID(), channel.GetObjectID(), guidIdMap,
                                 parentChildMap, guidFiles, report))
                return false;
            record.ApplyValuesToKnxDP(*dataPoint);
            ++position;
            return true;
        });
    });
}

bool KnxDataPointProcessor::ReadKnxDataPoint(const IXmlFileLoader::IIterator& file, SrvcKnxDataPoint& record)
{
    if (!ReadDataPointFile(file, tagKnxDataPoint, ": KnxDataPoint configuration is empty!",
                           ": KnxDataPoint has invalid configuration!", record, Reporter(__func__, &messages)))
        return false;
    if (!ParseDpt(record))
        return false;
    return ValidateDpt(record);
}

namespace {

// Digits before the first '.', and something after it.
bool DptTextIsWellFormed(const std::string& text)
{
    const auto dot = text.find('.');
    if (text.empty() || dot == std::string::npos || dot + 1 >= text.size())
        return false;
    for (std::size_t i = 0; i < dot; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

} // namespace

bool KnxDataPointProcessor::ParseDpt(SrvcKnxDataPoint& record)
{
    const Reporter report(__func__, &messages);
    if (DptTextIsWellFormed(record.knxDptText)) {
        if (auto dpt = KNXDPT::parse(record.knxDptText); dpt && dpt->main != 0) {
            record.dptMain = dpt->main;
            record.dptSub = dpt->sub;
            return true;
        }
    }
    report.Error("Invalid KNX DPT " + record.knxDptText + " configured at KnxDataPoint " + record.entityName);
    return false;
}

bool KnxDataPointProcessor::ValidateDpt(const SrvcKnxDataPoint& record)
{
    const Reporter report(__func__, &messages);
    if (!converter) {
        report.Warning("VakBasePlatform is not initialized. Unable to validate the KNX DPT.");
        return true;
    }
    const KnxValueConverter::Entry entry = converter->GetEntry(KNXDPT{0, record.dptMain, record.dptSub});
    if (entry.primary == AmoValueType_Unset) {
        report.Error("Unknown KNX DPT " + record.knxDptText + " configured at KnxDataPoint " + record.entityName);
        return false;
    }
    if (record.valueType == entry.primary || record.valueType == entry.alternative)
        return true;
    const std::string text = "Wrong value type configured at KnxDataPoint " + record.entityName + " for the KNX DPT " +
                             record.knxDptText + ": " + AMOVALUE::GetNameFromValueType(record.valueType) + " (" +
                             std::to_string(record.valueType) + ")" + " instead of expected " +
                             AMOVALUE::GetNameFromValueType(entry.primary) + " (" + std::to_string(entry.primary) + ")";
    report.Error(text);
    return false;
}

} // namespace Lurn
