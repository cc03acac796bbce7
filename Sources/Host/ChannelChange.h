#pragma once
// The function-channel changes of the host's "change" command, as the
// device's user interface makes them: a timer's time part, recurrence,
// validity, enabled flag and trigger value; a scene's values, delays, exit
// values and enabled flags; a condition group's operator and conditions; a
// sequence's restart flag, expressions and actions.

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class AmoObject;

namespace Lurn {
class BasePlatform;
}

namespace Host {

// True for the fields "timer", "scene", "conditions" and "sequence".
bool IsChannelChange(const std::string& field);

// Checks the change of the field on the function channel `object` (named
// `name` in the messages) against the object model as it is now, and
// returns what changes the model; nothing changes before it is called.
// Throws Failure.
std::function<void()> CheckChannelChange(const std::string& field, const nlohmann::json& change, AmoObject& object,
                                         const std::string& name, Lurn::BasePlatform& platform);

} // namespace Host
