// Steps of the project walk that this build does not have yet. Each logs
// once that it did nothing; the README lists them.

#include "EboConfigLib.h"

#include "NotBuiltYet.h"

namespace Lurn {

bool EboConfigLib::ProcessObjectRefs(const IXmlFileLoader&)
{
    LURN_NOT_BUILT_YET("Loading object references");
    return true;
}

bool EboConfigLib::ExtractParameterSetFromXmlDocument(const pugi::xml_document&, std::uint32_t,
                                                      const std::shared_ptr<AmoObject>&)
{
    LURN_NOT_BUILT_YET("Parameter sets");
    return true;
}

bool EboConfigLib::ProcessComponents(const IXmlFileLoader&, AmoObject*, bool, bool)
{
    LURN_NOT_BUILT_YET("Components");
    return true;
}

bool EboConfigLib::ProcessApplications(const IXmlFileLoader&)
{
    LURN_NOT_BUILT_YET("Applications");
    return true;
}

bool EboConfigLib::BindChannelRefAssociations()
{
    if (!channelRefAssociations.empty())
        LURN_NOT_BUILT_YET("Binding channel references");
    return true;
}

} // namespace Lurn
