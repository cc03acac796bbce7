// Construction, destruction and the host's operations Init, Create and Refresh.

#include "Lifecycle/EboConfigLib.h"

#include "Transfer/EboDownload.h"
#include "Save/EboSave.h"
#include "Core/Report.h"
#include "NonEmptyDirectory.h"

#include "AmoModel.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace Lurn {

// Sets up and takes down the library object and carries out the host's operations on it. Init only
// stores the parameter that Create later passes to the transfer object. Create builds the transfer
// object and saver, registers the former with the platform and loads the active project if there
// is one. Refresh works with the transfer object that Create left behind and fails without it.
// Both load a project only after the registration succeeded, and both turn a standard exception
// into a logged error and false.
EboConfigLib::EboConfigLib()
    : mountScriptRunner("/opt/lurn/bin/mount-userdata-sync.sh", "/opt/lurn/bin/mount-userdata-async.sh",
                        "/opt/userdata/.mount-userdata-status", LxShScriptFileRunner("/var/log/mount-script.log")),
      workerThread("EboCfgLib")
{
}

EboConfigLib::~EboConfigLib()
{
    // The worker first, so that no queued job outlives what it uses; then
    // the saver and the transfer object while the project lock still exists.
    workerThread.Stop();
    // Reset by hand because members would otherwise be destroyed in the reverse order of their
    // declaration, which this order must not depend on.
    saver.reset();
    download.reset();
}

bool EboConfigLib::Init(const char* parameter)
{
    const Reporter report(__func__);
    // A null parameter becomes an empty text, since a std::string must not be built from a null
    // pointer.
    const std::string text = parameter ? parameter : "";
    report.Log(LogLevel::Trace, [&] { return "Enter (pszConfigurationParameter = " + text + ")"; });
    configurationParameter = text;
    report.Log(LogLevel::Trace, "Leave");
    return true;
}

bool EboConfigLib::AttachHost(IDomAccess* access)
{
    domAccess = access;
    // The cast goes from one interface to another on the same host object, so it succeeds only if
    // the object's class implements both.
    platform = dynamic_cast<IBasePlatform*>(access);
    return platform != nullptr;
}

bool EboConfigLib::Create(IDomAccess* access, const char*)
{
    const Reporter report(__func__);
    report.Log(LogLevel::Trace, "Enter");
    bool result = false;
    try {
        if (!access) {
            report.Log(LogLevel::Error, "DOM access interface pointer must not be NULL.");
            return false;
        }
        if (!AttachHost(access)) {
            report.Log(LogLevel::Error, "DOM access interface must also implement IBasePlatform.");
            return false;
        }

        // The transfer object that the platform holds as its operation
        // callback owns the directory state, and keeps its saver, until a
        // successor is registered: the platform goes on calling it.
        auto candidate = std::make_unique<EboDownload>(configurationParameter, *this, *platform, mountScriptRunner,
                                                       fileModificationAccess, projectSettings);
        // Done before the object is registered or asked for its active directory, which decides
        // further down whether there is a project to load.
        candidate->SetActiveDirectoryFromStateFile();

        auto dom = domAccess->GetDom();
        Ebo::EboDom record{*platform,        platform->GetUserManager(),
                           dom.get(),        guidIdMap,
                           parentChildMap,   projectSettings,
                           projectWalk.projectId,        projectRoot,
                           projectWalk.devicePath,       projectWalk.subDevicePath,
                           projectWalk.subDevicePaths,   projectWalk.projectPath,
                           projectWalk.projectNamespace, userWalk.eboUsers,
                           projectMapsLock};
        dom.reset();
        auto candidateSaver = std::make_unique<Ebo::EboSave>(record);

        domAccess->SetConfigurationState(true, false);
        const bool registered = SetConfigOperationCallback(*candidate);
        // The new pair is taken if registration worked, or if no earlier object was ever
        // registered. After one success, a later failed registration keeps the old transfer object
        // and saver, and the new ones are destroyed on leaving the block.
        if (registered || !downloadRegistered) {
            SetSaver(std::move(candidateSaver));
            download = std::move(candidate);
            downloadRegistered = registered;
        } else {
            report.Log(LogLevel::Warning, "Registration failed, keeping the registered transfer object.");
        }
        AddVakApiCommands();

        // Without a registration no project is loaded, even if the active directory holds one, and
        // Create returns false.
        if (!registered) {
            result = false;
        } else {
            const fs::path projects = download->GetActiveDirectory() / "projects";
            // An empty projects directory is a normal state, as on a device that has not been
            // given a project yet, and so counts as success.
            if (IsNonEmptyDirectory(projects)) {
                result = CreateDomFromActiveDirectory();
                if (!result)
                    report.Log(LogLevel::Warning, "Create DOM from active directory failed.");
            } else {
                report.Log(LogLevel::Info,
                           "EBO project directory '" + projects.string() + "' is empty, skip trying to load project.");
                result = true;
            }
        }
    } catch (const std::exception& e) {
        report.Log(LogLevel::Error, e.what());
        result = false;
    }
    report.Log(LogLevel::Trace, "Leave");
    return result;
}

bool EboConfigLib::Refresh(IDomAccess* access)
{
    const Reporter report(__func__);
    report.Log(LogLevel::Trace, "Enter");
    if (!access) {
        report.Log(LogLevel::Error, "DOM access interface pointer must not be NULL.");
        return false;
    }
    // A host object without the platform interface cannot be reloaded.
    auto* basePlatform = dynamic_cast<IBasePlatform*>(access);
    // The cast result is checked in a local variable first, so a refused host leaves domAccess and
    // platform as they were.
    if (!basePlatform) {
        report.Log(LogLevel::Error, "DOM access interface must also implement IBasePlatform.");
        return false;
    }
    domAccess = access;
    platform = basePlatform;
    if (!download) {
        report.Log(LogLevel::Error, "EBO download pointer must not be NULL.");
        return false;
    }
    bool result = false;
    try {
        download->SetActiveDirectoryFromStateFile();
        const fs::path projects = download->GetActiveDirectory() / "projects";
        // Returns before the configuration state and the device configuration are touched, so a
        // refresh without a project changes neither.
        if (!IsNonEmptyDirectory(projects)) {
            report.Log(LogLevel::Info, "EBO project directory '" + projects.string() + "' is empty, nothing to do.");
            return true;
        }
        domAccess->SetConfigurationState(true, false);
        ResetDeviceConfig();
        // The existing transfer object is registered again, this time with the platform just
        // passed in; no new one is built. If that is refused, the result stays false and nothing
        // is loaded.
        if (SetConfigOperationCallback(*download)) {
            result = CreateDomFromActiveDirectory();
            if (!result)
                report.Log(LogLevel::Warning, "Create DOM from active directory failed.");
        }
    } catch (const std::exception& e) {
        report.Log(LogLevel::Error, e.what());
        result = false;
    }
    report.Log(LogLevel::Trace, "Leave");
    return result;
}

bool EboConfigLib::SetConfigOperationCallback(IEboDownload& transfer)
{
    const Reporter report(__func__, errorContainer);
    // Records the text and returns false in one step, so each check below can leave with a single
    // return. The reporter is given errorContainer, unlike those in Create and Refresh.
    auto fail = [&report](const std::string& text) {
        report.Error(text);
        return false;
    };
    if (!domAccess)
        return fail("DOM access interface pointer must not be NULL.");
    // The argument is a reference and so cannot be null: a null result means that the object's
    // class does not implement the callback interface.
    auto* callback = dynamic_cast<Configuration::IOperationCallback*>(&transfer);
    if (!callback)
        return fail("Failed to set the configuration callback because EboDownload object is NULL. Accepting new "
                    "project configuration not possible.");
    if (!platform)
        return fail("Failed to set the configuration callback. Accepting new project configuration not possible.");
    const std::vector<Configuration::ConfigurationOperation> operations{{"/export", 3}, {"/import", 2}};
    // The callback is passed by reference, so the transfer object has to outlive its registration;
    // Create keeps it in the download member for that reason.
    if (!platform->RegisterConfigurationOperations("/operations", *callback, operations))
        return fail("Failed to set the configuration callback. Accepting new project configuration not possible.");
    return true;
}

} // namespace Lurn
