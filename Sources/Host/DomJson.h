#pragma once
// The object model as JSON, for the host's "show" command.

#include <nlohmann/json.hpp>

class AmoDOM;

namespace Host {

// Every object with id, type, name, URN, metadata, children and the
// configuration of function-channel data points, the root's id, and the KNX
// address map.
nlohmann::json DomToJson(const AmoDOM& dom);

} // namespace Host
