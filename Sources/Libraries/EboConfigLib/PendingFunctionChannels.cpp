// Steps of the configuration that this build does not have yet. Each logs
// that it did nothing; the README lists them.

#include "EboConfigLib.h"

#include "NotBuiltYet.h"

namespace Lurn {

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

void EboConfigLib::CleanSceneSetChannelsFromDomAccess(AmoDOM&)
{
    LURN_NOT_BUILT_YET("Clean-up of scene-set channels");
}

void EboConfigLib::CleanTimerChannelsFromDomAccess(AmoDOM&)
{
    LURN_NOT_BUILT_YET("Clean-up of timer channels");
}

} // namespace Lurn
