// Switch-time-set channels: timers that call scenes of the channel's scene
// controller, optionally under a condition group.

#include "FunctionChannels/FunctionChannelSupport.h"
#include "NumberScan.h"
#include "Core/Processor.h"

#include "AmoTimer.h"

#include <fmt/format.h>

namespace Lurn {

namespace {
using P = Processor;
}

// Configures the timer first, then the scenes it calls, their data points and the conditions, and
// last the remaining data points and the link list. A failing step ends the channel, and the
// results of the earlier steps stay.
bool EboConfigLib::ProcessSwitchTimeSet(const ChannelInfo& entry)
{
    const Reporter report(__func__, errorContainer);
    FunctionChannels::OpenedChannel opened;
    FunctionChannels::OpenTimerChannel(
        *this, entry, report, "Start switch time set configuration. Channel ID = ", "Channel is disabled: ", opened);
    // Only the state Configure leads on. Finished gives true, for a channel that needs no further
    // work, and any other state gives false.
    if (opened.state != FunctionChannels::OpenedChannel::State::Configure)
        return opened.state == FunctionChannels::OpenedChannel::State::Finished;
    AmoChannel& channel = *opened.channel;
    const std::string& logicalName = opened.logicalName;
    // Positions 0 to 5 are used below, so at least six data points are needed: 0 is the timer, 1
    // to 4 are index, trigger value, execute and teach, and 5 is the scene controller.
    if (channel.DataPoints().GetCount() <= 5) {
        report.Error(channel.GetName() + ": Not all datapoints exist in channel");
        return false;
    }
    auto timerDp = channel.DataPoints().GetObjectAt_ptr<AmoCalendarDP>(0);
    if (!timerDp) {
        report.Error(channel.GetName() + ": Failed to get Timer data point from channel");
        return false;
    }
    timerDp->SetEnabled(channel.IsEnabled());
    timerDp->SetVisible(channel.IsVisible());
    const pugi::xml_node configuration = opened.channelNode.child(P::tagConfiguration);
    if (!ConfigureTimerDp(channel, *timerDp, configuration)) {
        report.Error(channel.GetName() + ": Failed to process timer configuration!");
        return false;
    }
    report.Log(LogLevel::Trace, [&] { return "Start SceneSet configuration for channel: " + logicalName + "."; });
    auto controller = channel.DataPoints().GetObjectAt_ptr<AmoMapDP>(5);
    if (!controller) {
        report.Error("SceneController was NULL for channel " + logicalName);
        return false;
    }
    const pugi::xml_node timers = configuration.child(P::tagTimers);
    if (!timers) {
        report.Log(LogLevel::Trace, [&] { return "Timers configuration is empty for channel: " + logicalName + "."; });
        return true;
    }
    // The scenes must exist before their data points are added, so that AddSceneDatapoints2 finds
    // them by number.
    if (!ConfigureTimerScenes(*controller, timers)) {
        report.Error(channel.GetName() + ": Failed to configure scenes!");
        return false;
    }
    controller->SetEnabled(channel.IsEnabled());
    // An absent element gives a null node, which AddSceneDatapoints2 accepts as an empty list.
    if (!AddSceneDatapoints2(*controller, configuration.child(P::tagSceneDataPoints))) {
        report.Error(channel.GetName() + ": Failed to add scene datapoints!");
        return false;
    }
    if (!ConfigureConditions(*controller, configuration.child(P::tagConditions))) {
        report.Error(channel.GetName() + ": Failed to configure conditions!");
        return false;
    }
    // The order of the texts must match the data point positions, shifted by one: position 3 uses
    // entry 2, the message for execute.
    static const char* const MISSING[] = {
        ": Failed to get Timer Index data point from channel",
        ": Failed to get Timer Trigger Value data point from channel",
        ": Failed to get Timer Execute data point from channel",
        ": Failed to get Timer Teach data point from channel",
    };
    for (std::size_t position = 1; position <= 4; ++position) {
        auto dp = channel.DataPoints().GetObjectAt_ptr(position);
        if (!dp) {
            report.Error(channel.GetName() + MISSING[position - 1]);
            return false;
        }
        dp->SetEnabled(channel.IsEnabled());
        dp->SetVisible(channel.IsVisible());
    }
    // A broken link list is reported as an error; the timers stay usable.
    (void)ConfigureSceneChannelLinkDP(opened.channel, controller, opened.channelNode);
    return true;
}

// Makes sure that the scene each timer calls exists, has a name and carries the enabled flag of
// the timer. Timers without children are a success.
bool EboConfigLib::ConfigureTimerScenes(AmoMapDP& controller, const pugi::xml_node& timers)
{
    const Reporter report(__func__, errorContainer);
    if (!timers.first_child()) {
        report.Log(LogLevel::Trace, [&] { return controller.GetName() + ": Scene configuration is empty."; });
        return true;
    }
    for (pugi::xml_node timer : timers.children()) {
        if (timer.type() != pugi::node_element)
            continue;
        const pugi::xml_attribute trigger = timer.attribute("TriggerValue");
        const pugi::xml_attribute index = timer.attribute("Index");
        // TriggerValue goes before Index. With TriggerValue 12 and Index 3 the scene is 12; with
        // Index 3 alone it is 3, and with Index 0 alone it is 1. An unreadable TriggerValue does
        // not fall back to Index but is an error, as is a timer with neither attribute.
        std::optional<std::uint32_t> number;
        if (trigger)
            number = ScanNumber<std::uint32_t>(trigger.value());
        else if (index)
            // Without a trigger value the timer calls the scene of its own
            // trigger value, which Index 0 makes 1.
            if ((number = ScanNumber<std::uint32_t>(index.value())) && *number == 0)
                number = 1;
        if (!number) {
            report.Error(controller.GetName() + ": Scene index is invalid.");
            return false;
        }
        // Timers may share a scene number. The second one then finds the scene of the first, and
        // the flag set at the end of the loop is that of the last timer.
        auto scene = controller.GetSceneByNumber_ptr(*number);
        if (!scene)
            scene = controller.CreateSceneWithNumber_ptr(*number, 0, true);
        if (!scene) {
            report.Error(controller.GetName() + ": Scene object is NULL for index = " + std::to_string(*number));
            return false;
        }
        if (scene->GetName().empty())
            scene->SetName(fmt::format("Scene{}", *number));
        scene->SetEnabled(BoolStringToBoolValue(timer.child_value(P::tagEnabled)));
    }
    return true;
}

} // namespace Lurn
