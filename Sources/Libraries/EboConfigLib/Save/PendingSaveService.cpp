// Steps of the configuration that this build does not have yet. Each logs
// that it did nothing; the README lists them.

#include "Save/EboFileCreator.h"

#include "Lifecycle/NotBuiltYet.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

namespace Lurn::Ebo {

bool EboFileCreator::IsSupported(const AmoObject& object)
{
    switch (object.GetType()) {
    case AmoType::ChannelView:
    case AmoType::User:
    case AmoType::ObjectRef:
    case AmoType::KnxDP:
        return true;
    case AmoType::TypedElement:
        return static_cast<const AmoTypedElement&>(object).type == "Profile";
    default:
        return false;
    }
}

std::pair<bool, bool> EboFileCreator::CreateFilesForObject(const AmoObject& object) const
{
    // An object that the project gave has its file already; it comes here
    // only when the saver names no file for it. There is nothing to create,
    // and that file stays as it is.
    if (dom->guidIdMap.right.count(object.GetObjectID()) != 0)
        return {true, false};
    LURN_NOT_BUILT_YET("Creating files for new objects");
    return {false, false};
}

} // namespace Lurn::Ebo
