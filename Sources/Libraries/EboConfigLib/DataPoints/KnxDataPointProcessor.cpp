#include "DataPoints/KnxDataPointProcessor.h"

#include "Log.h"
#include "PathText.h"

#include "AmoModel.h"

#include <fmt/format.h>
#include <algorithm>
#include <vector>

namespace Lurn {

using ConfigServiceClient::SrvcKnxDataPoint;

KnxDataPointProcessor::KnxDataPointProcessor(ErrorMessageContainer& messages, const KnxValueConverter* converter,
                                             GuidIdBimap* guidIdMap, ParentChildBimap* parentChildMap,
                                             GuidFiles* guidFiles)
    : DataPointProcessor(messages), converter(converter), guidIdMap(guidIdMap), parentChildMap(parentChildMap),
      guidFiles(guidFiles)
{
    const Reporter report(__func__);
    if (!converter)
        report.Log(LogLevel::Error, "KnxValueConverter is not initialized. Unable to validate DPTs during processing "
                                    "of EBO configuration.");
}

bool KnxDataPointProcessor::ProcessKnxDataPoints(const IXmlFileLoader& folder, AmoChannel& channel, bool byName)
{
    const Reporter report(__func__, &messages);
    report.Log(LogLevel::Trace, [&] { return "Reading KNX DataPoints from path " + Quoted(folder.Path()) + "..."; });
    // A filesystem error leaves the rest of the folder unread: the channel is not configured.
    return GuardFilesystem(report, [&] {
        return byName ? BindByName(folder, channel, report) : BindOwnDataPoints(folder, channel, report);
    });
}

bool KnxDataPointProcessor::BindByName(const IXmlFileLoader& folder, AmoChannel& channel, const Reporter& report)
{
    const AmoIdArray& dataPoints = channel.DataPoints();
    std::size_t position = 0;
    return ForEachXmlFile(folder, [&](const IXmlFileLoader::IIterator& file) {
        SrvcKnxDataPoint record("", "", "", "", true);
        if (!ReadListed(file, record, report))
            return true;
        if (dataPoints.GetCount() <= position) {
            report.Error("Too many KNX data points configured!");
            return false;
        }
        auto dataPoint = std::dynamic_pointer_cast<AmoKnxDP>(dataPoints.Get_ptr(record.logicalName));
        if (!dataPoint) {
            report.Log(LogLevel::Info, "Data point " + record.logicalName + " not found in channel " +
                                           channel.GetName() + ", accessing by index instead.");
            dataPoint = std::dynamic_pointer_cast<AmoKnxDP>(dataPoints.GetObjectAt_ptr(position, 0));
        }
        if (!Configure(file.Path(), record, dataPoint.get(), position, channel, report))
            return false;
        ++position;
        return true;
    });
}

bool KnxDataPointProcessor::BindOwnDataPoints(const IXmlFileLoader& folder, AmoChannel& channel,
                                              const Reporter& report)
{
    // The listing order is the file system's, and a file made on the device
    // has a random name: its logical name, not its place in the listing,
    // says which data point it configures. A name that no data point has,
    // or that an earlier file took, leaves the file the first data point
    // that no file took, in the channel's order; without matching names
    // this is binding by position.
    struct Listed {
        explicit Listed(const boost::filesystem::path& file) : file(file), record("", "", "", "", true) {}
        boost::filesystem::path file;
        SrvcKnxDataPoint record;
        std::shared_ptr<AmoKnxDP> dataPoint;
    };
    // A channel has a file for each of its data points, as a rule: room
    // for that many spares the moves of the records as the list grows. Each
    // record is read where it stays.
    const AmoIdArray& dataPoints = channel.DataPoints();
    std::vector<Listed> files;
    files.reserve(dataPoints.GetCount());
    ForEachXmlFile(folder, [&](const IXmlFileLoader::IIterator& file) {
        Listed& listed = files.emplace_back(file.Path());
        if (!ReadListed(file, listed.record, report))
            files.pop_back();
        return true;
    });
    // The ids of the data points that a file took, in order: a channel has
    // few, and a sorted list needs no node per id.
    std::vector<std::uint32_t> taken;
    taken.reserve(files.size());
    const auto isTaken = [&taken](std::uint32_t id) { return std::binary_search(taken.begin(), taken.end(), id); };
    const auto take = [&taken](std::uint32_t id) {
        const auto at = std::lower_bound(taken.begin(), taken.end(), id);
        if (at != taken.end() && *at == id)
            return false;
        taken.insert(at, id);
        return true;
    };
    // The channel's data points, looked up once in the channel's order: each
    // file's name is matched against them, as a lookup by name would (the
    // first of a name answers), and a file without a match takes one by
    // position from them.
    const auto objects = dataPoints.GetObjects_ptr<AmoObject>();
    const auto byName = [&objects](std::string_view name) -> std::shared_ptr<AmoKnxDP> {
        for (const auto& object : objects)
            if (object && object->GetName() == name)
                return std::dynamic_pointer_cast<AmoKnxDP>(object);
        return nullptr;
    };
    for (Listed& listed : files) {
        auto named = byName(listed.record.logicalName);
        if (named && take(named->GetObjectID()))
            listed.dataPoint = std::move(named);
    }
    std::size_t free = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Listed& listed = files[i];
        if (dataPoints.GetCount() <= i) {
            report.Error("Too many KNX data points configured!");
            return false;
        }
        if (!listed.dataPoint) {
            while (free < dataPoints.GetCount() && isTaken(dataPoints.GetObjectIDAt(free)))
                ++free;
            if (free < objects.size())
                listed.dataPoint = std::dynamic_pointer_cast<AmoKnxDP>(objects[free]);
            if (listed.dataPoint)
                (void)take(listed.dataPoint->GetObjectID());
        }
        if (!Configure(listed.file, listed.record, listed.dataPoint.get(), free, channel, report))
            return false;
    }
    return true;
}

bool KnxDataPointProcessor::ReadListed(const IXmlFileLoader::IIterator& file, SrvcKnxDataPoint& record,
                                       const Reporter& report)
{
    report.Log(LogLevel::Trace, [&] { return "XML file found: " + Quoted(file.Path()); });
    return ReadKnxDataPoint(file, record);
}

bool KnxDataPointProcessor::Configure(const boost::filesystem::path& file, const SrvcKnxDataPoint& record,
                                      AmoKnxDP* dataPoint, std::size_t position, const AmoChannel& channel,
                                      const Reporter& report)
{
    if (!dataPoint) {
        report.Error(fmt::format("Failed to get KNX data point by name '{}' or by index {}", record.logicalName,
                                 position));
        return false;
    }
    if (!RecordDataPoint(file, record.entityId, dataPoint->GetObjectID(), channel.GetObjectID(), guidIdMap,
                         parentChildMap, guidFiles, report))
        return false;
    record.ApplyValuesToKnxDP(*dataPoint);
    return true;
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
