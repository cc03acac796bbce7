#pragma once
// The transfer object: the two configuration directories "0" and "1" below
// the base directory with the state file "activedir", and the host's import
// and export operations.

#include "Core/EboProjectSettings.h"
#include "Core/FileModificationAccess.h"
#include "Core/IEboDownload.h"

#include "ArchivePipe.h"
#include "ConfigurationService.h"
#include "HostInterfaces.h"
#include "SystemScriptRunner.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Lurn {

class Reporter;

class EboDownload : public IEboDownload, public Configuration::IOperationCallback {
public:
    static constexpr std::array<const char*, 2> CONFIGURATION_SUBDIRECTORIES{"0", "1"};

    EboDownload(std::string baseDirectory, IEboDownloadCompleted& completed, IBasePlatform& platform,
                MountScriptRunner& mountScriptRunner, FileModificationAccess& projectLock,
                EboProjectSettings& projectSettings);
    ~EboDownload() override;

    // IEboDownload
    const boost::filesystem::path& GetActiveDirectory() const override { return activeDirectory; }
    const boost::filesystem::path& GetInactiveDirectory() const override { return inactiveDirectory; }
    void ActivateInactiveDirectory() override;
    unsigned GetActiveDirectoryIndex() const override { return activeIndex; }
    void ActivateDirectory(unsigned index) override;
    void SetActiveDirectoryFromStateFile() override;
    void SelectInactiveDirectory() override;
    void UpdateStateFile() const override;

    // IOperationCallback
    [[nodiscard]] bool OperImport(ErrorMessageContainer& messages, const HttpRequest& request,
                                  Configuration::OperationState state, Configuration::Payload payload) override;
    ExportResult OperExport(ErrorMessageContainer& messages, const HttpRequest& request,
                            const RequestedContentTypes& types) override;
    void OperImportCleanup() override;

    std::string_view GetActiveSubdirectoryName() const { return CONFIGURATION_SUBDIRECTORIES[activeIndex]; }
    std::string_view GetInactiveSubdirectoryName() const { return CONFIGURATION_SUBDIRECTORIES[(activeIndex + 1) % 2]; }
    const boost::filesystem::path& GetStateFile() const { return stateFile; }

    // The import's steps.
    [[nodiscard]] bool WriteToArchive(const boost::filesystem::path& directory, const unsigned char* data,
                                      unsigned length, ErrorMessageContainer& messages);
    [[nodiscard]] bool ExtractArchive(const boost::filesystem::path& directory, std::string& detail);
    void SetConfiguring(bool configuring);

private:
    // The spools that imports killed mid-stream left beside the directories.
    std::vector<boost::filesystem::path> FindStaleSpools() const;
    static void RemoveStaleSpools(const std::vector<boost::filesystem::path>& spools);
    void UpdateActiveInactiveDirectories();
    // The steps of OperImport, reporting under its name.
    [[nodiscard]] bool StartImport(ErrorMessageContainer& messages, const Reporter& report, const HttpRequest& request,
                                   const boost::filesystem::path& directory, Configuration::Payload payload);
    [[nodiscard]] bool FinishImport(ErrorMessageContainer& messages, const Reporter& report,
                                    const boost::filesystem::path& directory, Configuration::Payload payload);
    [[nodiscard]] bool AbortImport(const Reporter& report, const boost::filesystem::path& directory);

    std::uint32_t activeIndex = 0;
    boost::filesystem::path baseDirectory;
    boost::filesystem::path stateFile;
    boost::filesystem::path activeDirectory;
    boost::filesystem::path inactiveDirectory;
    boost::filesystem::path downloadTarget;
    IEboDownloadCompleted& completed;
    bool streamGood = false;
    bool backupAfterImport = false;
    std::unique_ptr<ArchivePipe> extractor;
    IBasePlatform& platform;
    MountScriptRunner& mountScriptRunner;
    bool configuring = false;
    FileModificationAccess& projectLock;
    std::optional<FileModificationAccess::LockGuard> heldLock;
    EboProjectSettings& projectSettings;
    // From an accepted Start to its clean-up. While it still receives (until
    // Finish or Abort) starts refused meanwhile are counted: the host's
    // clean-up after each of them must leave the running import alone.
    std::atomic<bool> importRunning{false};
    std::atomic<bool> receiving{false};
    std::atomic<unsigned> refusedStarts{0};
};

} // namespace Lurn
