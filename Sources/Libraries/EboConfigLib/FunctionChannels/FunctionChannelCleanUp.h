#pragma once
// Clean-up of the function channels that a project configured, before the
// next project is loaded: scenes, timers, link data points and marks go.

class AmoChannel;
class AmoDOM;

namespace Lurn {

// Every scene-set and every timer channel that a project marked.
void CleanSceneSetChannelsFromDomAccess(AmoDOM& dom);
void CleanTimerChannelsFromDomAccess(AmoDOM& dom);

// One channel; channels of other types are left alone.
void CleanSceneSetChannelFromDomAccess(AmoChannel& channel);
void CleanTimerChannelFromDomAccess(AmoChannel& channel);
void CleanSwitchtimeSetSceneChannelFromDomAccess(AmoChannel& channel);

} // namespace Lurn
