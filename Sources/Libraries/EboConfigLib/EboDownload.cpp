#include "EboDownload.h"

#include "HelperFile.h"
#include "Log.h"
#include "NotBuiltYet.h"
#include "PathText.h"

namespace Lurn {

EboDownload::EboDownload(std::string base, IEboDownloadCompleted& completed, IBasePlatform& platform,
                         MountScriptRunner& mountScriptRunner, FileModificationAccess& projectLock,
                         EboProjectSettings& projectSettings)
    : baseDirectory(std::move(base)), stateFile(baseDirectory / "activedir"), completed(completed),
      platform(platform), mountScriptRunner(mountScriptRunner), projectLock(projectLock),
      projectSettings(projectSettings)
{
    UpdateActiveInactiveDirectories();
}

EboDownload::~EboDownload() = default;

void EboDownload::UpdateActiveInactiveDirectories()
{
    activeDirectory = baseDirectory / std::string(GetActiveSubdirectoryName());
    inactiveDirectory = baseDirectory / std::string(GetInactiveSubdirectoryName());
}

void EboDownload::SetActiveDirectoryFromStateFile()
{
    std::string content;
    if (!Helper::File::read_file(stateFile.string(), content))
        return;
    if (content == "0" || content == "1") {
        activeIndex = content == "0" ? 0 : 1;
        UpdateActiveInactiveDirectories();
        return;
    }
    LURN_LOG(LogLevel::Error, "Invalid directory name in " + stateFile.string() + ": '" + content + "'.");
}

void EboDownload::ActivateDirectory(unsigned index)
{
    if (index > 1) {
        LURN_LOG(LogLevel::Error, "Directory index " + std::to_string(index) + " invalid. Max index: " + std::to_string(1));
        return;
    }
    activeIndex = index;
    UpdateActiveInactiveDirectories();
    UpdateStateFile();
}

void EboDownload::ActivateInactiveDirectory()
{
    IEboDownload& self = *this;
    self.ActivateDirectory((activeIndex + 1) % 2);
}

void EboDownload::UpdateStateFile() const
{
    if (!Helper::File::write_file(stateFile.string(), GetActiveSubdirectoryName(), Helper::File::WriteFileMode::Replace))
        LURN_LOG(LogLevel::Error, "Failed to write to project configuration state file " + Quoted(stateFile));
}

bool EboDownload::OperImport(ErrorMessageContainer& messages, const HttpRequest&, Configuration::OperationState,
                             Configuration::Payload)
{
    LURN_NOT_BUILT_YET("Project import");
    messages.Add("Project import is not available in this build.", SyslogSeverity::Error);
    return false;
}

Configuration::IOperationCallback::ExportResult EboDownload::OperExport(ErrorMessageContainer& messages,
                                                                        const HttpRequest&,
                                                                        const RequestedContentTypes&)
{
    LURN_NOT_BUILT_YET("Project export");
    messages.Add("Project export is not available in this build.", SyslogSeverity::Error);
    return Error{"Project export is not available in this build."};
}

void EboDownload::OperImportCleanup()
{
    heldLock.reset();
}

} // namespace Lurn
