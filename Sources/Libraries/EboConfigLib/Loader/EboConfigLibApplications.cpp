// Applications of the project: one application object per file whose type
// the device enables, marked for deletion at the next commissioning.

#include "Loader/ObjectFile.h"

#include "AmoModel.h"
#include "DeviceConfig.h"

#include <boost/filesystem/operations.hpp>

namespace Lurn {

using Walk::FileName;

// Walks the folder and hands each XML file to ProcessApplication, which checks the file, creates
// the object and records its ids. The result of a single application is dropped on purpose, so the
// walk fails as a whole when the application collection cannot be had, but not because one
// application file is broken.
bool EboConfigLib::ProcessApplications(const IXmlFileLoader& folder)
{
    const Reporter report(__func__, errorContainer);
    return Walk::GuardFilesystem(report, [&] {
        report.Log(LogLevel::Trace, "Directory '" + folder.Path().string() + "'");
        // A missing domAccess and a missing collection both end up as null here, so one check
        // below covers the two.
        const auto applications = domAccess ? domAccess->GetApplications() : nullptr;
        if (!applications) {
            report.Error("Failed to get AmoApplications object.");
            return false;
        }
        // A broken file leaves its message; the other applications still load.
        ForEachXmlFile(folder, [&](const FileIterator& file) {
            (void)ProcessApplication(*applications, file);
            return true;
        });
        return true;
    });
}

// Turns one file into one application object. The checks on the content, the type and the folder
// all come before AddApplication_ptr, so a file refused by them leaves nothing behind in the DOM.
bool EboConfigLib::ProcessApplication(AmoApplications& applications, const FileIterator& file)
{
    const Reporter report(__func__, errorContainer);
    const auto opened = Walk::Open(*this, file, report,
                                   {.root = Processor::tagApplication,
                                    .noRoot = Walk::Problem("", file, ": Application configuration is empty!"),
                                    .noEntityId = Walk::Problem("", file, ": Application ID, name or type is empty!"),
                                    .required = {Processor::tagEntityName, Processor::tagApplicationType}});
    if (!opened)
        return false;
    const auto root = opened->root;
    const std::string& entityId = opened->entityId;
    const std::string name = root.child_value(Processor::tagEntityName);
    const std::string type = root.child_value(Processor::tagApplicationType);
    // A type that is not enabled counts as handled, hence true. The test stands before the folder
    // check, so such an application may lack its directory without an error.
    if (!RavolinkInfo::CheckApplication(type)) {
        report.Log(LogLevel::Info,
                   "Skip creating application object with type '" + type + "': Not enabled in ravolink.info.");
        return true;
    }
    // For ".../abc.xml" this is ".../abc"; the folder must exist, and its path is stored in the
    // object further down.
    const auto folder = GetAppropriateDirectoryPath(file.Path());
    if (!boost::filesystem::is_directory(folder)) {
        report.Error(folder.string() + ": The directory is missing!");
        return false;
    }
    const auto application = applications.AddApplication_ptr(AMO_INVALID_ID);
    if (!application) {
        report.Error(name + ": Failed to add application!");
        return false;
    }
    report.Log(LogLevel::Info, "Created application object with type '" + type + "' and name '" + name + "' at ID " +
                                   std::to_string(application->GetObjectID()));
    // Ties the entity id from the file to the new object's DOM id, with the collection's id as the
    // parent. The properties are set only once this has succeeded.
    if (!Walk::Record(*this, file, report, entityId, application->GetObjectID(), applications.GetObjectID()))
        return false;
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
