#pragma once
// Users, user groups and rights of the project.

#include <array>
#include <string_view>

namespace Lurn {

// Names no project user may have (compared exactly).
inline constexpr std::array<std::string_view, 2> FORBIDDEN_USER_NAMES{"device", "Intercom"};

} // namespace Lurn
