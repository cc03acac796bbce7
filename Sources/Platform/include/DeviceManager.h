#pragma once
// The device manager and its state of the application.

#include <string>
#include <string_view>

namespace Lurn {

class DeviceStateManager {
public:
    static constexpr int Configuring = 8;
    int GetCurrentState() const { return state; }
    void SetApplicationConfiguringState(bool configuring, std::string_view caller);

    // Stand-in controls: the state, and whether configuring sets state 8.
    int state = 0;
    bool configuringSetsState8 = false;

private:
    int stateBefore = 0;
};

class DeviceManager {
public:
    DeviceStateManager& GetDeviceStateManager() { return stateManager; }

private:
    DeviceStateManager stateManager;
};

} // namespace Lurn
