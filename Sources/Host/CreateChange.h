#pragma once
// The "create" entry of the host's change list: an object made on the
// device as its own user interface makes it (a channel view on a channel
// with its data point views, a user, a user profile, an object reference,
// the KNX settings of a channel's KNX data point), followed by the save
// hook that gives it its project file.

#include "HostInterfaces.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

class AmoObject;

namespace Lurn {
class BasePlatform;
}

namespace Host {

// An object by the GUID of its project file or by its URN; empty when none.
using ObjectLookup = std::function<std::shared_ptr<AmoObject>(const std::string&)>;

// Checks the entry {"create": {"kind": ..., ...}} and returns what makes
// the object and saves it; raises Failure when the entry is refused.
std::function<void()> CheckCreate(const nlohmann::json& entry, const ObjectLookup& find, Lurn::BasePlatform& platform,
                                  Lurn::IProjectSaver& saver);

} // namespace Host
