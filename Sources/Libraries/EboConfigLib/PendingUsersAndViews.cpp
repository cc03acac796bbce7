// Steps of the project walk that this build does not have yet. Each logs
// once that it did nothing; the README lists them.

#include "EboConfigLib.h"

#include "NotBuiltYet.h"

namespace Lurn {

bool EboConfigLib::ProcessUsers(const IXmlFileLoader&)
{
    LURN_NOT_BUILT_YET("Users");
    // The result is true although no file was read, so a caller cannot tell from it that the step
    // is missing; only the warning in the log shows that. The other steps in this file answer the
    // same way.
    return true;
}

bool EboConfigLib::ProcessUserGroups(const IXmlFileLoader&)
{
    LURN_NOT_BUILT_YET("User groups");
    return true;
}

bool EboConfigLib::ProcessRights(const IXmlFileLoader&)
{
    LURN_NOT_BUILT_YET("Rights");
    return true;
}

bool EboConfigLib::ProcessEboUsers()
{
    LURN_NOT_BUILT_YET("The user reconciliation");
    return true;
}

bool EboConfigLib::ProcessChannelViews(const IXmlFileLoader&)
{
    LURN_NOT_BUILT_YET("Channel views");
    return true;
}

bool EboConfigLib::ProcessChannelMappings(const IXmlFileLoader&)
{
    LURN_NOT_BUILT_YET("Channel mappings");
    return true;
}

bool EboConfigLib::ProcessChannelConnectors(const IXmlFileLoader&)
{
    LURN_NOT_BUILT_YET("Channel connectors");
    return true;
}

bool EboConfigLib::ProcessTypedElements(const IXmlFileLoader&, AmoObject&)
{
    LURN_NOT_BUILT_YET("Typed elements");
    return true;
}

bool EboConfigLib::SortChannelViewsByLocation()
{
    LURN_NOT_BUILT_YET("Ordering channel views by location");
    return true;
}

bool EboConfigLib::SortTradeChannelViews()
{
    LURN_NOT_BUILT_YET("Ordering channel views by trade");
    return true;
}

bool EboConfigLib::AddDefaultChannelViewsToProfiles()
{
    LURN_NOT_BUILT_YET("Default channel views of profiles");
    return true;
}

bool EboConfigLib::BindLocationAssociations()
{
    // Unlike in the steps above, the warning depends on data: it appears only when
    // locationAssociations holds entries that stay unbound, so an empty list gives no message. The
    // entries are left as they are, and the result is true in both cases.
    if (!locationAssociations.empty())
        LURN_NOT_BUILT_YET("Binding locations to their objects");
    return true;
}

} // namespace Lurn
