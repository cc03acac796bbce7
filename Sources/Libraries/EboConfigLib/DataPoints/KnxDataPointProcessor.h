#pragma once
// Configures the KNX data points of one channel from the files of its
// folder "knxdatapoints", checking each datapoint type against the value
// type of the data point.

#include "DataPoints/DataPointProcessor.h"
#include "Core/IdMaps.h"
#include "XmlFileLoader.h"

#include "KnxValueConverter.h"

class AmoChannel;
class AmoKnxDP;

namespace Lurn {

class KnxDataPointProcessor : public DataPointProcessor {
public:
    // Every pointer may be null: without a converter datapoint types are not
    // checked against value types, without a map nothing is recorded in it,
    // without the load's file record GUIDs are not checked for repeats.
    KnxDataPointProcessor(ErrorMessageContainer& messages, const KnxValueConverter* converter,
                          GuidIdBimap* guidIdMap, ParentChildBimap* parentChildMap, GuidFiles* guidFiles = nullptr);

    // Binds every readable file to a KNX data point of the channel and
    // applies it. byName (a component's channel): the data point of the
    // file's logical name, else the one at the file's position in the walk.
    // Otherwise (a device's channel): the data point of the file's logical
    // name unless an earlier file has it, else the first one that no file
    // has. False when the channel has too few KNX data points, a file cannot
    // be bound, or the folder cannot be walked; unreadable files are
    // reported and skipped.
    [[nodiscard]] bool ProcessKnxDataPoints(const IXmlFileLoader& folder, AmoChannel& channel, bool byName);

    // Reads one file; true when it is acceptable and its datapoint type valid.
    [[nodiscard]] bool ReadKnxDataPoint(const IXmlFileLoader::IIterator& file,
                                        ConfigServiceClient::SrvcKnxDataPoint& record);

    using DataPointProcessor::ParseDpt;
    // Checks the record's datapoint-type text and stores its numbers.
    [[nodiscard]] bool ParseDpt(ConfigServiceClient::SrvcKnxDataPoint& record);
    // True when the converter knows the datapoint type and it fits the
    // record's value type.
    [[nodiscard]] bool ValidateDpt(const ConfigServiceClient::SrvcKnxDataPoint& record);

private:
    [[nodiscard]] bool BindByName(const IXmlFileLoader& folder, AmoChannel& channel, const Reporter& report);
    [[nodiscard]] bool BindOwnDataPoints(const IXmlFileLoader& folder, AmoChannel& channel, const Reporter& report);
    // ReadKnxDataPoint on a file of the walk, which is logged.
    [[nodiscard]] bool ReadListed(const IXmlFileLoader::IIterator& file, ConfigServiceClient::SrvcKnxDataPoint& record,
                                  const Reporter& report);
    // Records the file's data point in the maps and applies the record; a
    // missing data point (none at the position) is reported.
    [[nodiscard]] bool Configure(const boost::filesystem::path& file,
                                 const ConfigServiceClient::SrvcKnxDataPoint& record, AmoKnxDP* dataPoint,
                                 std::size_t position, const AmoChannel& channel, const Reporter& report);

    const KnxValueConverter* converter;
    GuidIdBimap* guidIdMap;
    ParentChildBimap* parentChildMap;
    GuidFiles* guidFiles;
};

} // namespace Lurn
