#include "ConfigServiceClient.h"

#include "Journal.h"

namespace Lurn::ConfigServiceClient {

void SrvcDataPoint::ApplyCommonValues(AmoDP& dataPoint) const
{
    dataPoint.KeepUnconfigured();
    dataPoint.SetVisible(visible);
    dataPoint.SetEnabled(enabled);
    if (!entityName.empty())
        dataPoint.entityName = entityName;
    dataPoint.SetValueType(valueType);
    dataPoint.SetValueSubType(valueSubType);
    dataPoint.SetOperations(operations);
    dataPoint.SetDefaultValueInitType(defaultValueInit);
    dataPoint.SetDefaultValue(defaultValue);
    if (value.HasValidValue())
        dataPoint.SetValue(value, false, true, {});
    dataPoint.eventAlways = eventAlways;
    dataPoint.permitReadFromBus = permitReadFromBus;
    dataPoint.SaveValue(saveValue);
    dataPoint.SetExtras({cacheTimeout, pollingInterval, min, max, unit, resolution, range, dataPointTypeUrn});
}

bool SrvcDataPoint::ApplyValuesToInternalDP(AmoVarDP& dataPoint) const
{
    StandIn::Record("SrvcDataPoint::ApplyValuesToInternalDP", std::to_string(dataPoint.GetObjectID()) + " " + entityId);
    ApplyCommonValues(dataPoint);
    return true;
}

bool SrvcKnxDataPoint::ApplyValuesToKnxDP(AmoKnxDP& dataPoint) const
{
    StandIn::Record("SrvcKnxDataPoint::ApplyValuesToKnxDP", std::to_string(dataPoint.GetObjectID()) + " " + entityId);
    ApplyCommonValues(dataPoint);
    dataPoint.address.read = AmoKnxDP::AddressFromString(readGroupAddress.address);
    dataPoint.address.write = AmoKnxDP::AddressFromString(writeGroupAddress.address);
    dataPoint.address.dpt = KNXDPT{sizeInBit != 0 ? sizeInBit : size, dptMain, dptSub};
    dataPoint.address.listeners = listenerGroupAddresses;
    return true;
}

} // namespace Lurn::ConfigServiceClient
