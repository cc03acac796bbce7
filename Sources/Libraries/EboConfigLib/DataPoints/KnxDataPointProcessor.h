#pragma once
// Configures the KNX data points of one channel from the files of its
// folder "knxdatapoints", checking each datapoint type against the value
// type of the data point.

#include "DataPoints/DataPointProcessor.h"
#include "Lifecycle/IdMaps.h"
#include "XmlFileLoader.h"

#include "KnxValueConverter.h"

class AmoChannel;

namespace Lurn {

class KnxDataPointProcessor : public DataPointProcessor {
public:
    // Every pointer may be null: without a converter datapoint types are not
    // checked against value types, without a map nothing is recorded in it,
    // without the load's file record GUIDs are not checked for repeats.
    KnxDataPointProcessor(ErrorMessageContainer& messages, const KnxValueConverter* converter,
                          GuidIdBimap* guidIdMap, ParentChildBimap* parentChildMap, GuidFiles* guidFiles = nullptr);

    // Binds every readable file to a KNX data point of the channel, by its
    // logical name (byName) or else by position, and applies it. False when
    // the channel has too few KNX data points, a file cannot be bound, or
    // the folder cannot be walked; unreadable files are reported and skipped.
    bool ProcessKnxDataPoints(const IXmlFileLoader& folder, AmoChannel& channel, bool byName);

    // Reads one file; true when it is acceptable and its datapoint type valid.
    bool ReadKnxDataPoint(const IXmlFileLoader::IIterator& file, ConfigServiceClient::SrvcKnxDataPoint& record);

    using DataPointProcessor::ParseDpt;
    // Checks the record's datapoint-type text and stores its numbers.
    bool ParseDpt(ConfigServiceClient::SrvcKnxDataPoint& record);
    // True when the converter knows the datapoint type and it fits the
    // record's value type.
    bool ValidateDpt(const ConfigServiceClient::SrvcKnxDataPoint& record);

private:
    const KnxValueConverter* converter;
    GuidIdBimap* guidIdMap;
    ParentChildBimap* parentChildMap;
    GuidFiles* guidFiles;
};

} // namespace Lurn
