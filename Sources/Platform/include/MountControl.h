#pragma once
// Stand-in controls of the mount-script runner.

#include <functional>

namespace StandIn {

struct MountControl {
    static MountControl& Instance();
    bool runMountScripts = false; // run the device's scripts under the device root
    bool result = true;           // answer when the scripts are not run
    // Called with the mount type before anything else; may raise.
    std::function<void(int type)> hook;
};

} // namespace StandIn
