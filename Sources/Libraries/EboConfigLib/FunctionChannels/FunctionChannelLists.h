#pragma once
// The function channels that the project walk finds, by kind: the load
// configures them after the walk, list by list.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AmoDevice;

namespace date {
class time_zone;
}

namespace Lurn {

// One function channel found by the project walk.
struct ChannelInfo {
    std::string path;
    std::reference_wrapper<AmoDevice> device;
};

struct FunctionChannelLists {
    std::vector<ChannelInfo> sceneSetChannels;
    std::vector<ChannelInfo> timerChannels;
    std::vector<ChannelInfo> switchTimeChannels;
    std::vector<ChannelInfo> switchTimeSetChannels;
    std::vector<ChannelInfo> sequenceChannels;
    // The channels whose timers a channel view hides.
    std::vector<std::uint32_t> hiddenTimerChannelIds;
    // The time zone of the timers, cached by its id.
    struct {
        std::int32_t id = 0;
        const date::time_zone* zone = nullptr;
    } currentZone;

    // The list that the walk puts a channel of the type into; none for other types.
    using List = std::vector<ChannelInfo> FunctionChannelLists::*;
    static List ListOf(const std::string& channelType);
    // Whether any list holds a channel.
    bool HasPending() const;
};

} // namespace Lurn
