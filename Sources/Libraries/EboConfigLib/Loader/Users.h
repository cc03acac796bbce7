#pragma once
// Users, user groups and rights of the project.

#include <array>
#include <string>
#include <string_view>

namespace Lurn {

// A user group and a right of the project, by the entity id of its file.
struct EboGroup {
    std::string logicalName;
};

struct EboRight {
    std::string logicalName;
};

// Names no project user may have (compared exactly).
inline constexpr std::array<std::string_view, 2> FORBIDDEN_USER_NAMES{"device", "Intercom"};

} // namespace Lurn
