// Applications of the project: one application object per file whose type
// the device enables, marked for deletion at the next commissioning.

#include "Loader/WalkSupport.h"

#include "AmoModel.h"
#include "DeviceConfig.h"

#include <boost/filesystem/operations.hpp>

namespace Lurn {

using Walk::FileName;

bool EboConfigLib::ProcessApplications(const IXmlFileLoader& folder)
{
    return Walk::GuardFilesystem(*this, "ProcessApplications", [&] {
        LURN_LOG_AS(LogLevel::Trace, "Directory '" + folder.Path().string() + "'", "ProcessApplications");
        const auto applications = domAccess ? domAccess->GetApplications() : nullptr;
        if (!applications) {
            LURN_REPORT_AS("Failed to get AmoApplications object.", "ProcessApplications");
            return false;
        }
        // A broken file leaves its message; the other applications still load.
        ForEachXmlFile(folder, [&](const FileIterator& file) {
            ProcessApplication(*applications, file);
            return true;
        });
        return true;
    });
}

bool EboConfigLib::ProcessApplication(AmoApplications& applications, const FileIterator& file)
{
    const auto document = Walk::LoadFile(*this, file, "ProcessApplication");
    if (!document)
        return false;
    const auto root = document->child(Processor::tagApplication);
    if (!root) {
        LURN_REPORT(FileName(file) + ": Application configuration is empty!");
        return false;
    }
    const std::string entityId = root.child_value(Processor::tagEntityId);
    const std::string name = root.child_value(Processor::tagEntityName);
    const std::string type = root.child_value(Processor::tagApplicationType);
    if (entityId.empty() || name.empty() || type.empty()) {
        LURN_REPORT(FileName(file) + ": Application ID, name or type is empty!");
        return false;
    }
    if (!RavolinkInfo::CheckApplication(type)) {
        LURN_LOG(LogLevel::Info, "Skip creating application object with type '" + type +
                                     "': Not enabled in ravolink.info.");
        return true;
    }
    const auto folder = GetAppropriateDirectoryPath(file.Path());
    if (!boost::filesystem::is_directory(folder)) {
        LURN_REPORT(folder.string() + ": The directory is missing!");
        return false;
    }
    const auto application = applications.AddApplication_ptr(AMO_INVALID_ID);
    if (!application) {
        LURN_REPORT(name + ": Failed to add application!");
        return false;
    }
    LURN_LOG(LogLevel::Info, "Created application object with type '" + type + "' and name '" + name + "' at ID " +
                                 std::to_string(application->GetObjectID()));
    guidIdMap.insert({entityId, application->GetObjectID()});
    parentChildMap.insert({applications.GetObjectID(), application->GetObjectID()});
    application->SetName(name);
    application->SetVisible(true);
    application->SetEnabled(true);
    application->codeWord = 0xF000;
    application->applicationType = type;
    application->entityId = entityId;
    application->directory = folder.string();
    application->SetMetaData("DeleteOnEboCommisioning", "true");
    return true;
}

} // namespace Lurn
