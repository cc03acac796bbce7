// Clear: forget the configuration. Both configuration directories go, the
// object model is cleaned and the device configuration is reset.

#include "Lifecycle/EboConfigLib.h"

#include "Core/Report.h"
#include "ScopeExit.h"

#include "DeviceManager.h"
#include "VakStorage.h"

namespace Lurn {

bool EboConfigLib::Clear(IDomAccess* access)
{
    const Reporter report(__func__);
    report.Log(LogLevel::Trace, "Enter");
    if (!access) {
        report.Log(LogLevel::Error, "DOM access interface pointer must not be NULL.");
        return false;
    }
    bool result = false;
    try {
        if (!AttachHost(access)) {
            report.Log(LogLevel::Error, "DOM access interface must also implement IBasePlatform.");
            return false;
        }

        auto& states = platform->GetDeviceManager().GetDeviceStateManager();
        states.SetApplicationConfiguringState(true, "EboConfigLib::Clear");
        // The closing steps run on every way out, also after an exception,
        // so that the device is never left marked as configuring.
        ScopeExit closing([this, &states, &report] {
            try {
                domAccess->SetConfigurationState(true, false);
                ResetDeviceConfig();
            } catch (const std::exception& e) {
                report.Log(LogLevel::Error, e.what());
            }
            states.SetApplicationConfiguringState(false, "EboConfigLib::Clear");
        });

        SetKnxStackEnabledState(true);
        if (!download) {
            report.Log(LogLevel::Error, "EBO download pointer must not be NULL.");
        } else {
            const boost::filesystem::path inactive = download->GetInactiveDirectory();
            const boost::filesystem::path active = download->GetActiveDirectory();
            if (!VakStorage::RemoveDirectory(inactive)) {
                report.Log(LogLevel::Warning, "Failed to remove inactive directory '" + inactive.string() + "'.");
            } else {
                report.Log(LogLevel::Info, "Inactive directory '" + inactive.string() + "' removed.");
                if (!VakStorage::RemoveDirectory(active)) {
                    report.Log(LogLevel::Warning, "Failed to remove active directory '" + active.string() + "'.");
                } else {
                    report.Log(LogLevel::Info, "Active directory '" + active.string() + "' removed.");
                    const auto projectHold = fileModificationAccess.GetLockGuard();
                    const ProjectMapsLock::Rebuild rebuild(projectMapsLock);
                    ClearMemberVariables(true);
                    result = CleanUpDomObjects(true);
                    if (!result)
                        report.Log(LogLevel::Warning, "Failed to clean up DOM objects.");
                }
            }
        }
    } catch (const std::exception& e) {
        report.Log(LogLevel::Error, e.what());
        result = false;
    }
    report.Log(LogLevel::Trace, "Leave");
    return result;
}

} // namespace Lurn
