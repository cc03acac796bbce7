// Clean-up of the function channels that a project configured: scenes,
// timers, link data points and marks go before the next project is loaded.

#include "FunctionChannels/FunctionChannelCleanUp.h"
#include "Core/Report.h"

#include "AmoModel.h"
#include "AmoTimer.h"

#include <string_view>

namespace Lurn {

namespace {

constexpr std::string_view SCENE_SET = "de.lurn.schema.channels.SceneSet";
constexpr std::string_view FUNCTION_SCENE = "de.lurn.schema.channels.FunctionScene";
constexpr std::string_view TIMER = "de.lurn.schema.channels.Timer";
constexpr std::string_view SWITCH_TIME = "de.lurn.schema.channels.SwitchTime";
constexpr std::string_view SWITCH_TIME_SET = "de.lurn.schema.channels.SwitchTimeSet";
constexpr std::string_view FUNCTION_TIMER = "de.lurn.schema.channels.FunctionTimer";

constexpr std::uint32_t SCENE_CONTROLLERS_ID = 401;
constexpr std::uint32_t SCENE_CONTROLLER_TYPE = 65601;
constexpr std::uint32_t CALENDAR_DATA_POINTS_ID = 34;
constexpr std::uint32_t CALENDAR_DATA_POINT_TYPE = 262465;

void Disable(AmoChannel& channel, std::size_t position)
{
    if (auto dp = channel.DataPoints().GetObjectAt_ptr(position))
        dp->SetEnabled(false);
}

// Disables the channel, removes its marks and its link data point.
void Unmark(AmoChannel& channel)
{
    channel.SetEnabled(false);
    channel.RemoveMetaData("conf:EntityId");
    channel.RemoveMetaData("file");
    channel.DeleteLinkDp();
}

void CleanScenes(AmoChannel& channel, std::size_t position, const Reporter& report)
{
    auto controller = channel.DataPoints().GetObjectAt_ptr<AmoMapDP>(position);
    if (!controller) {
        report.Log(LogLevel::Error, "Found scene set channel without scene set controller.");
        return;
    }
    controller->ClearSceneSet(true, true);
    controller->SetEnabled(false);
    Unmark(channel);
}

} // namespace

void CleanSceneSetChannelFromDomAccess(AmoChannel& channel)
{
    if (channel.channelTypeUrn != SCENE_SET && channel.channelTypeUrn != FUNCTION_SCENE)
        return;
    CleanScenes(channel, 2, Reporter(__func__));
}

void CleanSwitchtimeSetSceneChannelFromDomAccess(AmoChannel& channel)
{
    if (channel.channelTypeUrn != SWITCH_TIME_SET && channel.channelTypeUrn != FUNCTION_TIMER)
        return;
    CleanScenes(channel, 5, Reporter(__func__));
}

void CleanTimerChannelFromDomAccess(AmoChannel& channel)
{
    const std::string& type = channel.channelTypeUrn;
    const bool timer = type == TIMER;
    const bool switchTime = type == SWITCH_TIME;
    const bool switchTimeSet = type == SWITCH_TIME_SET || type == FUNCTION_TIMER;
    if ((!timer && !switchTime && !switchTimeSet) || channel.DataPoints().GetCount() == 0)
        return;
    if (switchTimeSet) {
        for (std::size_t position = 1; position <= 4; ++position)
            Disable(channel, position);
        CleanSwitchtimeSetSceneChannelFromDomAccess(channel);
        return;
    }
    Disable(channel, 0);
    if (switchTime)
        Disable(channel, 1);
    Unmark(channel);
}

void CleanSceneSetChannelsFromDomAccess(AmoDOM& dom)
{
    const Reporter report(__func__);
    auto container = std::dynamic_pointer_cast<AmoEnum>(dom.GetObjectMap().GetObject_ptr(SCENE_CONTROLLERS_ID));
    if (!container) {
        report.Log(LogLevel::Warning, "No pSceneSetDPsContainer.");
        return;
    }
    // The list is taken in full first: the clean-up deletes map data points.
    std::vector<std::shared_ptr<AmoMapDP>> controllers;
    for (const auto& object : container->GetObjects_ptr(SCENE_CONTROLLER_TYPE))
        controllers.push_back(std::dynamic_pointer_cast<AmoMapDP>(object));
    for (const auto& controller : controllers) {
        if (!controller) {
            report.Log(LogLevel::Error, "Invalid object found in sceneSetDPsContainer.");
            continue;
        }
        auto channel = controller->GetChannel_ptr();
        if (!channel) {
            if (controller->IsEnabled())
                report.Log(LogLevel::Trace, "Scene set DP (scene controller) found without channel.");
            continue;
        }
        if (channel->GetMetaData("conf:EntityId")) {
            report.Log(LogLevel::Trace, "Found scene set channel used by EBO. Will be cleared.");
            CleanSceneSetChannelFromDomAccess(*channel);
        }
    }
}

void CleanTimerChannelsFromDomAccess(AmoDOM& dom)
{
    const Reporter report(__func__);
    auto container = std::dynamic_pointer_cast<AmoEnum>(dom.GetObjectMap().GetObject_ptr(CALENDAR_DATA_POINTS_ID));
    if (!container) {
        report.Log(LogLevel::Warning, "No TimerDPsContainer.");
        return;
    }
    std::vector<std::shared_ptr<AmoCalendarDP>> calendars;
    for (const auto& object : container->GetObjects_ptr(CALENDAR_DATA_POINT_TYPE))
        calendars.push_back(std::dynamic_pointer_cast<AmoCalendarDP>(object));
    for (const auto& calendar : calendars) {
        if (!calendar) {
            report.Log(LogLevel::Error, "Invalid object found in TimerDPsContainer.");
            continue;
        }
        auto channel = calendar->GetChannel_ptr();
        if (!channel) {
            report.Log(LogLevel::Trace, "Timer DP found without channel.");
            continue;
        }
        if (channel->GetMetaData("conf:EntityId")) {
            calendar->ClearTimerSettings();
            report.Log(LogLevel::Trace, "Found Timer used by EBO. Will be cleared.");
            CleanTimerChannelFromDomAccess(*channel);
        }
    }
}

} // namespace Lurn
