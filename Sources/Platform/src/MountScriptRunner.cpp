// The host's side of the mount-script runner: which script runs for which
// mount type. The stand-in records the call and runs the script only when a
// test or the host switched script running on.

#include "SystemScriptRunner.h"

#include "DevicePath.h"
#include "Journal.h"
#include "MountControl.h"

#include <boost/filesystem/operations.hpp>

namespace StandIn {
MountControl& MountControl::Instance()
{
    static MountControl control;
    return control;
}
} // namespace StandIn

namespace Lurn {

bool MountScriptRunner::Mount(MountType type)
{
    auto& control = StandIn::MountControl::Instance();
    StandIn::Record("MountScriptRunner::Mount", std::to_string(static_cast<int>(type)));
    if (!control.runMountScripts)
        return control.result;
    const auto& script = type == MountType::BeforeWrite ? syncScriptPath : asyncScriptPath;
    const auto path = DevicePath(script);
    if (!boost::filesystem::exists(path))
        return false;
    return scriptRunner.Run(path.string(), "", DevicePath(statusFilePath).string());
}

} // namespace Lurn
