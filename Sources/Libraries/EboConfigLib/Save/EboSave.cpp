#include "Save/EboSave.h"

#include "Lifecycle/NotBuiltYet.h"

namespace Lurn::Ebo {

bool EboSave::SaveFile(const boost::filesystem::path&)
{
    // Nothing to rewrite until the saver is built; the file stays as it is.
    LURN_NOT_BUILT_YET("Saving project files");
    return true;
}

void EboSave::SaveCurrentProjectFile()
{
    LURN_NOT_BUILT_YET("Saving the project file");
}

bool EboSave::UpdateAssociations(const std::vector<IProjectSaver::AssociationData>&)
{
    LURN_NOT_BUILT_YET("Saving association files");
    return false;
}

boost::filesystem::path EboSave::GetObjectPath(const AmoObject*) const
{
    LURN_NOT_BUILT_YET("Object paths of the project");
    return {};
}

bool EboSave::DeleteObjectData(const AmoObject*)
{
    LURN_NOT_BUILT_YET("Deleting object files");
    return false;
}

} // namespace Lurn::Ebo
