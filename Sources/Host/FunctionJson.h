#pragma once
// The configuration of function-channel data points as JSON, for the
// host's "show" command: the timers of a timer data point, the sources,
// destinations and values of a map data point (link data point, scene
// controller with its condition group, scene) and the rule of a program.

#include <nlohmann/json.hpp>

class AmoObject;

namespace Host {

// The object's function configuration; null for any other object.
nlohmann::json FunctionConfigurationToJson(AmoObject& object);

} // namespace Host
