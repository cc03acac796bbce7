#pragma once
// The project walk: from the projects folder through the related project's
// parts and devices to the objects below them.

#include <cstdint>

namespace Lurn {

// KNX switch of the project.
enum KnxStackState : std::uint8_t { KnxStackEnabled = 0, KnxStackDisabled = 1, KnxStackNotGiven = 2 };

} // namespace Lurn
