#include "DeviceManager.h"

#include "Journal.h"

namespace Lurn {

void DeviceStateManager::SetApplicationConfiguringState(bool configuring, std::string_view caller)
{
    StandIn::Record("DeviceStateManager::SetApplicationConfiguringState",
                    std::string(configuring ? "true" : "false") + ", " + std::string(caller));
    if (!configuringSetsState8)
        return;
    if (configuring) {
        stateBefore = state;
        state = Configuring;
    } else {
        state = stateBefore;
    }
}

} // namespace Lurn
