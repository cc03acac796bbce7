#pragma once
// The user changes of the host's change list: the must-change-password
// flag, a user's groups and the parameters that a user's file holds. A
// user's display name is its "entityName" (see ViewChange.h).

#include "ObjectChange.h"

#include <optional>
#include <string>

namespace Host {

// True for "passwordChange".
bool IsUserChange(const std::string& action);

Step CheckUserChange(const ObjectEntry& change);

// The association when it is one of a user; none for another.
std::optional<Step> CheckUserAssociation(const ObjectEntry& change, const Association& association);

// Refuses a parameter that a user's file could not hold.
void CheckUserParameter(const AmoObject& object, const std::string& name, const std::string& set,
                        const std::string& key);

} // namespace Host
