/*
 * Rewrites the timer elements of a channel from its calendar data point. TimerList copies the
 * calendar's timers onto the argument stack, and TimerEntry takes the next one for each element
 * and puts its settings where the child handlers find them. In the time part and the recurrence
 * the type handler must run before its siblings, because it stores the type by which TypedChild
 * keeps or removes them. Positions count from the top of the stack, so the settings sit at 1 for
 * plain children and at 2 below a type. Without settings the child handlers leave their elements
 * as they are.
 */
#include "Save/ChannelTimers.h"

#include "Save/ChannelSupport.h"

#include "Time.h"

#include <cstdlib>

namespace Lurn::Ebo {

namespace {

using AMO::Timer::Settings;
using Tag = XmlWriter::WritableTag;

constexpr const char* timeOfDay = "%H:%M:%S";
constexpr const char* dateFormat = "%Y-%m-%d";

// The pointer leads into the stack slot itself, so it must not be kept beyond the handler call.
const Settings* SettingsAt(ArgumentStack& stack, std::size_t k)
{
    const auto& settings = stack.Get<std::optional<Settings>>(k);
    return settings ? &*settings : nullptr;
}

// A child of conf:TimerType or conf:Recurrence: written when `keep` holds for
// the part's type and the settings, removed otherwise; unchanged without settings.
template <class Keep, class Write>
void TypedChild(ArgumentStack& stack, Tag& tag, Keep keep, Write write)
{
    const Settings* settings = SettingsAt(stack, 2);
    if (!settings)
        return;
    const std::uint8_t type = stack.Get<std::uint8_t>(1);
    // The test runs before the write, so a writer may rely on what its test has checked, as the
    // earliest and latest times do when they dereference their optional.
    if (!keep(type, *settings)) {
        tag.Remove();
        return;
    }
    tag.text = write(*settings);
}

bool Between(std::uint8_t type, std::uint8_t low, std::uint8_t high) { return type >= low && type <= high; }

std::string Number(std::uint32_t value) { return std::to_string(value); }

// Gives only the magnitude; the sign goes into the direction element. An offset of -1800 is
// written as the duration of 1800 seconds with "before", and a missing offset as that of 0.
std::string Duration(const std::optional<std::int64_t>& seconds)
{
    return AMO::Time::DurationToString(seconds ? std::llabs(*seconds) : 0);
}

// Zero and a missing offset both count as "before"; "after" starts at one second.
const char* Direction(const std::optional<std::int64_t>& seconds)
{
    return seconds && *seconds >= 1 ? "after" : "before";
}

} // namespace

// The type code is the index, so the order of the names is fixed: 1 gives "pointInTime" and 7
// "dusk". Code 0 hits the null entry, and 8 or more fails the range test.
const char* TimeTypeName(std::uint8_t type)
{
    static const char* const names[] = {nullptr, "pointInTime", "timeRange", "allDay", "dawnTillDusk",
                                        "duskTillDawn", "dawn", "dusk"};
    return type < std::size(names) ? names[type] : nullptr;
}

// The codes start at 4, hence the shift: 4 gives "periodic", 9 gives "daily", while 3 and 10 give
// null. The lower bound must be tested before the subtraction is used as an index.
const char* RecurrenceTypeName(std::uint8_t type)
{
    static const char* const names[] = {"periodic", "weekly", "monthly", "yearly", "once", "daily"};
    return type >= 4 && type < 4 + std::size(names) ? names[type - 4] : nullptr;
}

// Stack: calendar (1), count (2), list (3), cursor (4), configuration (5),
// scene-set flag (6), object slot (7).
void TimerList::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag&)
{
    const AmoChannel* channel = ChannelAt(stack, 7);
    if (!channel)
        return;
    // Only the first data point is asked for a calendar; without one the slots stay as they were
    // pushed, and TimerEntry then removes its element because the calendar is null.
    auto calendar = channel->DataPoints().GetObjectAt_ptr<AmoCalendarDP>(0);
    if (!calendar)
        return;
    stack.Get<const AmoCalendarDP*>(1) = calendar.get();
    // This is a reference to the stack slot, so the assignment below fills the list that
    // TimerEntry reads later.
    auto& list = stack.Get<std::vector<AMO::Timer::TimerSettingsEntry>>(3);
    list = calendar->GetTimerSettings();
    stack.Get<unsigned>(2) = static_cast<unsigned>(list.size());
}

// Stack: settings (1), calendar (2), count (3), list (4), cursor (5).
void TimerEntry::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    const auto& list = stack.Get<std::vector<AMO::Timer::TimerSettingsEntry>>(4);
    auto& cursor = stack.Get<std::size_t>(5);
    // Elements beyond the last timer are removed. With two timers and three elements the cursor is
    // 0, 1 and then 2, and the third element goes.
    if (!stack.Get<const AmoCalendarDP*>(2) || cursor >= list.size()) {
        tag.Remove();
        return;
    }
    // The cursor lives in the list's frame below this one, so advancing it here gives the next
    // conf:Timer the next entry.
    const auto& entry = list[cursor++];
    stack.Get<std::optional<Settings>>(1) = entry.settings;
    // The index in the settings entry counts from 0, the attribute from 1.
    tag.attrs["Index"] = std::to_string(entry.index + 1);
    tag.attrs["TriggerValue"] = std::to_string(entry.settings.triggerValue);
}

void TimerName::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    if (const Settings* settings = SettingsAt(stack, 1))
        tag.text = settings->name;
}

void TimerEnabled::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    if (const Settings* settings = SettingsAt(stack, 1))
        tag.text = settings->enabled ? "true" : "false";
}

// Stack in the time part: time type (1), settings (2).
void TimeTypeText::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const Settings* settings = SettingsAt(stack, 2);
    // The type is stored even when it has no name, since the sibling elements are decided by the
    // code and not by the text. Without settings it is 0.
    stack.Get<std::uint8_t>(1) = settings ? settings->timeType : 0;
    // A code without a name leaves the text from the file in place.
    if (const char* name = settings ? TimeTypeName(settings->timeType) : nullptr)
        tag.text = name;
}

void TimeOfPoint::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    // An all-day timer keeps this element only when it carries a time; a point in time keeps it in
    // any case.
    TypedChild(
        stack, tag,
        [](std::uint8_t t, const Settings& s) {
            return t == AMO::Timer::PointInTime || (t == AMO::Timer::AllDay && AMO::Time::HasValue(s.time));
        },
        [](const Settings& s) { return AMO::Time::ToString(s.time, timeOfDay); });
}

void TimeStart::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    TypedChild(
        stack, tag, [](std::uint8_t t, const Settings&) { return t == AMO::Timer::TimeRange; },
        [](const Settings& s) { return AMO::Time::ToString(s.time, timeOfDay); });
}

// A range past midnight stops on the next day; the stop is still written as
// a time of day, the only form that the load reads.
void TimeStop::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    TypedChild(
        stack, tag, [](std::uint8_t t, const Settings&) { return t == AMO::Timer::TimeRange; },
        [](const Settings& s) {
            // The remainder brings the stop back into one day. A start at 22:00:00 (79200) with a
            // range of 14400 gives 93600, which becomes 7200, or 02:00:00. Adding a day before the
            // second remainder is for negative sums, as % keeps the sign in C++: -3600 becomes
            // 82800, or 23:00:00.
            constexpr std::int64_t day = 86400;
            const std::int64_t stop = AMO::Time::TimeOfDaySeconds(s.time).value_or(0) + s.rangeDuration;
            return AMO::Time::TimeOfDayToString(AMO::Time::TimeOfDay_Type{std::chrono::seconds{(stop % day + day) % day}});
        });
}

void TimeOffset::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    // Codes 4 to 7 are the dawn and dusk types of TimeTypeName, whose time is given as an offset.
    // This test must stay the same as the one in TimeDirection, or a duration would be written
    // without its direction.
    TypedChild(
        stack, tag, [](std::uint8_t t, const Settings&) { return Between(t, 4, 7); },
        [](const Settings& s) { return Duration(s.offset); });
}

void TimeDirection::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    TypedChild(
        stack, tag, [](std::uint8_t t, const Settings&) { return Between(t, 4, 7); },
        [](const Settings& s) { return std::string(Direction(s.offset)); });
}

void TimeEndOffset::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    // Only codes 4 and 5, "dawnTillDusk" and "duskTillDawn", have a second end to shift; for a
    // plain "dawn" or "dusk" both end elements are removed.
    TypedChild(
        stack, tag, [](std::uint8_t t, const Settings&) { return Between(t, 4, 5); },
        [](const Settings& s) { return Duration(s.endOffset); });
}

void TimeEndDirection::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    TypedChild(
        stack, tag, [](std::uint8_t t, const Settings&) { return Between(t, 4, 5); },
        [](const Settings& s) { return std::string(Direction(s.endOffset)); });
}

void TimeRandom::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    // The flag applies to every time type, so the element is never removed here.
    TypedChild(
        stack, tag, [](std::uint8_t, const Settings&) { return true; },
        [](const Settings& s) { return std::string(s.randomDeviation ? "true" : "false"); });
}

void TimeAtEarliest::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    // The limit is optional: without a value the element is removed, and the writer below is not
    // reached with an empty optional.
    TypedChild(
        stack, tag, [](std::uint8_t t, const Settings& s) { return Between(t, 4, 7) && s.atEarliest; },
        [](const Settings& s) { return AMO::Time::TimeOfDayToString(*s.atEarliest); });
}

void TimeAtLatest::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    TypedChild(
        stack, tag, [](std::uint8_t t, const Settings& s) { return Between(t, 4, 7) && s.atLatest; },
        [](const Settings& s) { return AMO::Time::TimeOfDayToString(*s.atLatest); });
}

// Stack in the recurrence: recurrence type (1), settings (2).
void RecurrenceTypeText::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const Settings* settings = SettingsAt(stack, 2);
    // Stored for the siblings before the name is looked up, as in TimeTypeText.
    stack.Get<std::uint8_t>(1) = settings ? settings->recurrenceType : 0;
    if (const char* name = settings ? RecurrenceTypeName(settings->recurrenceType) : nullptr)
        tag.text = name;
}

void RecurrenceDate::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    TypedChild(
        stack, tag, [](std::uint8_t r, const Settings&) { return r == AMO::Timer::Once; },
        [](const Settings& s) { return AMO::Time::ToString(s.date, dateFormat); });
}

void RecurrenceTimePeriodic::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    // The field dayOrTimePeriod has two meanings: here it is a duration, while RecurrenceDay
    // writes it as the number of the day. The recurrence type decides which one holds.
    TypedChild(
        stack, tag, [](std::uint8_t r, const Settings&) { return r == AMO::Timer::Periodic; },
        [](const Settings& s) { return AMO::Time::DurationToString(s.dayOrTimePeriod); });
}

void RecurrenceDayPeriodic::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    // The field periodOrMonth is shared too: it counts days for daily, weeks for weekly and months
    // for monthly recurrences, and is the month itself for yearly ones. As a period, 0 means that
    // none is set, so the element is dropped.
    TypedChild(
        stack, tag, [](std::uint8_t r, const Settings& s) { return r == AMO::Timer::Daily && s.periodOrMonth != 0; },
        [](const Settings& s) { return Number(s.periodOrMonth); });
}

// A weekly recurrence needs its weekdays to load: without a day it keeps the
// element with no day selected. The other kinds drop it.
void RecurrenceWeekDays::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    TypedChild(
        stack, tag,
        [](std::uint8_t r, const Settings& s) {
            // Once and periodic recurrences fail both parts of the test, so they drop the element
            // even if days are selected.
            return r == AMO::Timer::Weekly ||
                   ((r == AMO::Timer::Monthly || r == AMO::Timer::Yearly || r == AMO::Timer::Daily) && s.weekDays.Any());
        },
        [](const Settings& s) { return s.weekDays.Any() ? s.weekDays.ToString() : std::string("-------"); });
}

void RecurrenceWeekPeriodic::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    TypedChild(
        stack, tag, [](std::uint8_t r, const Settings& s) { return r == AMO::Timer::Weekly && s.periodOrMonth != 0; },
        [](const Settings& s) { return Number(s.periodOrMonth); });
}

// Day and month are required by monthly and yearly recurrences, so a 0 is
// written rather than dropped.
void RecurrenceDay::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    TypedChild(
        stack, tag, [](std::uint8_t r, const Settings&) { return r == AMO::Timer::Monthly || r == AMO::Timer::Yearly; },
        [](const Settings& s) { return Number(s.dayOrTimePeriod); });
}

void RecurrenceMonthPeriodic::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    // Unlike the month of a yearly recurrence below, which is written even when 0, a period of 0
    // months removes the element.
    TypedChild(
        stack, tag,
        [](std::uint8_t r, const Settings& s) { return r == AMO::Timer::Monthly && s.periodOrMonth != 0; },
        [](const Settings& s) { return Number(s.periodOrMonth); });
}

void RecurrenceMonth::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    TypedChild(
        stack, tag, [](std::uint8_t r, const Settings&) { return r == AMO::Timer::Yearly; },
        [](const Settings& s) { return Number(s.periodOrMonth); });
}

// Stack in the validity: settings (1). A timer without validity gets the
// empty type, which the load reads as no validity: a type kept from the
// file would ask for dates that the timer no longer has.
void ValidityTypeText::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const Settings* s = SettingsAt(stack, 1);
    if (!s)
        return;
    // The number of occurrences takes precedence: with 5 occurrences and an end date the type is
    // "occurrences", although ValidityEnd still writes the date. The dates decide only when the
    // number is 0.
    if (s->occurrences != 0)
        tag.text = "occurrences";
    else if (AMO::Time::HasValue(s->endDate))
        tag.text = AMO::Time::HasValue(s->beginDate) ? "beginEnd" : "end";
    else if (AMO::Time::HasValue(s->beginDate))
        tag.text = "begin";
    else
        tag.text.clear();
}

void ValidityBegin::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    // Without a begin date the element stays with an empty text, whereas the end date and the
    // occurrences remove theirs.
    if (const Settings* s = SettingsAt(stack, 1))
        tag.text = AMO::Time::HasValue(s->beginDate) ? AMO::Time::ToString(s->beginDate, dateFormat) : std::string();
}

void ValidityEnd::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const Settings* s = SettingsAt(stack, 1);
    if (!s)
        return;
    if (!AMO::Time::HasValue(s->endDate))
        tag.Remove();
    else
        tag.text = AMO::Time::ToString(s->endDate, dateFormat);
}

void ValidityOccurrence::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const Settings* s = SettingsAt(stack, 1);
    if (!s)
        return;
    // Uses the same test for 0 as ValidityTypeText, so the element is present exactly when the
    // type says "occurrences".
    if (s->occurrences == 0)
        tag.Remove();
    else
        tag.text = Number(s->occurrences);
}

} // namespace Lurn::Ebo
