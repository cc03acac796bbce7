#pragma once
// The timers of a channel's calendar data point as the conf:Timer elements
// of conf:Configuration/conf:Timers: name, enabled flag, time part,
// recurrence and validity. Elements that a timer's kinds do not use are
// removed, so that the load reads back exactly the timer.

#include "Save/RewriteFrame.h"

#include "AmoTimer.h"

#include <optional>
#include <vector>

namespace Lurn::Ebo {

// conf:Timers (inside conf:Configuration, whose two variables and the object
// slot are below): pushes the timer cursor, the timer list, the timer count
// and the calendar data point (top).
struct TimerList {
    using Variables = Vars<std::size_t, std::vector<AMO::Timer::TimerSettingsEntry>, unsigned, const AmoCalendarDP*>;
    static constexpr std::size_t reads = 7;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:Timer: pushes a copy of the next timer's settings (none when the
// element is removed).
struct TimerEntry {
    using Variables = Vars<std::optional<AMO::Timer::Settings>>;
    static constexpr std::size_t reads = 5;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:TimerType and conf:Recurrence: push the type that their conf:Type sets.
struct TimePart {
    using Variables = Vars<std::uint8_t>;
    static constexpr std::size_t reads = 2;
};
struct RecurrencePart {
    using Variables = Vars<std::uint8_t>;
    static constexpr std::size_t reads = 2;
};

// The children. Those of conf:Timer and conf:Validity read the settings on
// top; those of conf:TimerType and conf:Recurrence the type, then the settings.
#define EBO_TIMER_CHILD(Name, N)                                                                                       \
    struct Name : Reads<N> {                                                                                           \
        static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);                          \
    };
EBO_TIMER_CHILD(TimerName, 1)
EBO_TIMER_CHILD(TimerEnabled, 1)
EBO_TIMER_CHILD(TimeTypeText, 2)
EBO_TIMER_CHILD(TimeOfPoint, 2)
EBO_TIMER_CHILD(TimeStart, 2)
EBO_TIMER_CHILD(TimeStop, 2)
EBO_TIMER_CHILD(TimeOffset, 2)
EBO_TIMER_CHILD(TimeDirection, 2)
EBO_TIMER_CHILD(TimeEndOffset, 2)
EBO_TIMER_CHILD(TimeEndDirection, 2)
EBO_TIMER_CHILD(TimeRandom, 2)
EBO_TIMER_CHILD(TimeAtEarliest, 2)
EBO_TIMER_CHILD(TimeAtLatest, 2)
EBO_TIMER_CHILD(RecurrenceTypeText, 2)
EBO_TIMER_CHILD(RecurrenceDate, 2)
EBO_TIMER_CHILD(RecurrenceTimePeriodic, 2)
EBO_TIMER_CHILD(RecurrenceDayPeriodic, 2)
EBO_TIMER_CHILD(RecurrenceWeekDays, 2)
EBO_TIMER_CHILD(RecurrenceWeekPeriodic, 2)
EBO_TIMER_CHILD(RecurrenceDay, 2)
EBO_TIMER_CHILD(RecurrenceMonthPeriodic, 2)
EBO_TIMER_CHILD(RecurrenceMonth, 2)
EBO_TIMER_CHILD(ValidityTypeText, 1)
EBO_TIMER_CHILD(ValidityBegin, 1)
EBO_TIMER_CHILD(ValidityEnd, 1)
EBO_TIMER_CHILD(ValidityOccurrence, 1)
#undef EBO_TIMER_CHILD

// The texts of the time and recurrence types; null for a code without one.
const char* TimeTypeName(std::uint8_t type);
const char* RecurrenceTypeName(std::uint8_t type);

} // namespace Lurn::Ebo
