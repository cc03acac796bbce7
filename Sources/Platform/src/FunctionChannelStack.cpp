#include "FunctionChannelStack.h"

#include "AmoSequences.h"
#include "AmoTimer.h"

namespace StandIn {

namespace {

const std::string TYPE_PREFIX = "de.lurn.schema.channels.";

template <class T>
std::shared_ptr<T> AddDataPoint(AmoDOM& dom, AmoChannel& channel, const std::string& name)
{
    auto dp = dom.Create<T>(AMO_INVALID_ID, name);
    dp->channel = std::static_pointer_cast<AmoChannel>(channel.shared_from_this());
    channel.DataPoints().Add(*dp);
    return dp;
}

std::shared_ptr<AmoDP> AddPlain(AmoDOM& dom, AmoChannel& channel, const std::string& name, AmoValueType type)
{
    auto dp = std::make_shared<AmoDP>(AmoType::DP, dom.GetObjectMap().NewId(), name);
    dp->container = dom.GetContainer();
    dom.GetObjectMap().Insert(dp);
    dp->channel = std::static_pointer_cast<AmoChannel>(channel.shared_from_this());
    dp->SetValueType(type);
    channel.DataPoints().Add(*dp);
    return dp;
}

void AddCalendar(AmoDOM& dom, AmoChannel& channel)
{
    auto calendar = AddDataPoint<AmoCalendarDP>(dom, channel, "Timer");
    FunctionDataPointContainer(dom, CalendarDataPointsContainerId)->AddSorted(calendar.get(), "");
}

void AddController(AmoDOM& dom, AmoChannel& channel)
{
    auto controller = AddDataPoint<AmoMapDP>(dom, channel, "SceneController");
    controller->mapType = 4;
    FunctionDataPointContainer(dom, SceneControllersContainerId)->AddSorted(controller.get(), "");
}

} // namespace

std::shared_ptr<AmoEnum> FunctionDataPointContainer(AmoDOM& dom, std::uint32_t id)
{
    if (auto existing = std::dynamic_pointer_cast<AmoEnum>(dom.GetObjectMap().GetObject_ptr(id)))
        return existing;
    auto container = std::make_shared<AmoEnum>(AmoType::Enum, id, "FunctionDataPoints" + std::to_string(id),
                                               dom.GetContainer());
    container->container = dom.GetContainer();
    dom.GetObjectMap().Insert(container);
    return container;
}

std::shared_ptr<AmoChannel> AddFunctionChannel(AmoDOM& dom, AmoDevice& device, const std::string& name,
                                               const std::string& typeUrn)
{
    auto channel = dom.Create<AmoChannel>(AMO_INVALID_ID, name);
    channel->channelTypeUrn = typeUrn;
    channel->device = std::static_pointer_cast<AmoDevice>(device.shared_from_this());
    device.Channels().Add(*channel);
    const std::string kind = typeUrn.rfind(TYPE_PREFIX, 0) == 0 ? typeUrn.substr(TYPE_PREFIX.size()) : "";
    if (kind == "Timer") {
        AddCalendar(dom, *channel);
    } else if (kind == "SwitchTime") {
        AddCalendar(dom, *channel);
        AddPlain(dom, *channel, "TimerIndex", AmoValueType_UInt8);
    } else if (kind == "SwitchTimeSet" || kind == "FunctionTimer") {
        AddCalendar(dom, *channel);
        AddPlain(dom, *channel, "TimerIndex", AmoValueType_UInt8);
        AddPlain(dom, *channel, "TriggerValue", AmoValueType_Int32);
        AddPlain(dom, *channel, "Execute", AmoValueType_UInt8);
        AddPlain(dom, *channel, "Teach", AmoValueType_UInt8);
        AddController(dom, *channel);
    } else if (kind == "SceneSet" || kind == "FunctionScene") {
        AddPlain(dom, *channel, "Execute", AmoValueType_UInt8);
        AddPlain(dom, *channel, "Teach", AmoValueType_UInt8);
        AddController(dom, *channel);
    } else if (kind == "Sequence" || kind == "FunctionSequence") {
        AddDataPoint<AmoDOMPrg>(dom, *channel, "Program");
    }
    return channel;
}

} // namespace StandIn
