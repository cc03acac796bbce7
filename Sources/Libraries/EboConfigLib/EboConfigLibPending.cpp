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

bool EboConfigLib::ProcessSceneSet(const ChannelInfo&)
{
    LURN_NOT_BUILT_YET("Scene-set channels");
    return true;
}

bool EboConfigLib::ProcessTimer(const ChannelInfo&)
{
    LURN_NOT_BUILT_YET("Timer channels");
    return true;
}

bool EboConfigLib::ProcessSwitchTime(const ChannelInfo&)
{
    LURN_NOT_BUILT_YET("Switch-time channels");
    return true;
}

bool EboConfigLib::ProcessSwitchTimeSet(const ChannelInfo&)
{
    LURN_NOT_BUILT_YET("Switch-time-set channels");
    return true;
}

bool EboConfigLib::ProcessSequence(const ChannelInfo&)
{
    LURN_NOT_BUILT_YET("Sequence channels");
    return true;
}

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

bool EboConfigLib::OnDownloadCompleted(boost::filesystem::path, ErrorMessageContainer& messages)
{
    LURN_NOT_BUILT_YET("Activating an imported project");
    messages.Add("Activating an imported project is not available in this build.", SyslogSeverity::Error);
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
