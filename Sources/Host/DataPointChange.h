#pragma once
// The data point and component changes of the host's change list: a
// component's change tracking; a data point's operations, value, value
// saving and KNX addresses.

#include "ObjectChange.h"

#include "KnxTypes.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

class AmoDP;

namespace Host {

// True for "changeTracking", "operations", "value", "saveValue" and "knx".
bool IsDataPointChange(const std::string& action);

Step CheckDataPointChange(const ObjectEntry& change);

// The KNX fields of a "knx" object applied to a copy of an address record,
// so that nothing changes before the whole list is checked. The datapoint
// type must fit the value type of a KNX data point (none: no such check).
KNXADR KnxChange(const nlohmann::json& knx, KNXADR address, const AmoDP* dataPoint, Lurn::BasePlatform& platform);

// The operation flags of an "operations" object ({"read": true, ...})
// applied to the flags.
std::uint8_t OperationsChange(const nlohmann::json& operations, std::uint8_t flags);

} // namespace Host
