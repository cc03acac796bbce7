#include "Save/EboSave.h"

#include "PathText.h"
#include "Save/Associations.h"
#include "Save/EboFileDeleter.h"
#include "Save/ProjectTree.h"

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

bool EboSave::SaveFile(const fs::path& path)
{
    EboProjectParser parser(dom);
    bool ok = true;
    if (path.empty()) {
        ok = parser.Recurse(dom.projectRoot);
    } else {
        const fs::path relative = worker.Relative(path);
        if (relative.empty())
            return false; // not a file of this project
        ok = parser.Descend(dom.projectRoot, relative);
        if (ok)
            LURN_LOG(LogLevel::Trace, "Successfully saved file " + Quoted(relative));
        else
            LURN_LOG(LogLevel::Error, "Failed to save file " + Quoted(relative));
    }
    if (parser.projectFileRewritten)
        worker.RenewCommissioningGuid();
    return ok;
}

void EboSave::SaveCurrentProjectFile()
{
    const fs::path relative = worker.GetProjectPath() + ".xml";
    EboProjectParser parser(dom);
    if (!parser.Descend(dom.projectRoot, relative))
        LURN_LOG(LogLevel::Error, "Failed to save file " + Quoted(relative));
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
    if (worker.FindGuidById(object->GetObjectID()).empty())
        return true;
    if (!AssociationWorker(dom).DeleteAllAssociations(*object))
        return true;
    EboFileDeleter(dom).DeleteAllFilesOf(*object);
    SaveCurrentProjectFile();
    return true;
}

} // namespace Lurn::Ebo
