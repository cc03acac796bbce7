// Steps of the configuration that this build does not have yet. Each logs
// that it did nothing; the README lists them.

#include "EboConfigLib.h"

#include "NotBuiltYet.h"

namespace Lurn {

bool EboConfigLib::ProcessProjects(const IXmlFileLoader&)
{
    LURN_NOT_BUILT_YET("The project walk");
    return true;
}

bool EboConfigLib::ProcessObjectRefs(const IXmlFileLoader&)
{
    LURN_NOT_BUILT_YET("Loading object references");
    return true;
}

} // namespace Lurn
