/*
 * Receives a project archive over HTTP into the inactive one of two configuration directories, and
 * streams the active one out as zip or tar.gz. An import runs through OperImport: Start takes the
 * project lock, empties the target and creates the extractor, Data feeds it, and Finish extracts
 * and hands the directory to the completion callback. OperImportCleanup then gives the lock back
 * and clears the state that the import kept between calls. An export takes the same lock and moves
 * it into its stream, which holds it until the stream is destroyed.
 */
#include "Transfer/EboDownload.h"

#include "Transfer/EboProjectBackup.h"

#include "Transfer/ArchiveCommands.h"

#include "HelperFile.h"
#include "Core/Report.h"
#include "PathText.h"
#include "ScopeExit.h"
#include "TempFile.h"

#include "DeviceManager.h"
#include "Subprocess.h"
#include "VakStorage.h"

#include <boost/filesystem/operations.hpp>
#include <cctype>
#include <locale>

namespace fs = boost::filesystem;

namespace Lurn {

// The state file's path is built from the member baseDirectory, not from the moved-from parameter,
// so baseDirectory must stay declared before stateFile.
EboDownload::EboDownload(std::string base, IEboDownloadCompleted& completed, IBasePlatform& platform,
                         MountScriptRunner& mountScriptRunner, FileModificationAccess& projectLock,
                         EboProjectSettings& projectSettings)
    : baseDirectory(std::move(base)), stateFile(baseDirectory / "activedir"), completed(completed),
      platform(platform), mountScriptRunner(mountScriptRunner), projectLock(projectLock),
      projectSettings(projectSettings)
{
    UpdateActiveInactiveDirectories();
    // A start after a kill: an import's spool may still lie beside the
    // directories. A running import (a second Create) holds the lock.
    if (const auto spools = FindStaleSpools(); !spools.empty() && !projectLock.IsLocked()) {
        mountScriptRunner.Mount(MountType::BeforeWrite);
        RemoveStaleSpools(spools);
        mountScriptRunner.Mount(MountType::AfterWrite);
    }
}

// A still-held lock guard (an import never cleaned up) and a left extractor
// go with the members.
EboDownload::~EboDownload() = default;

std::vector<fs::path> EboDownload::FindStaleSpools() const
{
    std::vector<fs::path> spools;
    for (const char* name : CONFIGURATION_SUBDIRECTORIES) {
        fs::path spool = ArchivePipe::SpoolPathFor((baseDirectory / name).string());
        boost::system::error_code ec;
        // symlink_status looks at the entry itself, so a link whose target is gone is found as
        // well.
        if (fs::exists(fs::symlink_status(spool, ec)))
            spools.push_back(std::move(spool));
    }
    return spools;
}

void EboDownload::RemoveStaleSpools(const std::vector<fs::path>& spools)
{
    const Reporter report(__func__);
    for (const auto& spool : spools) {
        boost::system::error_code ec;
        // The result is true only when something was removed, so a spool that has vanished
        // meanwhile is not logged.
        if (fs::remove(spool, ec))
            report.Log(LogLevel::Info, "Removed stale archive spool " + Quoted(spool));
    }
}

// Both paths are cached, so this must follow every change of activeIndex, or imports and exports
// would use the wrong directory.
void EboDownload::UpdateActiveInactiveDirectories()
{
    activeDirectory = baseDirectory / std::string(GetActiveSubdirectoryName());
    inactiveDirectory = baseDirectory / std::string(GetInactiveSubdirectoryName());
}

void EboDownload::SetActiveDirectoryFromStateFile()
{
    const Reporter report(__func__);
    std::string content;
    // An unreadable state file leaves the current choice as it is.
    if (!Helper::File::read_file(stateFile.string(), content))
        return;
    // The content must be exactly one character: "1" selects index 1, while "1" with a line feed
    // is logged as invalid and changes nothing.
    if (content == "0" || content == "1") {
        activeIndex = content == "0" ? 0 : 1;
        UpdateActiveInactiveDirectories();
        return;
    }
    report.Log(LogLevel::Error, "Invalid directory name in " + stateFile.string() + ": '" + content + "'.");
}

void EboDownload::ActivateDirectory(unsigned index)
{
    const Reporter report(__func__);
    if (index > 1) {
        report.Log(LogLevel::Error,
                   "Directory index " + std::to_string(index) + " invalid. Max index: " + std::to_string(1));
        return;
    }
    // The index comes first, since the paths and the name written to the state file both follow
    // from it.
    activeIndex = index;
    UpdateActiveInactiveDirectories();
    UpdateStateFile();
}

void EboDownload::SelectInactiveDirectory()
{
    // Flips the index, 0 to 1 and 1 to 0, in memory only. Unlike ActivateInactiveDirectory, it
    // does not write the state file, so the choice on disk stays the old one.
    activeIndex = (activeIndex + 1) % 2;
    UpdateActiveInactiveDirectories();
}

void EboDownload::ActivateInactiveDirectory()
{
    IEboDownload& self = *this;
    self.ActivateDirectory((activeIndex + 1) % 2);
}

// Written under a temporary name and renamed over the state file, so that
// a crash never leaves it empty.
void EboDownload::UpdateStateFile() const
{
    const Reporter report(__func__);
    if (!ReplaceFileContent(stateFile, GetActiveSubdirectoryName(), 0644))
        report.Log(LogLevel::Error, "Failed to write to project configuration state file " + Quoted(stateFile));
}

namespace {

using Configuration::OperationState;
using Configuration::Payload;

// Accepts "true" in any letter case, such as "TRUE" or "True". A missing parameter or a text of
// another length, such as "1" or "true ", counts as false.
bool IsRequestParameterTrue(const HttpRequest& request, std::string_view name)
{
    const auto& parameters = request.GetParameters();
    const auto found = parameters.find(std::string(name));
    if (found == parameters.end() || found->second.size() != 4)
        return false;
    const std::locale locale;
    const std::string_view expected = "true";
    for (std::size_t i = 0; i < 4; ++i)
        if (std::toupper(found->second[i], locale) != std::toupper(expected[i], locale))
            return false;
    return true;
}

// The archive of the active directory, streamed from a child's standard
// output. The lock stays held by the stream until the host destroys it.
class ExportStream : public Impl::SubprocessStream<IoRedirection::Stdout> {
public:
    // The child starts in the given directory because the archive commands pack ".". The guard
    // arrives already held, so the lock covers the child from its start.
    ExportStream(const fs::path& directory, const std::string& command, FileModificationAccess::LockGuard guard)
        : SubprocessStream(directory, "/bin/sh", {"sh", "-c", command}, ""), guard(std::move(guard))
    {
    }
    // The kind's own destructor has said "Finished project export" before.
    ~ExportStream() override
    {
        guard.Release();
        // The stream is closed before the wait: a child still writing into a full pipe that nobody
        // reads would not end, and Wait would block.
        CloseStream();
        // An exception leaving a destructor would terminate the process, so a failed wait is
        // swallowed.
        try {
            Wait();
        } catch (const os_error&) {
        }
    }

private:
    FileModificationAccess::LockGuard guard;
};

class ConfigurationDownloader : public ExportStream {
public:
    ConfigurationDownloader(const fs::path& directory, FileModificationAccess::LockGuard guard)
        : ExportStream(directory, ArchiveCommands::Zip("-"), std::move(guard))
    {
    }
    ~ConfigurationDownloader() override { Reporter(__func__).Log(LogLevel::Info, "Finished project export"); }
};

class ConfigurationDownloaderTarGz : public ExportStream {
public:
    ConfigurationDownloaderTarGz(const fs::path& directory, FileModificationAccess::LockGuard guard)
        : ExportStream(directory, ArchiveCommands::TarGz(), std::move(guard))
    {
    }
    ~ConfigurationDownloaderTarGz() override { Reporter(__func__).Log(LogLevel::Info, "Finished project export"); }
};

// A project holds password and PIN hashes: its directory is the owner's only.
bool MakeOwnerOnly(const fs::path& directory)
{
    boost::system::error_code ec;
    // Without an add or remove flag this sets the permissions to exactly the owner's read, write
    // and execute, so group and others lose theirs.
    fs::permissions(directory, fs::owner_all, ec);
    return !ec;
}

// The answer names files relative to the base directory: the device's own
// paths stay out of it.
void ForwardWithoutBase(const ErrorMessageContainer& from, ErrorMessageContainer& to, const fs::path& base)
{
    std::string prefix = base.string();
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    for (auto entry : from.Entries()) {
        // Erases each occurrence and searches on from the same place. With base "/data/cfg",
        // "Failed: /data/cfg/1/x" becomes "Failed: 1/x". The size check skips an empty prefix,
        // which would match forever, and a bare "/", whose removal would strip every slash.
        for (std::size_t at = 0; prefix.size() > 1 && (at = entry.text.find(prefix, at)) != std::string::npos;)
            entry.text.erase(at, prefix.size());
        to.Add(std::move(entry.text), entry.severity);
    }
}

} // namespace

bool EboDownload::OperImport(ErrorMessageContainer& answer, const HttpRequest& request,
                             Configuration::OperationState state, Configuration::Payload payload)
{
    ErrorMessageContainer messages;
    // Runs on every way out, including the exception handlers below, so that the answer gets what
    // was collected up to then.
    ScopeExit forward([&] { ForwardWithoutBase(messages, answer, baseDirectory); });
    const Reporter report(__func__, &messages);
    try {
        // Determined anew for each call. WriteToArchive and ExtractArchive compare it with the
        // target stored at Start and so notice when the active directory was switched during the
        // import.
        const fs::path d = GetInactiveDirectory();
        switch (state) {
        case OperationState::Start:
            return StartImport(messages, report, request, d, payload);
        case OperationState::Data:
            // The lock was taken by the thread that ran Start. A later call may come on another
            // thread, so the guard is handed to the current one before any work.
            if (heldLock)
                heldLock->AdoptCurrentThread();
            return WriteToArchive(d, payload.data, payload.length, messages);
        case OperationState::Finish:
            if (heldLock)
                heldLock->AdoptCurrentThread();
            // Cleared before the work, so that the next clean-up counts as this import's own even
            // if finishing fails or throws.
            receiving = false;
            return FinishImport(messages, report, d, payload);
        case OperationState::Abort:
            receiving = false;
            return AbortImport(report, d);
        }
        report.Warning("State '" + std::to_string(static_cast<int>(state)) + "' on operation 'import' not supported.");
        return false;
    } catch (const std::exception& e) {
        report.Log(LogLevel::Exception, std::string("STL exception: ") + e.what());
    } catch (...) {
        report.Log(LogLevel::Error, "Unknown exception.");
    }
    return false;
}

// Refusals come before the import state is set up. Once the lock is stored in heldLock, a failure
// leaves the lock held and the device in its configuring state until OperImportCleanup runs.
bool EboDownload::StartImport(ErrorMessageContainer& messages, const Reporter& report, const HttpRequest& request,
                              const fs::path& d, Configuration::Payload payload)
{
    // A refused start leaves a running import as it is.
    auto refuse = [&](int level, const char* text) {
        report.Report(level, text, SyslogSeverity::Error);
        // Counts the refusal so that OperImportCleanup can tell its clean-up from that of the
        // running import. One start refused while receiving makes the count 1; the next clean-up
        // takes it back to 0 and leaves the import alone.
        if (receiving)
            ++refusedStarts;
        else if (!importRunning)
            streamGood = false;
        return false;
    };
    if (platform.GetDeviceManager().GetDeviceStateManager().GetCurrentState() == DeviceStateManager::Configuring)
        return refuse(LogLevel::Warning, "Device is already configuring, EBO download rejected.");
    // Also refused while a restore's activation has let go of the lock.
    auto guard = importRunning ? std::nullopt : projectLock.TryGetLockGuard();
    if (!guard)
        return refuse(LogLevel::Info, "Project is currently being modified, EBO download rejected.");

    heldLock.emplace(std::move(*guard));
    importRunning = true;
    receiving = true;
    refusedStarts = 0;
    SetConfiguring(true);
    if (IsRequestParameterTrue(request, "appDataReset")) {
        report.Log(LogLevel::Info, "Executing requested AppDataReset prior to loading new project.");
        platform.ResetApplicationData();
    }
    backupAfterImport = IsRequestParameterTrue(request, "autoBackupAfterCommissioning");
    mountScriptRunner.Mount(MountType::BeforeWrite);
    // Safe to remove without asking for the lock, unlike in the constructor, because this import
    // holds it now and the storage was just mounted for writing.
    RemoveStaleSpools(FindStaleSpools());
    streamGood = true;
    downloadTarget = d;
    // An extractor left from before must not take this import's data. If preparing the directory
    // fails below, there is none, and later chunks are refused.
    extractor.reset();
    auto fail = [&](const std::string& text) {
        report.Error(text);
        streamGood = false;
        receiving = false; // nothing can be received any more
        return false;
    };
    // Removing and recreating the directory keeps files of the older project from mixing with the
    // new one. The access rights are narrowed before the first byte arrives.
    if (!VakStorage::RemoveDirectory(d))
        return fail("Failed to remove project configuration directory: " + d.string());
    if (!VakStorage::CreateDirectory(d) || !MakeOwnerOnly(d))
        return fail("Failed to create project configuration directory: " + d.string());
    report.Log(LogLevel::Info, "Started downloading new project configuration to directory " + Quoted(d));
    extractor = std::make_unique<ArchivePipe>(d.string());
    platform.GetConfigurationService().NotifyImportStarted();
    // The start request may already carry the first part of the archive; an empty payload simply
    // succeeds.
    return WriteToArchive(d, payload.data, payload.length, messages);
}

bool EboDownload::FinishImport(ErrorMessageContainer& messages, const Reporter& report, const fs::path& d,
                               Configuration::Payload payload)
{
    // The last request may carry data too. If it cannot be written, the closing steps below are
    // skipped and left to OperImportCleanup.
    if (!WriteToArchive(d, payload.data, payload.length, messages))
        return false;
    report.Log(LogLevel::Info, "Download of new project configuration complete. Will extract archive to " + Quoted(d));
    bool result = false;
    bool activated = false;
    std::string detail;
    if (ExtractArchive(d, detail)) {
        result = completed.OnDownloadCompleted(d, messages);
        // Kept apart from result, which a failed backup can still turn false after the project has
        // become active.
        activated = result;
        if (!result) {
            report.Log(LogLevel::Error, "Project download failed!");
            messages.Add("Error(s) occurred during configuration verification.", SyslogSeverity::Error);
        } else if (backupAfterImport) {
            // The new project is active either way: a failed backup makes the
            // answer false but does not hide the activation from the platform.
            try {
                result = EboProjectBackup::CreateLocalBackup(std::filesystem::path(downloadTarget.string()));
            } catch (const std::exception& e) {
                report.Log(LogLevel::Error, std::string("Local project backup failed: ") + e.what());
                result = false;
            }
        }
    } else {
        // Extraction also fails when the target has changed since Start. In that case d is not the
        // directory this import filled and must not be deleted.
        if (downloadTarget == d && !VakStorage::RemoveDirectory(d)) {
            report.Log(LogLevel::Error, "Could not remove directory " + Quoted(d));
            streamGood = false;
        }
        messages.Add("Error(s) occurred during extracting.", SyslogSeverity::Error);
        messages.Add(detail, SyslogSeverity::Error);
        report.Log(LogLevel::Error,
                   "Download of configuration archive to file " + Quoted(d) + " not completed. Configuration skipped.");
    }
    extractor.reset();
    mountScriptRunner.Mount(MountType::AfterWrite);
    SetConfiguring(false);
    // Comes after the configuring state has ended and depends on the activation alone, so the
    // platform also learns of a project whose backup failed.
    if (activated) {
        platform.NotifyConfigurationLoaded();
        platform.NotifyConfigurationReady();
    }
    return result;
}

bool EboDownload::AbortImport(const Reporter& report, const fs::path& d)
{
    // Only a download in progress is aborted: otherwise the inactive
    // directory may be the previous project that a roll-back needs.
    if (!importRunning || !extractor || downloadTarget != d) {
        report.Log(LogLevel::Warning, "No project download in progress, nothing aborted.");
        return false;
    }
    boost::system::error_code ec;
    if (fs::exists(d, ec))
        VakStorage::RemoveDirectory(d);
    streamGood = false;
    // Chunks after the abort find no extractor and are refused.
    extractor.reset();
    report.Error("Downloading project configuration aborted; configuration directory removed.");
    // False even when the abort worked, since the import produced no project.
    return false;
}

bool EboDownload::WriteToArchive(const fs::path& directory, const unsigned char* data, unsigned length,
                                 ErrorMessageContainer& messages)
{
    // Guards against writing into a directory other than the one prepared at Start, for example
    // after active and inactive were swapped. After a clean-up the target is empty, so late chunks
    // fail here too.
    if (downloadTarget != directory) {
        streamGood = false;
        messages.Add("The download directory is not reasonable. (current: " + downloadTarget.string() +
                         "; outDir: " + directory.string(),
                     SyslogSeverity::Error);
        return false;
    }
    // An empty chunk leaves streamGood untouched. If the last chunk failed, a Finish without data
    // passes here but is stopped by the first check in ExtractArchive.
    if (!data || length == 0)
        return true;
    if (!extractor) {
        streamGood = false;
        messages.Add("No instance of the Archive extractor present.", SyslogSeverity::Error);
        return false;
    }
    const bool ok = extractor->Write(data, length);
    streamGood = ok;
    if (!ok)
        messages.Add("Archive extractor failed to write the data.", SyslogSeverity::Error);
    return ok;
}

bool EboDownload::ExtractArchive(const fs::path& directory, std::string& detail)
{
    // Set false by a failed chunk, a failed start or an abort, so an incomplete archive is never
    // extracted.
    if (!streamGood)
        return false;
    const Reporter report(__func__);
    auto fail = [&](std::string text) {
        streamGood = false;
        detail = std::move(text);
        report.Log(LogLevel::Error, detail);
        return false;
    };
    if (downloadTarget != directory)
        return fail("Archive target directory changed unexpectedly from " + downloadTarget.string() + " to " +
                    directory.string());
    if (!extractor)
        return fail("ArchiveExtractor object is NULL.");
    const bool ok = extractor->Extract(std::string_view(), true);
    streamGood = ok;
    if (!ok) {
        detail = "Failed extracting project configuration to directory " + downloadTarget.string() + ": " +
                 extractor->GetError();
        report.Log(LogLevel::Error, detail);
        return false;
    }
    report.Log(LogLevel::Info, "Project configuration archive successfully extracted.");
    return true;
}

void EboDownload::SetConfiguring(bool value)
{
    // Only real changes reach the device state manager. FinishImport and OperImportCleanup both
    // switch the state off, and the second call does nothing.
    if (value == configuring)
        return;
    platform.GetDeviceManager().GetDeviceStateManager().SetApplicationConfiguringState(value,
                                                                                       "EboDownload::SetConfiguring");
    configuring = value;
}

// Ends the import and frees the lock, unless the call belongs to a refused start. The exchange
// reloads the count when another thread changed it, so two concurrent clean-ups never use up the
// same refusal, and the loop ends at zero.
void EboDownload::OperImportCleanup()
{
    // While the import still receives, a clean-up may be that of a start
    // refused meanwhile. Once it has passed Finish or Abort, its own clean-up
    // always runs: a host that sends none for refused starts cannot keep the
    // lock held.
    if (receiving)
        for (unsigned stray = refusedStarts.load(); stray > 0;)
            if (refusedStarts.compare_exchange_weak(stray, stray - 1))
                return;
    if (heldLock)
        heldLock->Release();
    heldLock.reset();
    downloadTarget.clear();
    streamGood = false;
    extractor.reset();
    mountScriptRunner.Mount(MountType::AfterWrite);
    SetConfiguring(false);
    receiving = false;
    refusedStarts = 0;
    // Cleared last: while it is set, StartImport and OperExport refuse although the lock is
    // already free, so no new operation meets half-cleared state.
    importRunning = false;
}

Configuration::IOperationCallback::ExportResult EboDownload::OperExport(ErrorMessageContainer& messages,
                                                                        const HttpRequest& request,
                                                                        const RequestedContentTypes& types)
{
    const Reporter report(__func__, &messages);
    // Declared outside the try block so that the handler at the end can release the lock before it
    // logs.
    std::optional<FileModificationAccess::LockGuard> guard;
    try {
        const auto entry = types.Find({StreamContentType::Zip, StreamContentType::TarGz});
        if (!entry) {
            std::string names;
            for (const auto& name : types.GetContentTypeNames())
                names += (names.empty() ? "" : ", ") + name;
            const std::string text = "Unsupported requested content types: " + names;
            report.Report(LogLevel::Warning, text, SyslogSeverity::Error);
            return Error{text};
        }
        auto refuse = [&](int level, const char* text) -> ExportResult {
            report.Report(level, text, SyslogSeverity::Error);
            return Error{text};
        };
        if (!platform.IsEboConfigurationReady())
            return refuse(LogLevel::Info, "No active project on the device, EBO upload rejected.");
        // An import keeps its directories until its clean-up, and any
        // activation until its end, also while the lock is let go for the
        // platform's check.
        if (!importRunning)
            guard = projectLock.TryGetLockGuard();
        if (!guard)
            return refuse(LogLevel::Info, "Project is currently being modified, EBO upload rejected.");
        // Called with the lock held and before the GUID and the files are read, so that both
        // reflect whatever it does.
        platform.BeforeProjectRead();

        const std::string current = projectSettings.GetCommissioningGuid();
        const auto& parameters = request.GetParameters();
        if (const auto found = parameters.find("commissioningGuid"); found != parameters.end()) {
            // The client already has this state, so no archive is made. The guard releases the
            // lock on return.
            if (found->second == current) {
                report.Log(LogLevel::Info, "EBO commissioning GUID has not changed, not exporting project.");
                return NothingToSend{};
            }
            report.Log(LogLevel::Info, "EBO project export requested with commissioning GUID " + found->second +
                                           ", current GUID is: " + current);
        } else {
            report.Log(LogLevel::Info,
                       "EBO project export requested without commissioning GUID, current GUID is: " + current);
        }
        const fs::path directory = GetActiveDirectory();
        const fs::path projects = directory / "projects";
        boost::system::error_code ec;
        // The overload with an error code yields false for a missing directory instead of
        // throwing, so the caller gets the specific message rather than the general one.
        if (!fs::is_directory(projects, ec)) {
            return refuse(LogLevel::Error, "Project directory does not exist or is not a directory.");
        }
        if (fs::is_empty(projects, ec))
            return refuse(LogLevel::Warning, "Project is empty.");
        report.Log(LogLevel::Info, "Started sending project configuration from directory " + Quoted(directory));

        std::unique_ptr<ExportStream> stream;
        if (entry->type == StreamContentType::Zip)
            stream = std::make_unique<ConfigurationDownloader>(directory, std::move(*guard));
        else if (entry->type == StreamContentType::TarGz)
            stream = std::make_unique<ConfigurationDownloaderTarGz>(directory, std::move(*guard));
        // A moved-from optional still counts as filled. Resetting it leaves the stream as the sole
        // owner of the lock.
        guard.reset();
        // Without a running child there is nothing to send. Destroying the stream also gives back
        // the lock that it took over.
        if (!stream || stream->GetPid() <= 0) {
            const char* text = "Could not start archivation process.";
            report.Report(LogLevel::Warning, text, SyslogSeverity::Error);
            stream.reset();
            return Error{text};
        }
        return Stream{std::move(stream), entry->type, "export", false};
    } catch (...) {
        guard.reset();
        report.Log(LogLevel::Error, "Unknown exception.");
        return Error{"Unknown exception."};
    }
}

} // namespace Lurn
