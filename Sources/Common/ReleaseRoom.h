#pragma once
// Empties a container and lets go of its room: clear() keeps it, and so
// does an assignment of {} (it assigns an empty list).

#include <utility>

namespace Lurn {

template <class Container>
void ReleaseRoom(Container& container) noexcept
{
    Container().swap(container);
}

} // namespace Lurn
