// Activating an imported or restored project, with roll-back to the
// previous configuration directory when it does not load or is rejected.

#include "Lifecycle/EboConfigLib.h"

#include "Core/Report.h"
#include "PathText.h"

#include "UserManager.h"
#include "VakBasePlatform.h"
#include "VakStorage.h"

#include <optional>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {

constexpr const char* reloadFailed = "Reload previous configuration failed. Leaving configuration in unknown state.";

} // namespace

bool EboConfigLib::OnDownloadCompleted(fs::path directory, ErrorMessageContainer& messages)
{
    const Reporter report(__func__, &messages);
    report.Log(LogLevel::Info, "Download completed to " + Quoted(directory));
    if (!domAccess || !platform || !download) {
        messages.Add("DOM access interface pointer must not be NULL.", SyslogSeverity::Error);
        report.Log(LogLevel::Error, "DOM access interface pointer must not be NULL (" + Quoted(directory) + ")");
        return false;
    }

    std::optional<unsigned> previousIndex;
    auto addFailure = [&](const char* text) { report.Error(text); };
    // Makes the previous directory active again and reloads it; false when
    // that fails. The user store takes the reload's changes in one write,
    // and a reload whose store could not be written has failed.
    auto rollBack = [&] {
        Auth::UserManager::Batch batch(platform->GetUserManager());
        download->ActivateDirectory(*previousIndex);
        const bool reloaded = ReloadPreviousConfiguration(directory, messages);
        if (batch.Close() && reloaded)
            return true;
        addFailure(reloadFailed);
        return false;
    };
    auto reactivatePreviousConfiguration = [&] {
        addFailure("Some applications have rejected the new configuration. Will try to reactivate the old one.");
        if (rollBack() && !platform->ApplyNewConfiguration(messages))
            addFailure(reloadFailed);
        return false;
    };

    bool result = false;
    // Set from the moment the lock is let go for the check to the end.
    std::optional<FileModificationAccess::Activation> activation;
    try {
        std::optional<BasePlatform::SmartRuntimeRestart> runtime;
        try {
            domAccess->SetConfigurationState(true, false);
            ResetDeviceConfig();
            runtime.emplace(*platform);
            previousIndex = download->GetActiveDirectoryIndex();
            // The loads and the saver follow the switch at once; the state
            // file follows only an accepted project, so that a kill during the
            // check leaves it naming the previous one.
            download->SelectInactiveDirectory();

            if (!LoadConfigurationFromDirectory(directory, messages)) {
                messages.Add("Device stack rejects configuration data.", SyslogSeverity::Error);
                report.Log(LogLevel::Error, "Loading new project configuration failed (" + Quoted(directory) + ").");
                rollBack();
                return false;
            }
            report.Log(LogLevel::Info,
                       "New project configuration successfully loaded by device stack (" + Quoted(directory) + ").");
            // The platform's applications may save while they check.
            activation.emplace(fileModificationAccess);
            const bool unlocked = fileModificationAccess.TryUnlock();
            bool checked = false;
            try {
                checked = platform->CheckNewConfiguration(messages);
            } catch (...) {
                if (unlocked)
                    fileModificationAccess.Lock();
                throw;
            }
            if (unlocked)
                fileModificationAccess.Lock();
            if (checked && platform->ApplyNewConfiguration(messages)) {
                download->UpdateStateFile();
                platform->ConfirmNewConfiguration();
                result = true;
            } else {
                result = reactivatePreviousConfiguration();
            }
            return result;
        } catch (const std::exception&) {
            runtime.reset(); // the runtime runs again before the clean-up
            throw;
        }
    } catch (const std::exception& e) {
        report.Log(LogLevel::Error, std::string("Exception while loading the project: ") + e.what());
        messages.Add("Failed to load the project. Leaving configuration in unknown state.", SyslogSeverity::Error);
        try {
            ClearMemberVariables(true);
            domAccess->SetConfigurationState(true, false);
            ResetDeviceConfig();
            // The state file must not keep naming a directory that is removed:
            // the previous directory becomes active again and is reloaded.
            if (previousIndex && download->GetActiveDirectoryIndex() != *previousIndex) {
                BasePlatform::SmartRuntimeRestart runtime(*platform);
                rollBack();
            } else if (download->GetActiveDirectory() != directory) {
                VakStorage::RemoveDirectory(directory);
            }
        } catch (const std::exception& again) {
            report.Log(LogLevel::Error, std::string("Exception while reloading the previous project: ") + again.what());
            addFailure(reloadFailed);
        }
        return false;
    }
}

bool EboConfigLib::ReloadPreviousConfiguration(const fs::path& rejectedDirectory, ErrorMessageContainer& messages)
{
    const Reporter report(__func__);
    VakStorage::RemoveDirectory(rejectedDirectory);
    const fs::path directory = download->GetActiveDirectory();
    if (LoadConfigurationFromDirectory(directory, messages)) {
        messages.Add("Previous configuration successfully loaded.", SyslogSeverity::Debug);
        report.Log(LogLevel::Info, "Previous configuration successfully loaded from '" + directory.string() + "'.");
        return true;
    }
    report.Log(LogLevel::Error,
               std::string("Failed to reload previous project configuration!") + " Directory: " + directory.string());
    return false;
}

} // namespace Lurn
