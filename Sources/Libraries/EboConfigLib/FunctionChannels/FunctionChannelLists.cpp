// The function-channel list of a channel type.

#include "FunctionChannels/FunctionChannelLists.h"

#include <array>
#include <string_view>
#include <utility>

namespace Lurn {

// Sorts channels by type name into the lists that the load works through, and tells whether any of
// these lists has entries. ListOf returns a pointer to member, which the caller applies to its own
// FunctionChannelLists object; null means that the type has no list. Eight names lead to five
// lists, and the comparison is exact, including case.
FunctionChannelLists::List FunctionChannelLists::ListOf(const std::string& channelType)
{
    // Views, whose lengths are known: most channels are none of these.
    static constexpr std::array<std::pair<std::string_view, List>, 8> lists{{
        {"de.lurn.schema.channels.SceneSet", &FunctionChannelLists::sceneSetChannels},
        {"de.lurn.schema.channels.FunctionScene", &FunctionChannelLists::sceneSetChannels},
        {"de.lurn.schema.channels.Timer", &FunctionChannelLists::timerChannels},
        {"de.lurn.schema.channels.SwitchTime", &FunctionChannelLists::switchTimeChannels},
        {"de.lurn.schema.channels.SwitchTimeSet", &FunctionChannelLists::switchTimeSetChannels},
        {"de.lurn.schema.channels.FunctionTimer", &FunctionChannelLists::switchTimeSetChannels},
        {"de.lurn.schema.channels.Sequence", &FunctionChannelLists::sequenceChannels},
        {"de.lurn.schema.channels.FunctionSequence", &FunctionChannelLists::sequenceChannels},
    }};
    for (const auto& [type, list] : lists)
        if (channelType == type)
            return list;
    return nullptr;
}

bool FunctionChannelLists::HasPending() const
{
    // Hidden timer ids and the cached zone are left out, as they are not channels waiting to be
    // configured.
    return !sceneSetChannels.empty() || !timerChannels.empty() || !switchTimeChannels.empty() ||
           !switchTimeSetChannels.empty() || !sequenceChannels.empty();
}

} // namespace Lurn
