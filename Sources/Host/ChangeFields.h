#pragma once
// The fields of entries of the host's change list: checked reads of a
// field's value, and the KNX fields that data points and object references
// take. Every refusal is a Failure whose text names what is wrong.

#include "KnxTypes.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

class AmoDP;
class AmoObject;

namespace Lurn {
class BasePlatform;
}

namespace Host {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The field's value, which must be of the type (a float field takes any
// number, an integer field any whole number).
const nlohmann::json& Field(const nlohmann::json& entry, const char* name, nlohmann::json::value_t type);
std::string Text(const nlohmann::json& entry, const char* name);

// The object of the model with the URN; none when the model has none. The
// platform's lookup makes the reference of an object outside the device on
// first use, which must not happen before the whole list is checked: such
// a URN counts only once its reference exists.
std::shared_ptr<AmoObject> ModelObject(Lurn::BasePlatform& platform, const std::string& urn);

// The KNX fields of a "knx" object applied to a copy of an address record,
// so that nothing changes before the whole list is checked. The datapoint
// type must fit the value type of a KNX data point (none: no such check).
KNXADR KnxChange(const nlohmann::json& knx, KNXADR address, const AmoDP* dataPoint, Lurn::BasePlatform& platform);

} // namespace Host
