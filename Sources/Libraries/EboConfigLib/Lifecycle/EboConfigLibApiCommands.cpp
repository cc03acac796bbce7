// The six API commands: restore and activate a project from the local
// backup or from a directory, back the active project up into a directory,
// reset the peer devices, and renew or read the commissioning GUID.

#include "Lifecycle/EboConfigLib.h"

#include "Transfer/EboProjectBackup.h"
#include "Core/Report.h"
#include "TempFile.h"
#include "ScopeExit.h"

#include "DeviceConfig.h"
#include "DeviceManager.h"
#include "VakStorage.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>
#include <type_traits>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {

using JsonContainer::json_map;

constexpr int requestRefused = 110;

void Refuse(json_map& answer, const std::string& text)
{
    ApiConfiguration::SetError(answer, requestRefused, text, "");
}

// The text of the "directory" parameter; empty (and the answer written) when
// the parameter is missing or not a text.
std::optional<std::string> DirectoryParameter(const json_map& params, json_map& answer)
{
    if (!params.is_object() || !params.contains("directory")) {
        Refuse(answer, "'directory' missing.");
        return std::nullopt;
    }
    const auto& value = params.at("directory");
    if (!value.is_string()) {
        Refuse(answer, "'directory' is not a text.");
        return std::nullopt;
    }
    return value.get<std::string>();
}

bool IsWithin(const fs::path& path, const fs::path& directory)
{
    auto p = path.begin();
    for (auto d = directory.begin(); d != directory.end(); ++d, ++p)
        if (p == path.end() || *p != *d)
            return false;
    return true;
}

// A directory that a caller names: it must exist as a directory, must not
// itself be a symbolic link, and must neither lie inside the configuration
// directories nor contain them. The canonical path, or the refusal's text.
std::variant<fs::path, std::string> CheckCallerDirectory(const std::string& text, const fs::path& baseDirectory,
                                                         const std::string& notADirectory)
{
    boost::system::error_code ec;
    const fs::path path(text);
    if (text.empty() || !fs::is_directory(path, ec))
        return notADirectory;
    if (fs::is_symlink(fs::symlink_status(path, ec)))
        return fmt::format("{} is a symbolic link.", text);
    const fs::path canonical = fs::canonical(path, ec);
    if (ec)
        return notADirectory;
    const fs::path base = fs::weakly_canonical(baseDirectory, ec);
    if (!ec && (IsWithin(canonical, base) || IsWithin(base, canonical)))
        return fmt::format("{} lies inside the configuration directories.", text);
    return canonical;
}

// The same directory as checked before: still a directory, not a link, and
// still resolving to the same place.
bool StillTheSameDirectory(const fs::path& canonical)
{
    boost::system::error_code ec;
    const auto status = fs::symlink_status(canonical, ec);
    if (ec || !fs::is_directory(status))
        return false;
    return fs::canonical(canonical, ec) == canonical && !ec;
}

// The directory that the "directory" parameter of a call names, checked as
// above against the transfer object's configuration directories; none, with
// the refusal written into the answer, when it is missing or refused.
// `notADirectory` gives the refusal for a text that names no directory.
std::optional<fs::path> CallerDirectory(VakApiCommand::Parameters& p, const IEboDownload* download,
                                        std::string (*notADirectory)(const std::string& text))
{
    const auto text = DirectoryParameter(p.params, p.answer);
    if (!text)
        return std::nullopt;
    if (!download) {
        Refuse(p.answer, notADirectory(*text));
        return std::nullopt;
    }
    auto checked = CheckCallerDirectory(*text, download->GetActiveDirectory().parent_path(), notADirectory(*text));
    if (auto* refusal = std::get_if<std::string>(&checked)) {
        Refuse(p.answer, *refusal);
        return std::nullopt;
    }
    return std::get<fs::path>(checked);
}

// The first entry below the directory, relative to it, that the archive
// extractor would refuse: a symbolic link, a second name of a file (hard
// link), a device, FIFO or socket. "." when the tree cannot be read.
std::optional<fs::path> FindLinkOrSpecialFile(const fs::path& directory)
{
    boost::system::error_code ec;
    for (fs::recursive_directory_iterator it(directory, ec), end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const auto status = it->symlink_status(ec);
        const bool plain = !ec && (fs::is_directory(status) ||
                                   (fs::is_regular_file(status) && fs::hard_link_count(it->path(), ec) == 1 && !ec));
        if (!plain)
            return it->path().lexically_relative(directory);
    }
    if (ec)
        return fs::path(".");
    return std::nullopt;
}

// Copies the directory tree below source into target. Directories that
// exist are reused, new ones are owner-only; an existing file, or an
// existing entry that is a link, fails the copy. Links in the source are
// skipped, never followed, and so are the temporary files of an interrupted
// safe replacement.
void CopyTree(const fs::path& source, const fs::path& target, const Reporter& report)
{
    for (fs::directory_iterator it(source), end; it != end; ++it) {
        const fs::path from = it->path();
        const fs::path to = target / from.filename();
        const auto status = fs::symlink_status(from);
        if (fs::is_symlink(status)) {
            report.Log(LogLevel::Warning, "Skipped symbolic link " + from.string());
            continue;
        }
        const auto existing = fs::symlink_status(to);
        if (fs::is_symlink(existing))
            throw fs::filesystem_error("Target entry is a symbolic link", to,
                                       boost::system::errc::make_error_code(boost::system::errc::file_exists));
        if (fs::is_directory(status)) {
            if (!fs::is_directory(existing)) {
                fs::create_directory(to);
                fs::permissions(to, fs::owner_all);
            }
            CopyTree(from, to, report);
        } else if (fs::is_regular_file(status) && !TempFile::IsTempName(from)) {
            fs::copy_file(from, to, fs::copy_options::none);
        }
    }
}

// One step of a restore job on the worker thread: no error leaves it, so
// that the job's other steps run and the worker keeps serving.
template <class Step>
bool RestoreStep(const Reporter& report, Step step)
{
    try {
        if constexpr (std::is_void_v<decltype(step())>)
            step();
        else
            return step();
    } catch (const std::exception& e) {
        report.Log(LogLevel::Error, std::string("Restore failed: ") + e.what());
    }
    return false;
}

} // namespace

void EboConfigLib::RegisterVakApiCommand(const std::string& name, VakApiCommand::Handler handler,
                                         VakApiCommand::AccessRights rights)
{
    platform->GetApiCommandRegistry().Register(VakApiCommand::Owner{this, true}, std::move(rights), name,
                                               std::move(handler));
}

void EboConfigLib::AddVakApiCommands()
{
    if (!platform)
        return;
    using VakApiCommand::AdminOrSystem_t;
    using VakApiCommand::Parameters;
    using VakApiCommand::System_t;

    // The six commands with the right a caller needs, registered in this
    // fixed order. Each handler gets the configuration object it serves and
    // a reporter under the command's name.
    struct Command {
        const char* name;
        VakApiCommand::AccessRights rights;
        bool (*handle)(EboConfigLib& config, Parameters& p, const Reporter& report);
    };
    static const Command commands[] = {
        {"RestoreAndActivateProjectSafe", AdminOrSystem_t{},
         [](EboConfigLib& config, Parameters& p, const Reporter& report) {
             if (!EboProjectBackup::CheckProjectBackupExists()) {
                 report.Log(LogLevel::Error, "RestoreAndActivateProjectSafe: no project backup found.");
                 Refuse(p.answer, "no project backup found.");
                 return false;
             }
             config.workerThread.Post([&config] {
                 // The answer has gone; the restore records its own failures.
                 (void)config.RestoreAndActivateProjectFrom([](const fs::path& target) {
                     return EboProjectBackup::RestoreLocalBackup(std::filesystem::path(target.string()));
                 });
             });
             return true;
         }},
        {"RestoreAndActivateFromDirectory", System_t{},
         [](EboConfigLib& config, Parameters& p, const Reporter& report) {
             const auto checked = CallerDirectory(p, config.download.get(), [](const std::string&) {
                 return std::string("no project backup found.");
             });
             if (!checked)
                 return false;
             const fs::path directory = *checked;
             // Only a configuration directory is moved into place, and only one
             // without links, as the extractor takes only such archives.
             boost::system::error_code ec;
             if (!fs::is_directory(directory / "projects", ec)) {
                 Refuse(p.answer, "no project backup found.");
                 return false;
             }
             if (const auto entry = FindLinkOrSpecialFile(directory)) {
                 Refuse(p.answer, fmt::format("{} holds a link or a special file: {}.",
                                              p.params.at("directory").get<std::string>(), entry->string()));
                 return false;
             }
             config.workerThread.Post([&config, directory, report] {
                 // The answer has gone; the restore records its own failures.
                 (void)config.RestoreAndActivateProjectFrom([&directory, &report](const fs::path& target) {
                     if (!StillTheSameDirectory(directory)) {
                         report.Log(LogLevel::Error, "Directory " + directory.string() + " changed before the restore.");
                         return false;
                     }
                     if (const auto entry = FindLinkOrSpecialFile(directory)) {
                         report.Log(LogLevel::Error, "Directory " + directory.string() +
                                                         " holds a link or a special file: " + entry->string());
                         return false;
                     }
                     fs::create_directories(target.parent_path());
                     fs::rename(directory, target);
                     fs::permissions(target, fs::owner_all); // the project holds password and PIN hashes
                     return true;
                 });
                 // The settings' writers hold the project lock and leave the mark of writes.
                 auto guard = config.fileModificationAccess.GetWriteGuard();
                 config.projectSettings.UpdateCommissioningGuid();
                 (void)config.projectSettings.Save(); // records its own failure
             });
             return true;
         }},
        {"BackupToDirectory", System_t{},
         [](EboConfigLib& config, Parameters& p, const Reporter&) {
             const auto directory = CallerDirectory(p, config.download.get(), [](const std::string& text) {
                 return fmt::format("{} is not a directory.", text);
             });
             if (!directory || !config.BackupToDirectory(*directory, p.answer))
                 return false;
             const auto& deviceConfig = DeviceConfig::GetInstance();
             p.answer["metadata"] = {{"project", deviceConfig.relatedProjectId},
                                     {"deviceName", deviceConfig.relatedDeviceId}};
             return true;
         }},
        {"ResetDevicesToDefault", AdminOrSystem_t{},
         [](EboConfigLib& config, Parameters&, const Reporter&) {
             config.workerThread.Post([&config] { config.ResetDevicesToDefault(); });
             return true;
         }},
        {"UpdateEboCommissioningGuid", AdminOrSystem_t{},
         [](EboConfigLib& config, Parameters& p, const Reporter&) {
             if (!config.platform || !config.platform->IsEboConfigurationReady()) {
                 ApiConfiguration::SetError(p.answer, 1, "No EBO project loaded.", "");
                 return false;
             }
             // As every writer of the settings: under the project lock, so that
             // neither a load nor an export meets a half-renewed settings file.
             auto guard = config.fileModificationAccess.GetWriteGuard();
             config.projectSettings.UpdateCommissioningGuid();
             if (!config.projectSettings.Save()) {
                 config.projectSettings.ResetCommissioningGuid();
                 ApiConfiguration::SetError(p.answer, 1, "Failed to save EBO project settings.", "");
                 return false;
             }
             p.answer["guid"] = config.projectSettings.GetCommissioningGuid();
             return true;
         }},
        {"GetEboCommissioningGuid", AdminOrSystem_t{},
         [](EboConfigLib& config, Parameters& p, const Reporter&) {
             p.answer["guid"] = config.projectSettings.GetCommissioningGuid();
             return true;
         }},
    };
    for (const auto& command : commands)
        RegisterVakApiCommand(
            command.name,
            [this, handle = command.handle, name = command.name](const std::string&, Parameters& p) {
                return handle(*this, p, Reporter(name));
            },
            command.rights);
}

bool EboConfigLib::RestoreAndActivateProjectFrom(const std::function<bool(const fs::path&)>& extractor)
{
    const char* const caller = "EboConfigLib::RestoreAndActivateProjectFrom";
    if (!platform || !download)
        return false;
    auto& states = platform->GetDeviceManager().GetDeviceStateManager();
    // Every way out, an exception included, ends the configuring mark and
    // (once asked to be writable) makes the storage read-only again, in the
    // reverse order of these steps.
    const Reporter report(__func__);
    states.SetApplicationConfiguringState(true, caller);
    ScopeExit endConfiguring(
        [&] { RestoreStep(report, [&] { states.SetApplicationConfiguringState(false, caller); }); });
    return RestoreStep(report, [&] {
        report.Log(LogLevel::Info, "RestoreAndActivateProjectFromProjectSafe");
        // An activation that has let go of the lock for its check still owns
        // both directories: the restore waits for it to end.
        auto guard = fileModificationAccess.GetLockGuardAfterActivation();
        ScopeExit readOnly(
            [this, &report] { RestoreStep(report, [this] { mountScriptRunner.Mount(MountType::AfterWrite); }); });
        mountScriptRunner.Mount(MountType::BeforeWrite);
        ErrorMessageContainer messages;
        const fs::path target = download->GetInactiveDirectory();
        VakStorage::RemoveDirectory(target);

        bool extracted = false;
        try {
            extracted = extractor(target);
        } catch (const std::exception& e) {
            report.Log(LogLevel::Error, e.what());
            extracted = false;
        }
        if (!extracted) {
            report.Log(LogLevel::Error, "Failed to extract project from project-safe");
            return false;
        }
        bool activated = false;
        try {
            activated = OnDownloadCompleted(target, messages);
        } catch (const std::exception& e) {
            messages.Add(e.what(), SyslogSeverity::Error);
        }
        if (!activated)
            report.Log(LogLevel::Error, "failed to activate project from project-safe error: " + messages.ToString());
        return true;
    });
}

bool EboConfigLib::BackupToDirectory(const fs::path& target, json_map& answer)
{
    if (!platform || !download) {
        Refuse(answer, "No active project on the device, EBO upload rejected.");
        return false;
    }
    const Reporter report(__func__);
    auto reject = [&answer, &report](int level, const std::string& text) {
        report.Log(level, text);
        Refuse(answer, text);
        return false;
    };
    if (!platform->IsEboConfigurationReady())
        return reject(LogLevel::Info, "No active project on the device, EBO upload rejected.");
    // Also refused while an activation has let go of the lock for its check.
    auto guard = fileModificationAccess.TryGetLockGuard();
    if (!guard)
        return reject(LogLevel::Info, "Project is currently being modified, EBO upload rejected.");
    platform->BeforeProjectRead();

    const fs::path source = download->GetActiveDirectory();
    const fs::path projects = source / "projects";
    boost::system::error_code ec;
    if (!fs::is_directory(projects, ec))
        return reject(LogLevel::Error, "Project directory does not exist or is not a directory.");
    if (fs::is_empty(projects, ec))
        return reject(LogLevel::Warning, "Project is empty.");

    mountScriptRunner.Mount(MountType::BeforeWrite);
    try {
        CopyTree(source, target, report);
    } catch (const fs::filesystem_error& e) {
        mountScriptRunner.Mount(MountType::AfterWrite);
        report.Log(LogLevel::Error, std::string("Backup failed: ") + e.what());
        // The answer names the entry relative to the directories, never the device's own paths.
        const fs::path entry = IsWithin(e.path1(), source) ? e.path1().lexically_relative(source)
                                                            : e.path1().lexically_relative(target);
        Refuse(answer, fmt::format("Backup failed: {}: {}", entry.string(), e.code().message()));
        return false;
    }
    mountScriptRunner.Mount(MountType::AfterWrite);
    return true;
}

} // namespace Lurn
