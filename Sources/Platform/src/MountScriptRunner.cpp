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
    if (control.hook)
        control.hook(static_cast<int>(type));
    if (!control.runMountScripts)
        return control.result;
    const auto& script = type == MountType::BeforeWrite ? syncScriptPath : asyncScriptPath;
    const auto path = DevicePath(script);
    if (!boost::filesystem::exists(path))
        return false;
    // The status and log files are device paths too.
    const auto status = DevicePath(statusFilePath);
    boost::system::error_code ec;
    boost::filesystem::create_directories(status.parent_path(), ec);
    std::string log;
    if (!scriptRunner.logFilePath.empty()) {
        log = DevicePath(scriptRunner.logFilePath).string();
        boost::filesystem::create_directories(DevicePath(scriptRunner.logFilePath).parent_path(), ec);
    }
    const LxShScriptFileRunner runner(log);
    return runner.Run(path.string(), "", status.string());
}

} // namespace Lurn
