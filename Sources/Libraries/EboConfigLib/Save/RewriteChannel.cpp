// The channel file's rewriter: identity, flags and parameters of the
// channel, its link data points, scenes, timers, condition group and
// sequence rule (the handler kinds of Channel*.h).

#include "Save/ChannelDataPoints.h"
#include "Save/ChannelLogic.h"
#include "Save/ChannelScenes.h"
#include "Save/ChannelSupport.h"
#include "Save/ChannelTimers.h"
#include "Save/CommonHandlers.h"
#include "Save/RewriteKinds.h"

#include "AmoModel.h"

namespace Lurn::Ebo {

namespace {

using EntityIdOfChannel = EntityIdOf<AmoChannel>;
using ChannelSetEntry = ParameterSetEntry<ChannelSet>;

// conf:EntityName: the channel's entity name; an empty one keeps the file's text.
struct ChannelEntityName : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        if (const AmoChannel* channel = ChannelAt(stack, 1); channel && !channel->entityName.empty())
            tag.text = channel->entityName;
    }
};

RewriteDescription Build()
{
    RewriteDescription d;
    d.kind = "Channel";
#include "Save/DescRows.h"
#include "EboDesc/Channel.def"
#include "Save/DescRowsEnd.h"
    return d;
}

} // namespace

const RewriteDescription& ChannelDescription()
{
    static const RewriteDescription description = Build();
    return description;
}

} // namespace Lurn::Ebo
