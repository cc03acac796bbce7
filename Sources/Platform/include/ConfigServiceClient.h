#pragma once
// The configuration-service client's records of one data point's
// configuration, and their application to the object model's data points.

#include "AmoModel.h"
#include "AmoValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lurn::ConfigServiceClient {

struct SrvcGrpAddress {
    std::string text0;
    std::string text1;
    std::string address; // the group address as the project file writes it
    std::string text3;
    bool flag = false;
};

struct SrvcDataPoint {
    SrvcDataPoint(std::string entityId, std::string logicalName, std::string ctorText3, std::string ctorText4,
                  bool visible)
        : entityId(std::move(entityId)), logicalName(std::move(logicalName)), visible(visible),
          ctorText3(std::move(ctorText3)), ctorText4(std::move(ctorText4))
    {
    }

    std::string entityId;
    std::string logicalName;
    bool flag0 = false;
    bool visible;
    bool enabled = true;
    std::string text0;
    std::string ctorText3;
    std::string valueTypeUrn;
    std::string text1;
    std::uint8_t operations = 0; // 1 read, 2 write, 4 event
    SrvcGrpAddress readGroupAddress;
    SrvcGrpAddress writeGroupAddress;
    std::string entityName;
    std::uint64_t cacheTimeout = 0;
    AMOVALUE value;
    AMOVALUE defaultValue;
    AmoDP::DEFAULT_VALUE_INIT defaultValueInit = AmoDP::none;
    bool eventAlways = true;
    bool permitReadFromBus = false;
    bool saveValue = false;
    bool knxIntegration = false;
    std::uint64_t pollingInterval = 0;
    std::vector<std::uint16_t> listenerGroupAddresses;
    std::string max;
    std::string min;
    std::string unit;
    std::string dataPointTypeUrn;
    std::string resolution;
    std::string range;
    std::uint8_t size = 0;
    std::uint8_t sizeInBit = 0;
    std::string valueSubTypeUrn;
    AmoDP::AmoValueSubType valueSubType = 0;
    AmoValueType valueType = AmoValueType_Empty;
    std::string knxDptText;
    std::string ctorText4;

    // Applies the record to an internal data point (journaled with the entity id).
    bool ApplyValuesToInternalDP(AmoVarDP& dataPoint) const;

protected:
    void ApplyCommonValues(AmoDP& dataPoint) const;
};

struct SrvcKnxDataPoint : SrvcDataPoint {
    using SrvcDataPoint::SrvcDataPoint;

    std::uint16_t dptMain = 0;
    std::uint16_t dptSub = 0;

    // Applies the record, group addresses and datapoint type included, to a
    // KNX data point (journaled with the entity id).
    bool ApplyValuesToKnxDP(AmoKnxDP& dataPoint) const;
};

} // namespace Lurn::ConfigServiceClient
