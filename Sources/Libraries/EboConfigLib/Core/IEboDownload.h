#pragma once
// The transfer object's face towards the configuration object: the two
// configuration directories and which of them is active.

#include "ErrorMessageContainer.h"

#include <boost/filesystem/path.hpp>

namespace Lurn {

class IEboDownload {
public:
    virtual ~IEboDownload() = default;
    // Valid for the transfer object's life; follows every activation.
    virtual const boost::filesystem::path& GetActiveDirectory() const = 0;
    virtual const boost::filesystem::path& GetInactiveDirectory() const = 0;
    virtual void ActivateInactiveDirectory() = 0;
    virtual unsigned GetActiveDirectoryIndex() const = 0;
    virtual void ActivateDirectory(unsigned index) = 0;
    virtual void SetActiveDirectoryFromStateFile() = 0;
    // Swaps the active and the inactive directory in memory only: the state
    // file keeps naming its directory until UpdateStateFile, so that it names
    // a directory only once its project has loaded and been accepted.
    virtual void SelectInactiveDirectory() = 0;
    virtual void UpdateStateFile() const = 0;
};

// Called when an import or a restore has put a project into the inactive directory.
class IEboDownloadCompleted {
public:
    [[nodiscard]] virtual bool OnDownloadCompleted(boost::filesystem::path directory,
                                                   ErrorMessageContainer& messages) = 0;
    virtual ~IEboDownloadCompleted() = default;
};

} // namespace Lurn
