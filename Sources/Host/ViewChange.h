#pragma once
// The channel view and typed element changes of the host's change list:
// the entity name (a user's display name), icon, restriction to users and
// place in its parent; the associations of locations and profiles with
// channel views and of channel views with users and their channel; the
// parameters that a typed element's file holds.

#include "ObjectChange.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Host {

// True for "entityName", "icon", "restricted" and "sortIndex".
bool IsViewChange(const std::string& action);

Step CheckViewChange(const ObjectEntry& change);

// The association when it is one of a view or typed element; none for another.
std::optional<Step> CheckViewAssociation(const ObjectEntry& change, const Association& association);

// Refuses a parameter that a typed element's file could not hold.
void CheckViewParameter(const AmoObject& object, const std::string& name, const std::string& set,
                        const std::string& key);

// The "icon" field of a view or typed element; `none` when absent.
std::int32_t IconOf(Fields& fields, std::optional<std::int32_t> none);

} // namespace Host
