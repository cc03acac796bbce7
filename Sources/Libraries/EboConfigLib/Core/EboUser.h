#pragma once
// A user of the project as the last load read it from the user's file.

#include <string>
#include <unordered_map>
#include <vector>

namespace Lurn {

struct EboUser {
    std::string logicalName;
    std::string password;
    std::string pinCode;
    bool passwordNeedsChangeByUser = false;
    // Reset requests that this device carries out: the password only for a
    // user associated with this device, the PIN always.
    bool resetPassword = false;
    bool resetPinCode = false;
    bool restrictedUser = false;
    std::vector<std::string> groups;
};

// The users by entity id.
using EboUsers = std::unordered_map<std::string, EboUser>;

} // namespace Lurn
