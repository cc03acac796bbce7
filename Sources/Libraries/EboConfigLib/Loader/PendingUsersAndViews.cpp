// Steps of the project walk that this build does not have yet. Each logs
// once that it did nothing; the README lists them.

#include "Lifecycle/EboConfigLib.h"

#include "Lifecycle/NotBuiltYet.h"

namespace Lurn {

bool EboConfigLib::AddDefaultChannelViewsToProfiles()
{
    LURN_NOT_BUILT_YET("Default channel views of profiles");
    return true;
}

} // namespace Lurn
