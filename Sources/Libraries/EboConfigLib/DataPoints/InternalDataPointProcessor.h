#pragma once
// Configures the internal data points of one channel from the files of its
// folder "internaldatapoints", by position, and collects their KNX
// integration addresses.

#include "DataPoints/DataPointProcessor.h"
#include "Core/IdMaps.h"
#include "XmlFileLoader.h"

#include "KnxTypes.h"

#include <cstdint>
#include <unordered_map>

class AmoChannel;
class AmoVarDP;

namespace Lurn {

class InternalDataPointProcessor : public DataPointProcessor {
public:
    // The maps may be null; nothing is then recorded in them. Without the
    // load's file record GUIDs are not checked for repeats.
    InternalDataPointProcessor(ErrorMessageContainer& messages, GuidIdBimap* guidIdMap,
                               ParentChildBimap* parentChildMap, GuidFiles* guidFiles = nullptr)
        : DataPointProcessor(messages), guidIdMap(guidIdMap), parentChildMap(parentChildMap), guidFiles(guidFiles)
    {
    }

    // Binds the readable files in walk order to the channel's data points
    // and applies them; KNX integration goes into the address map (the
    // first record for a data point stays). False when there are more files
    // than data points, a position holds no internal data point, a KNX
    // datapoint type is invalid, or the folder cannot be walked.
    [[nodiscard]] bool ProcessInternalDataPoints(const IXmlFileLoader& folder, AmoChannel* channel,
                                                 std::unordered_map<std::uint32_t, KNXADR>& knxAddressMap);

    // Reads one file; true when it parses and its data point element is acceptable.
    [[nodiscard]] bool ReadInternalDataPoint(const IXmlFileLoader::IIterator& file,
                                             ConfigServiceClient::SrvcDataPoint& record);

private:
    // False for an invalid datapoint type; reported as a step of the folder's reader.
    [[nodiscard]] bool AddKnxIntegration(const ConfigServiceClient::SrvcDataPoint& record, const AmoVarDP& dataPoint,
                                         const AmoChannel& channel,
                                         std::unordered_map<std::uint32_t, KNXADR>& knxAddressMap,
                                         const Reporter& report);

    GuidIdBimap* guidIdMap;
    ParentChildBimap* parentChildMap;
    GuidFiles* guidFiles;
};

} // namespace Lurn
