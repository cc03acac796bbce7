// Steps of the configuration that this build does not have yet. Each logs
// that it did nothing; the README lists them.

#include "EboConfigLib.h"

#include "NotBuiltYet.h"

namespace Lurn {

bool EboConfigLib::CleanUpDomObjects(bool)
{
    LURN_NOT_BUILT_YET("The object-model clean-up");
    return true;
}

bool EboConfigLib::Clear(IDomAccess*)
{
    LURN_NOT_BUILT_YET("Clear");
    return false;
}

void EboConfigLib::SaveProjectData()
{
    LURN_NOT_BUILT_YET("The save hooks");
}

std::pair<bool, bool> EboConfigLib::SaveObjectData(const AmoObject*)
{
    LURN_NOT_BUILT_YET("The save hooks");
    return {false, false};
}

bool EboConfigLib::DeleteObjectData(const AmoObject*)
{
    LURN_NOT_BUILT_YET("The save hooks");
    return false;
}

bool EboConfigLib::SaveObjectAssociations(const std::vector<AssociationData>&)
{
    LURN_NOT_BUILT_YET("The save hooks");
    return false;
}

std::string EboConfigLib::GetObjectPath(const AmoObject*) const
{
    LURN_NOT_BUILT_YET("The save hooks");
    return {};
}

} // namespace Lurn
