#pragma once
// Timer data points: the timers of a timer, switch-time or switch-time-set
// channel, one AMO::Timer::Settings record per timer index.

#include "AmoModel.h"
#include "Time.h"
#include "WeekdayMask.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace AMO::Timer {

// When a timer fires.
enum TimeType : std::uint8_t {
    TimeNone = 0,
    PointInTime = 1,
    TimeRange = 2,
    AllDay = 3,
    DawnTillDusk = 4,
    DuskTillDawn = 5,
    Dawn = 6,
    Dusk = 7,
};

// On which days a timer fires.
enum RecurrenceType : std::uint8_t {
    Periodic = 4,
    Weekly = 5,
    Monthly = 6,
    Yearly = 7,
    Once = 8,
    Daily = 9,
};

struct Settings {
    std::uint8_t timeType = TimeNone;
    Time::Time_Type time;           // point in time, range start, all-day time
    std::int64_t rangeDuration = 0; // seconds from range start to stop
    std::optional<std::int64_t> offset;    // seconds from dawn or dusk, negative = before
    std::optional<std::int64_t> endOffset;
    std::optional<Time::TimeOfDay_Type> atEarliest;
    std::optional<Time::TimeOfDay_Type> atLatest;
    std::uint8_t recurrenceType = Once;
    Time::Time_Type date;            // execution of a once recurrence
    WeekdayMask weekDays;            // 0 = none given
    std::uint32_t dayOrTimePeriod = 0; // periodic: seconds; monthly, yearly: day of month
    std::uint32_t periodOrMonth = 0;   // daily, weekly, monthly: period; yearly: month
    std::optional<std::int64_t> randomDeviation;
    Time::Time_Type beginDate;
    Time::Time_Type endDate;
    std::uint32_t occurrences = 0; // 0 = unlimited
    bool enabled = true;
    std::int32_t triggerValue = -1;
    std::string name;
};

struct TimerSettingsEntry {
    std::uint32_t index; // 0-based
    Settings settings;
};

} // namespace AMO::Timer

class AmoTimerDP : public AmoDP {
public:
    using TimerSettingsEntry = AMO::Timer::TimerSettingsEntry;
    // Timer slots of one data point.
    static constexpr std::uint32_t MaxTimers = 64;

    AmoTimerDP(std::uint32_t id, std::string name) : AmoDP(AmoType::TimerDP, id, std::move(name)) {}
    bool IsTypeOf(std::uint32_t typeId) const override
    {
        return typeId == AmoType::TimerDP || AmoDP::IsTypeOf(typeId);
    }

    // Stores the timer at the index, replacing one stored there; false for
    // an index beyond the slots (or when the stand-in is told to refuse).
    bool SetTimerSettings(std::uint32_t index, AMO::Timer::Settings settings);
    // The timers in ascending index.
    std::vector<TimerSettingsEntry> GetTimerSettings() const;
    void ClearTimerSettings();

    // Stand-in control.
    bool setTimerSettingsResult = true;

protected:
    AmoTimerDP(std::uint32_t type, std::uint32_t id, std::string name) : AmoDP(type, id, std::move(name)) {}

private:
    std::map<std::uint32_t, AMO::Timer::Settings> timers;
};

// The timer data point of a channel, with the time-part operations. Times
// of day are "HH:MM:SS" or "HH:MM"; offsets are durations "H:MM:SS" (any
// number of hours) or "HH:MM". Empty optional texts leave their field unset.
class AmoCalendarDP : public AmoTimerDP {
public:
    AmoCalendarDP(std::uint32_t id, std::string name) : AmoTimerDP(AmoType::CalendarDP, id, std::move(name)) {}
    bool IsTypeOf(std::uint32_t typeId) const override
    {
        return typeId == AmoType::CalendarDP || AmoTimerDP::IsTypeOf(typeId);
    }

    bool ConfigureTimePartPointInTime(AMO::Timer::Settings& settings, const std::string& time) const;
    bool ConfigureTimePartPointInTimeDawn(AMO::Timer::Settings& settings, const std::string& offset, bool before,
                                          const std::string& atEarliest, const std::string& atLatest) const;
    bool ConfigureTimePartPointInTimeDusk(AMO::Timer::Settings& settings, const std::string& offset, bool before,
                                          const std::string& atEarliest, const std::string& atLatest) const;
    bool ConfigureTimePartRange(AMO::Timer::Settings& settings, const std::string& start,
                                const std::string& stop) const;
    bool ConfigureTimePartAllDay(AMO::Timer::Settings& settings, const std::string& time) const;
    bool ConfigureTimePartDawnTillDusk(AMO::Timer::Settings& settings, const std::string& offset, bool before,
                                       const std::string& endOffset, bool endBefore, const std::string& atEarliest,
                                       const std::string& atLatest) const;
    bool ConfigureTimePartDuskTillDawn(AMO::Timer::Settings& settings, const std::string& offset, bool before,
                                       const std::string& endOffset, bool endBefore, const std::string& atEarliest,
                                       const std::string& atLatest) const;
};

template <> struct AmoTypeOf<AmoTimerDP> { static constexpr std::uint32_t value = AmoType::TimerDP; };
template <> struct AmoTypeOf<AmoCalendarDP> { static constexpr std::uint32_t value = AmoType::CalendarDP; };
