// Timer and switch-time channels, and the timers of timer data points as
// their channel files give them.

#include "FunctionChannels/FunctionChannelSupport.h"
#include "NumberScan.h"
#include "Core/Processor.h"

#include "AmoTimer.h"
#include "DeviceConfig.h"
#include "Ipc.h"

#include <algorithm>
#include <boost/algorithm/string/predicate.hpp>
#include <set>

namespace Lurn {

namespace {

using P = Processor;
using boost::algorithm::iequals;

} // namespace

// Turns the XML files of timer and switch-time channels into settings on the calendar data point
// of each channel. ProcessTimer and ProcessSwitchTime both open the channel through
// OpenTimerChannel, whose state decides whether they go on to ConfigureCalendarDataPoint for the
// links and timers. Each timer element fills a fresh Settings object in a fixed order, time part,
// recurrence, then validity, before it is stored under its index. A problem is reported where it
// is found and travels up as false or null, which ends the work on that channel. Recurrences that
// parse a time take the zone from a cache in functionChannels.
void FunctionChannels::OpenTimerChannel(EboConfigLib& config, const EboConfigLib::ChannelInfo& entry,
                                        const Reporter& report, const char* startText, const char* disabledPrefix,
                                        OpenedChannel& opened)
{
    opened.state = OpenedChannel::State::Failed;
    opened.channelNode = LoadChannelElement(config, entry.path, opened.document, report, ": Channel has no elements!");
    if (!opened.channelNode)
        return;
    opened.logicalName = opened.channelNode.child_value(P::tagLogicalName);
    opened.channel = config.GetChannelByLogicalName_ptr(entry.device.get(), opened.logicalName);
    if (!opened.channel) {
        report.Error(opened.logicalName + ": Failed to retrieve Timer channel!");
        // A channel that is not on the device counts as finished, so the callers return true
        // although an error was recorded; only a file that yields no channel element leaves the
        // state at Failed.
        opened.state = OpenedChannel::State::Finished;
        return;
    }
    AmoChannel& channel = *opened.channel;
    report.Log(LogLevel::Trace, startText + std::to_string(channel.GetObjectID()) + " in file: " + entry.path);
    // The entity id and both flags are written before the enabled check, so a disabled channel
    // carries them too.
    channel.SetMetaData("conf:EntityId", opened.channelNode.child_value(P::tagEntityId));
    channel.SetEnabled(EboConfigLib::BoolStringToBoolValue(opened.channelNode.child_value(P::tagEnabled)));
    channel.SetVisible(EboConfigLib::BoolStringToBoolValue(opened.channelNode.child_value(P::tagVisible)));
    // A disabled channel stops here: its data points, links and timers are not touched by the
    // callers.
    if (!channel.IsEnabled()) {
        report.Log(LogLevel::Trace, disabledPrefix + opened.logicalName + ".");
        opened.state = OpenedChannel::State::Finished;
        return;
    }
    opened.state = OpenedChannel::State::Configure;
}

std::shared_ptr<AmoChannel> EboConfigLib::GetChannelByLogicalName_ptr(AmoDevice& device,
                                                                      const std::string& logicalName)
{
    const Reporter report(__func__, errorContainer);
    // The cast makes an object of another class under this name count as not found, so callers
    // need no type check of their own.
    if (auto channel = std::dynamic_pointer_cast<AmoChannel>(device.Channels().Get_ptr(logicalName)))
        return channel;
    report.Error(logicalName + ": Channel not found!");
    return nullptr;
}

AmoChannel* EboConfigLib::GetChannelByLogicalName(AmoDevice& device, const std::string& logicalName)
{
    // The shared pointer is a temporary that ends with this statement, so the raw pointer gives no
    // ownership and is usable only while something else keeps the channel alive.
    return GetChannelByLogicalName_ptr(device, logicalName).get();
}

// The calendar data point of a timer or switch-time channel, enabled like
// the channel, with its link data points and timers; the texts are the
// reader's own.
std::shared_ptr<AmoCalendarDP> EboConfigLib::ConfigureCalendarDataPoint(AmoChannel& channel,
                                                                        const pugi::xml_node& channelNode,
                                                                        const Reporter& report,
                                                                        const char* noDataPointsText,
                                                                        const char* linkFailedText)
{
    // Checked before index 0 is read, so that a channel without data points gets the caller's text
    // and one whose first data point is no calendar gets the other message.
    if (channel.DataPoints().GetCount() == 0) {
        report.Error(channel.GetName() + noDataPointsText);
        return nullptr;
    }
    auto timerDp = channel.DataPoints().GetObjectAt_ptr<AmoCalendarDP>(0);
    if (!timerDp) {
        report.Error(channel.GetName() + ": Failed to get Timer data point from channel");
        return nullptr;
    }
    timerDp->SetEnabled(channel.IsEnabled());
    // Links come before timers, and a failure here leaves the timers as they were. The data
    // point's enabled flag is already set by then and is not taken back.
    if (!ConfigureTimerChannelLinkDP(channel, *timerDp, channelNode)) {
        report.Error(channel.GetName() + linkFailedText);
        return nullptr;
    }
    // A channel without a configuration element passes an empty node, which ConfigureTimerDp
    // accepts as having no timers, so this is no failure.
    if (!ConfigureTimerDp(channel, *timerDp, channelNode.child(P::tagConfiguration))) {
        report.Error(channel.GetName() + ": Failed to process timer configuration!");
        return nullptr;
    }
    return timerDp;
}

bool EboConfigLib::ProcessTimer(const ChannelInfo& entry)
{
    const Reporter report(__func__, errorContainer);
    FunctionChannels::OpenedChannel opened;
    FunctionChannels::OpenTimerChannel(
        *this, entry, report, "Start timer configuration. Channel ID = ", "Timer is disabled for channel: ", opened);
    // Both early ends share this return: Finished gives true because nothing is left to do, Failed
    // gives false.
    if (opened.state != FunctionChannels::OpenedChannel::State::Configure)
        return opened.state == FunctionChannels::OpenedChannel::State::Finished;
    return ConfigureCalendarDataPoint(*opened.channel, opened.channelNode, report, ": No timer datapoints in channel",
                                      ": Failed to configure input and output data points!") != nullptr;
}

bool EboConfigLib::ProcessSwitchTime(const ChannelInfo& entry)
{
    const Reporter report(__func__, errorContainer);
    FunctionChannels::OpenedChannel opened;
    FunctionChannels::OpenTimerChannel(
        *this, entry, report, "Start switch time configuration. Channel ID = ", "Channel is disabled: ", opened);
    if (opened.state != FunctionChannels::OpenedChannel::State::Configure)
        return opened.state == FunctionChannels::OpenedChannel::State::Finished;
    AmoChannel& channel = *opened.channel;
    // The returned data point is only tested for null, since the rest of the work concerns the
    // second data point. A failure has already been reported inside the call.
    if (!ConfigureCalendarDataPoint(channel, opened.channelNode, report, ": No timer data points in channel",
                                    ": Failed to configure input and output datapoints!"))
        return false;
    // A switch-time channel needs two data points: the calendar at position 0, handled above, and
    // the index at position 1. A timer channel needs only the first.
    auto indexDp = channel.DataPoints().GetObjectAt_ptr(1);
    if (!indexDp) {
        report.Error(channel.GetName() + ": Failed to get Timer Index data point from channel");
        return false;
    }
    indexDp->SetEnabled(channel.IsEnabled());
    return true;
}

bool EboConfigLib::ConfigureTimerDp(AmoChannel& channel, AmoCalendarDP& timerDataPoint,
                                    const pugi::xml_node& configuration)
{
    const Reporter report(__func__, errorContainer);
    // No content means nothing to configure: the method succeeds and stores no timer, leaving the
    // data point's present timers alone.
    if (!configuration.first_child())
        return true;
    std::vector<pugi::xml_node> timers;
    const pugi::xml_node list = configuration.child(P::tagTimers);
    // Timers are taken from the Timers element if there is one, otherwise straight from the
    // children of the configuration. If there is no such element but scene data points are
    // present, the children are not timers, and the list stays empty.
    if (list || !configuration.child(P::tagSceneDataPoints))
        for (pugi::xml_node timer : (list ? list : configuration).children())
            if (timer.type() == pugi::node_element)
                timers.push_back(timer);

    // Whether the channel is hidden is the same for all its timers, so it is looked up once, ahead
    // of the loop.
    const bool hidden = std::find(functionChannels.hiddenTimerChannelIds.begin(),
                                  functionChannels.hiddenTimerChannelIds.end(),
                                  channel.GetObjectID()) != functionChannels.hiddenTimerChannelIds.end();
    std::set<std::uint32_t> used;
    for (const pugi::xml_node& timer : timers) {
        std::uint32_t index = 0;
        // Numbers in the file count from 1, positions from 0: "3" becomes 2, and both "1" and "0"
        // become 0. The test for 0 keeps the subtraction from wrapping round to the largest value.
        // A text that is no number also leaves 0.
        if (auto n = ScanNumber<std::uint32_t>(timer.attribute("Index").value()))
            index = *n == 0 ? 0 : *n - 1;
        AMO::Timer::Settings settings;
        if (!ConfigureTimerDpSwitchTime(channel, settings, timer))
            return false;
        // The default trigger value is the timer's number counted from 1, so position 2 gives 3. A
        // readable TriggerValue attribute replaces it, and an unreadable one leaves the default.
        settings.triggerValue = static_cast<std::int32_t>(index + 1);
        if (auto trigger = ScanNumber<std::int32_t>(timer.attribute("TriggerValue").value()))
            settings.triggerValue = *trigger;
        // This has to follow ConfigureTimerDpSwitchTime, which sets the flag from the file and
        // would otherwise switch the hidden timer on again.
        if (hidden)
            settings.enabled = false;
        // A repeated index replaces the earlier timer; say so rather than lose it silently.
        if (!used.insert(index).second)
            report.Report(LogLevel::Warning,
                          channel.GetName() + ": Timer number " + std::to_string(index + 1) +
                              " is given more than once; the later timer replaces the "
                              "earlier one.",
                          SyslogSeverity::Warning);
        // Valid positions run from 0 to MaxTimers - 1, so the highest number a file can use is
        // MaxTimers itself. Timers stored in earlier rounds stay in place when this one is
        // refused.
        if (index >= AmoTimerDP::MaxTimers) {
            report.Error(channel.GetName() + ": Timer number " + std::to_string(index + 1) + " is out of range!");
            return false;
        }
        // The settings are moved away here, so nothing after this line may read them; the next
        // round builds its own.
        if (!timerDataPoint.SetTimerSettings(index, std::move(settings)))
            return false;
    }
    return true;
}

bool EboConfigLib::ConfigureTimerDpSwitchTime(AmoChannel& channel, AMO::Timer::Settings& settings,
                                              const pugi::xml_node& timer)
{
    // The steps run one after the other and the first failure ends the timer, so a single bad part
    // gives one message rather than three. Recurrence is mandatory, whereas a timer without
    // validity is accepted.
    if (!ConfigureTimerDpTimerPart(channel, settings, timer))
        return false;
    if (!ConfigureTimerDpRecurrencePart(channel, settings, timer.child(P::tagRecurrence)))
        return false;
    // Two element names are understood for the validity, and the first wins if both are present.
    // With neither, the empty node means that the timer has no limits of its own.
    pugi::xml_node validity = timer.child(P::tagValidity);
    if (!validity)
        validity = timer.child(P::tagValidityNextTriggerTime);
    return ConfigureTimerDpValidityPart(channel, settings, validity);
}

bool EboConfigLib::ConfigureTimerDpTimerPart(AmoChannel& channel, AMO::Timer::Settings& settings,
                                             const pugi::xml_node& timer)
{
    const Reporter report(__func__, errorContainer);
    settings.enabled = BoolStringToBoolValue(GetValueFromXml(timer, P::tagEnabled, true));
    settings.name = GetValueFromXml(timer, P::tagName, true);
    const pugi::xml_node part = timer.child(P::tagTimerType);
    // A missing TimerType element is turned into an empty type, so it ends in the same error as an
    // empty one. Past that check the element is known to exist, and the lambdas below rely on it.
    const std::string type = part ? GetValueFromXml(part, P::tagType, false) : std::string();
    if (type.empty()) {
        report.Error(channel.GetName() + ": Timer type is empty!");
        return false;
    }
    const auto optional = [&](const char* tag) { return GetValueFromXml(part, tag, true); };
    // An offset counts as before the sun event only when given with the direction "before".
    const auto before = [&](const char* offsetTag, const char* directionTag) {
        // Case does not matter for the direction, so "Before" with an offset gives true. A
        // direction without an offset gives false, as does an offset without a direction.
        const std::string direction = optional(directionTag);
        return !optional(offsetTag).empty() && !direction.empty() && iequals(direction, "before");
    };
    const auto calendarDp = channel.DataPoints().GetObjectAt_ptr<AmoCalendarDP>(0);
    if (!calendarDp) {
        report.Error(channel.GetName() + ": Failed to get Timer data point from channel");
        return false;
    }
    // The calendar is used through a const reference: its methods turn the texts into values in
    // the settings, and the data point itself changes only when ConfigureTimerDp stores them.
    const AmoCalendarDP& calendar = *calendarDp;
    bool result = false;
    if (iequals(type, "pointInTime")) {
        const std::string time = GetValueFromXml(part, P::tagTime, false);
        if (time.empty()) {
            report.Error(channel.GetName() + ": No time given for point in time configuration!");
            return false;
        }
        result = calendar.ConfigureTimePartPointInTime(settings, time);
    } else if (iequals(type, "dawn") || iequals(type, "dusk")) {
        const bool dawn = iequals(type, "dawn");
        const std::string offset = optional(P::tagOffset);
        // The direction is passed as a flag next to the unchanged offset text, so the sign is not
        // part of that text as far as this method is concerned.
        const bool isBefore = before(P::tagOffset, P::tagOffsetDirection);
        result = dawn ? calendar.ConfigureTimePartPointInTimeDawn(settings, offset, isBefore, optional(P::tagAtEarliest),
                                                                   optional(P::tagAtLatest))
                      : calendar.ConfigureTimePartPointInTimeDusk(settings, offset, isBefore, optional(P::tagAtEarliest),
                                                                   optional(P::tagAtLatest));
    } else if (iequals(type, "timeRange")) {
        const std::string start = GetValueFromXml(part, P::tagStartTime, false);
        if (start.empty()) {
            report.Error(channel.GetName() + ": No start time given for time range configuration!");
            return false;
        }
        // The end of the range may stand under either of two tags. StopTime is preferred, and
        // EndTime is read only if the first gives nothing.
        std::string stop = GetValueFromXml(part, P::tagStopTime, false);
        if (stop.empty())
            stop = GetValueFromXml(part, P::tagEndTime, false);
        if (stop.empty()) {
            report.Error(channel.GetName() + ": No end time given for time range configuration!");
            return false;
        }
        result = calendar.ConfigureTimePartRange(settings, start, stop);
    } else if (iequals(type, "allDay")) {
        // Unlike a point in time, an all-day timer may leave out its time; an empty text is then
        // handed on.
        result = calendar.ConfigureTimePartAllDay(settings, optional(P::tagTime));
    } else if (iequals(type, "dawnTillDusk") || iequals(type, "duskTillDawn")) {
        const std::string offset = optional(P::tagOffset);
        const std::string endOffset = optional(P::tagEndOffset);
        const bool isBefore = before(P::tagOffset, P::tagOffsetDirection);
        const bool endBefore = before(P::tagEndOffset, P::tagEndOffsetDirection);
        result = iequals(type, "dawnTillDusk")
                     ? calendar.ConfigureTimePartDawnTillDusk(settings, offset, isBefore, endOffset, endBefore,
                                                              optional(P::tagAtEarliest), optional(P::tagAtLatest))
                     : calendar.ConfigureTimePartDuskTillDawn(settings, offset, isBefore, endOffset, endBefore,
                                                              optional(P::tagAtEarliest), optional(P::tagAtLatest));
    } else {
        // The type is reset as well as the error reported, so the settings do not keep a time type
        // that the file did not ask for.
        settings.timeType = AMO::Timer::TimeNone;
        report.Error(channel.GetName() + ": Unsupported time type: " + type);
        return false;
    }
    // Read after the branches, so it applies to every supported time type. Without the flag the
    // field keeps the value it came with.
    if (BoolStringToBoolValue(optional(P::tagRandomTimeFunction)))
        settings.randomDeviation = 15;
    return result;
}

bool EboConfigLib::ConfigureTimerDpRecurrencePart(AmoChannel& channel, AMO::Timer::Settings& settings,
                                                  const pugi::xml_node& recurrence)
{
    const Reporter report(__func__, errorContainer);
    const std::string name = channel.GetName();
    if (!recurrence) {
        report.Error(name + ": Recurrence configuration is empty!");
        return false;
    }
    const std::string type = GetValueFromXml(recurrence, P::tagType, false);
    if (type.empty()) {
        report.Error(name + ": Recurrence type is empty!");
        return false;
    }
    // A number child: required ones must be there, present ones are read;
    // an empty or non-numeric text fails with the kind's messages.
    const auto number = [&](const char* tag, bool required, const std::string& kind, const std::string& what,
                            std::uint32_t& field) {
        // An optional child that is absent leaves the field at the 0 that start() gave it. One
        // that is present but empty still fails below, so optional means it may be left out, not
        // left blank.
        if (!required && !recurrence.child(tag))
            return true;
        const std::string text = GetValueFromXml(recurrence, tag, !required);
        if (text.empty()) {
            report.Error(name + ": Recurrence type '" + kind + "' has no " + what + "!");
            return false;
        }
        auto value = ScanNumber<std::uint32_t>(text);
        if (!value) {
            report.Error(name + ": Recurrence type '" + kind + "' has invalid " + what + "!");
            return false;
        }
        field = *value;
        return true;
    };
    const auto weekDays = [&](bool required, const std::string& kind) {
        // Weekdays follow the same rule: leaving the element out is fine when not required and
        // leaves the empty mask from start(), but an empty element is an error.
        if (!required && !recurrence.child(P::tagWeekDays))
            return true;
        const std::string text = GetValueFromXml(recurrence, P::tagWeekDays, !required);
        if (text.empty()) {
            report.Error(name + ": Recurrence type '" + kind + "' has no weekdays!");
            return false;
        }
        settings.weekDays = WeekdayMask::FromString(text);
        return true;
    };
    // Clears the fields that the recurrence types share before a type fills its own, so nothing is
    // carried over from another type. It must run before number() and weekDays(), or it would wipe
    // what they read.
    const auto start = [&](std::uint8_t code) {
        settings.recurrenceType = code;
        settings.date = {};
        settings.weekDays = WeekdayMask();
        settings.dayOrTimePeriod = 0;
        settings.periodOrMonth = 0;
    };

    if (iequals(type, "once")) {
        const std::string date = GetValueFromXml(recurrence, P::tagDate, false);
        if (date.empty()) {
            report.Error(name + ": Recurrence type 'once' has no Date for execution!");
            return false;
        }
        // Called only after the date text was found, so a missing date leaves the settings
        // unchanged. The date is then set after the reset, which clears that field.
        start(AMO::Timer::Once);
        settings.date = AMO::Time::Parse(GetCurrentZonePtr(), date);
        return true;
    }
    if (iequals(type, "periodic")) {
        start(AMO::Timer::Periodic);
        const std::string text = GetValueFromXml(recurrence, P::tagTimePeriodic, false);
        if (text.empty()) {
            report.Error(name + ": Recurrence type 'periodic' has no period!");
            return false;
        }
        // The text is first tried as a time of day and only then as a duration, so a text that
        // both could read takes the first meaning.
        if (auto seconds = AMO::Time::TimeOfDaySeconds(AMO::Time::Parse(GetCurrentZonePtr(), text)))
            settings.dayOrTimePeriod = static_cast<std::uint32_t>(*seconds);
        else if (auto period = AMO::Time::ParseDuration(text))
            settings.dayOrTimePeriod = static_cast<std::uint32_t>(*period);
        return true;
    }
    if (iequals(type, "daily")) {
        start(AMO::Timer::Daily);
        // A day period takes precedence: if the element is there, weekdays are not read at all.
        // Without it the timer may name weekdays, or none.
        if (recurrence.child(P::tagDayPeriodic))
            return number(P::tagDayPeriodic, false, "daily", "day period", settings.periodOrMonth);
        return weekDays(false, "daily");
    }
    if (iequals(type, "weekly")) {
        start(AMO::Timer::Weekly);
        // The weekdays are required and the week period is optional, staying 0 if left out. The &&
        // stops at the first failure, so the period is not read when the weekdays are bad.
        return weekDays(true, "weekly") &&
               number(P::tagWeekPeriodic, false, "weekly", "week period", settings.periodOrMonth);
    }
    if (iequals(type, "monthly")) {
        start(AMO::Timer::Monthly);
        // Here the shared fields hold the day of the month and the number of months between runs;
        // a yearly timer uses the second one for the month instead. Code that reads them must look
        // at recurrenceType first.
        return number(P::tagDay, true, "monthly", "day", settings.dayOrTimePeriod) &&
               number(P::tagMonthPeriodic, false, "monthly", "month period", settings.periodOrMonth) &&
               weekDays(false, "monthly");
    }
    if (iequals(type, "yearly")) {
        start(AMO::Timer::Yearly);
        // Day and month are both required: Day 24 and Month 12 give dayOrTimePeriod 24 and
        // periodOrMonth 12.
        return number(P::tagDay, true, "yearly", "day", settings.dayOrTimePeriod) &&
               number(P::tagMonth, true, "yearly", "month", settings.periodOrMonth) && weekDays(false, "yearly");
    }
    report.Error(name + ": Unsupported recurrence type: " + type);
    return false;
}

bool EboConfigLib::ConfigureTimerDpValidityPart(AmoChannel& channel, AMO::Timer::Settings& settings,
                                                const pugi::xml_node& validity)
{
    const Reporter report(__func__, errorContainer);
    if (!validity)
        return true;
    const std::string type = GetValueFromXml(validity, P::tagType, true);
    // A validity without a type is what a timer without validity is written
    // back as; it reads like no validity at all.
    if (type.empty())
        return true;
    // Types that may come without a begin date, such as "end", then start today. A begin date
    // already in the settings is kept, and one given in the file replaces either.
    if (!AMO::Time::HasValue(settings.beginDate))
        if (auto today = AMO::Time::Date(AMO::Time::Now(AMO::Time::CurrentZone())))
            settings.beginDate = AMO::Time::FromDate(*today);
    // End date and occurrence count are both cleared first, so that at most the one belonging to
    // the type is set afterwards.
    settings.endDate = {};
    settings.occurrences = 0;
    const std::string name = channel.GetName();
    const auto date = [&](const char* tag, const std::string& kind, const char* what, AMO::Time::Time_Type& field) {
        const std::string text = GetValueFromXml(validity, tag, false);
        if (text.empty()) {
            report.Error(name + ": Next trigger time type '" + kind + "' has no " + what + " date!");
            return false;
        }
        field = AMO::Time::ParseDate(text);
        return true;
    };
    // The begin date is read first, and a missing one ends the method before the end date is
    // looked at.
    if (iequals(type, "beginEnd"))
        return date(P::tagBeginDate, "beginEnd", "begin", settings.beginDate) &&
               date(P::tagEndDate, "beginEnd", "end", settings.endDate);
    if (iequals(type, "begin"))
        return date(P::tagBeginDate, "begin", "begin", settings.beginDate);
    if (iequals(type, "end"))
        return date(P::tagEndDate, "end", "end", settings.endDate);
    if (iequals(type, "occurrences")) {
        // For a count of occurrences the begin date is optional: without it the date chosen above
        // stays. The count itself must be present and numeric.
        const std::string begin = GetValueFromXml(validity, P::tagBeginDate, true);
        if (!begin.empty())
            settings.beginDate = AMO::Time::ParseDate(begin);
        const std::string text = GetValueFromXml(validity, P::tagOccurrence, false);
        if (text.empty()) {
            report.Error(name + ": Next trigger time type 'occurrences' has no occurrence!");
            return false;
        }
        auto count = ScanNumber<std::uint32_t>(text);
        if (!count) {
            report.Error(name + ": Next trigger time type 'occurrences' has invalid occurrence!");
            return false;
        }
        settings.occurrences = *count;
        return true;
    }
    // A type that matches none of the above is accepted: the begin date stays, with no end date
    // and an occurrence count of 0.
    return true;
}

const date::time_zone* EboConfigLib::GetCurrentZonePtr()
{
    // A device without a configured time zone uses -1, which goes through the same cache and
    // lookup as a real id.
    const std::int32_t id = DeviceConfig::GetInstance().timeZoneId.value_or(-1);
    auto& currentZone = functionChannels.currentZone;
    // The pointer is tested along with the id because the cache starts with id 0 and no zone:
    // without that test, a device whose id is 0 would get null on the first call. A lookup that
    // found nothing is also repeated next time.
    if (id == currentZone.id && currentZone.zone)
        return currentZone.zone;
    currentZone.id = id;
    currentZone.zone = AMO::Time::LocateZone(Ipc::GetTZfromID(id));
    return currentZone.zone;
}

} // namespace Lurn
