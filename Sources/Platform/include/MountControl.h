#pragma once
// Stand-in controls of the mount-script runner.

namespace StandIn {

struct MountControl {
    static MountControl& Instance();
    bool runMountScripts = false; // run the device's scripts under the device root
    bool result = true;           // answer when the scripts are not run
};

} // namespace StandIn
