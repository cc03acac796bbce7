#include "Save/EboSave.h"

#include "PathText.h"
#include "Save/Associations.h"
#include "Save/EboFileDeleter.h"
#include "Save/ProjectTree.h"
#include "Save/RemovalPlan.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

bool EboSave::SaveFile(const fs::path& path)
{
    const Reporter report(__func__);
    EboProjectParser parser(dom);
    bool ok = true;
    if (path.empty()) {
        ok = parser.Recurse(dom.projectRoot);
    } else {
        const fs::path relative = worker.Relative(path);
        if (relative.empty())
            return false; // not a file of this project
        ok = parser.Descend(dom.projectRoot, relative, rootFolder.Get());
        if (ok)
            report.Log(LogLevel::Trace, [&] { return "Successfully saved file " + Quoted(relative); });
        else
            report.Log(LogLevel::Error, "Failed to save file " + Quoted(relative));
    }
    if (parser.projectFileRewritten)
        worker.RenewCommissioningGuid();
    return ok;
}

void EboSave::SaveCurrentProjectFile()
{
    const Reporter report(__func__);
    const fs::path relative = worker.GetProjectPath() + ".xml";
    EboProjectParser parser(dom);
    if (!parser.Descend(dom.projectRoot, relative, rootFolder.Get()))
        report.Log(LogLevel::Error, "Failed to save file " + Quoted(relative));
    worker.RenewCommissioningGuid();
}

bool EboSave::UpdateAssociations(const std::vector<IProjectSaver::AssociationData>& associations)
{
    AssociationWorker associationWorker(dom);
    bool changed = false;
    for (const auto& record : associations)
        changed = associationWorker.UpdateAssociations(record) || changed;
    if (changed)
        SaveCurrentProjectFile();
    return changed;
}

fs::path EboSave::GetObjectPath(const AmoObject* object) const
{
    return object ? worker.GetObjectFile(*object) : fs::path();
}

bool EboSave::DeleteObjectData(const AmoObject* object)
{
    if (!object)
        return false;
    const std::string guid = worker.FindGuidById(object->GetObjectID());
    if (guid.empty())
        return true;
    const Reporter report(__func__);
    const std::string described = DomWorker::Describe(*object);
    const fs::path folder = worker.DeletableFolder(*object);
    if (folder.empty()) {
        report.Log(LogLevel::Error, described + " is not deleted: its place in the project holds the project's or the "
                                                "own device's files, or lies outside the project.");
        return false;
    }
    // Everything that goes is gathered first; nothing goes unless all can.
    const AssociationWorker associations(dom);
    const EboFileDeleter deleter(dom);
    RemovalPlan plan;
    boost::system::error_code ec;
    if (fs::is_directory(folder, ec))
        associations.PlanAssociationRemoval(*object, folder, plan);
    const std::vector<EboFileDeleter::ObjectFile> files = deleter.PlanFileRemoval(*object, folder, plan);
    if (files.empty() && !fs::is_directory(folder, ec)) {
        report.Log(LogLevel::Warning, "File not found for " + described + " with GUID " + guid);
        return true;
    }
    if (const auto references = deleter.ReferencesTo(files, plan); !references.empty()) {
        std::string text;
        for (const std::string& reference : references)
            text += (text.empty() ? " " : ", ") + reference;
        report.Log(LogLevel::Error, described + " is not deleted: other files refer to it or to what it holds:" + text);
        return false;
    }
    report.Log(LogLevel::Info, "Deleting all associations and files of " + described + " with GUID " + guid);
    const RemovalPlan::Outcome outcome = plan.RemoveAll(report);
    if (outcome == RemovalPlan::Outcome::Kept)
        return false;
    deleter.ForgetRemoved(files);
    SaveCurrentProjectFile();
    return outcome == RemovalPlan::Outcome::Removed;
}

} // namespace Lurn::Ebo
