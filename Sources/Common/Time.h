#pragma once
// Time values of timers, switch times and time stamps, all to the second.
//
// A Time_Type holds one of: nothing, a UTC instant, a zoned time, a local
// date-time (no zone), a calendar date or a time of day. The free functions
// build, convert, parse and format such values; none of them throws, a
// failure gives nothing (an empty value, an empty optional or empty text).
//
// Time zones are entries of the time-zone database, which owns them for the
// life of the program; a null zone means "no zone given".

#include <date/date.h>
#include <date/tz.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace AMO::Time {

// A time of day, or a signed duration shown as one (it may reach 24 hours).
using TimeOfDay_Type = date::hh_mm_ss<std::chrono::seconds>;

// The order of the alternatives is fixed: index 0 is nothing, 1 a UTC
// instant, 2 a zoned time, 3 a local date-time, 4 a date, 5 a time of day.
using Time_Type = std::variant<std::monostate, date::sys_seconds, date::zoned_seconds, date::local_seconds,
                               date::year_month_day, TimeOfDay_Type>;

[[nodiscard]] bool HasValue(const Time_Type& value);

// A value holding the date as it is; the date is not checked.
Time_Type FromDate(date::year_month_day day);

// The local date-time at the start of the date plus the (signed) time of day.
Time_Type MakeLocal(date::year_month_day day, const TimeOfDay_Type& timeOfDay);

// The system clock's current time, rounded down to whole seconds.
Time_Type NowSys();

// The current time as a zoned time in the zone (a UTC instant for no zone).
Time_Type Now(const date::time_zone* zone);

// The value in the zone: instants and zoned times keep their instant, local
// date-times and dates are taken as local times of the zone (a time in a gap
// takes the instant at which the gap begins, a repeated time the later one).
// Nothing and times of day stay as they are; so does every value for no zone.
Time_Type ToZoned(const Time_Type& value, const date::time_zone* zone);

// The (local) date of the value; none for a time of day or nothing.
std::optional<date::year_month_day> Date(const Time_Type& value);
std::optional<date::year> Year(const Time_Type& value);
std::optional<date::month> Month(const Time_Type& value);

// The (local) time of day of the value; none for a date or nothing.
std::optional<TimeOfDay_Type> TimeOfDay(const Time_Type& value);
std::optional<std::int64_t> TimeOfDaySeconds(const Time_Type& value);

// The database's zone of that name; null when there is none.
const date::time_zone* LocateZone(std::string_view name);

// The system's current zone; null when it cannot be determined.
const date::time_zone* CurrentZone();

// The value formatted with a strftime-like format; an empty format takes the
// default of the value's kind. Formatting stops at a field that the kind
// cannot render (a zone field of a local date-time, an hour of a date), and
// the text written up to there is the result.
std::string ToString(const Time_Type& value, std::string_view format);
std::string TimeOfDayToString(const TimeOfDay_Type& timeOfDay);

// A signed number of seconds as "[-]HH:MM:SS"; hours are not reduced below 24.
std::string DurationToString(std::int64_t seconds);

// The stream after parsing a text with a format, and the fields read.
// Fields that the format lacks keep their "missing" markers: year -32768,
// month 0, day 0; the time of day is 0.
struct ParsedFields {
    std::istringstream stream;
    date::fields<std::chrono::seconds> fields;

    // Neither the fail bit nor the bad bit is set; trailing text is allowed.
    [[nodiscard]] bool Succeeded() const { return !stream.fail(); }
};

ParsedFields ParseFields(std::string_view format, std::string_view text);

// A date as parsed, not checked for validity ("%Y-%m-%d" by default).
Time_Type ParseDate(std::string_view format, std::string_view text);
Time_Type ParseDate(std::string_view text);

// A time of day from 00:00:00 to 23:59:59 ("%H:%M:%S" by default).
Time_Type ParseTimeOfDay(std::string_view format, std::string_view text);
Time_Type ParseTimeOfDay(std::string_view text);

// A duration "H:MM:SS" with any number of hours (at least one digit, at
// most a million hours), as periods of a day or more are written; none for
// any other text.
std::optional<std::int64_t> ParseDuration(std::string_view text);
// A valid date with a time of day in range ("%Y-%m-%d %H:%M:%S" by default).
Time_Type ParseLocal(std::string_view format, std::string_view text);
Time_Type ParseLocal(std::string_view text);

// A text of a project file, its form chosen by its length:
//   2  "DD"               day of the current month (a date)
//   5  "HH:MM" or "MM-DD" time of day, or date in the current year
//   8  "HH:MM:SS", else a date as for 10 ("2024-5-1")
//   9, 10  "YYYY-MM-DD"   (month and day may have one digit)
//   11 "DD HH:MM:SS"      local time in the current month
//   14 "MM-DD HH:MM:SS"   local time in the current year
//   16 "YYYY-MM-DD HH:MM"
//   18, 19 "YYYY-MM-DD HH:MM:SS"
// Local date-times (lengths 11 to 19) are zoned with the zone when one is
// given. The current year and month are those of the UTC date now.
Time_Type Parse(const date::time_zone* zone, std::string_view text);

// The value combined with a number of seconds by an arithmetic operation
// such as std::plus<>: nothing becomes a time of day, a date the local
// date-time at its start; every other kind keeps its kind (a zoned time also
// its zone).
template <class Operation>
Time_Type OpToTime_Type(Operation operation, const Time_Type& value, std::int64_t seconds)
{
    const std::chrono::seconds amount{seconds};
    return std::visit(
        [&](const auto& v) -> Time_Type {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return TimeOfDay_Type{std::chrono::seconds{operation(std::chrono::seconds{0}, amount)}};
            else if constexpr (std::is_same_v<T, date::sys_seconds>)
                return date::sys_seconds{operation(v, amount)};
            else if constexpr (std::is_same_v<T, date::zoned_seconds>)
                return date::zoned_seconds{v.get_time_zone(), date::sys_seconds{operation(v.get_sys_time(), amount)}};
            else if constexpr (std::is_same_v<T, date::local_seconds>)
                return date::local_seconds{operation(v, amount)};
            else if constexpr (std::is_same_v<T, date::year_month_day>)
                return date::local_seconds{operation(date::local_seconds{date::local_days{v}}, amount)};
            else
                return TimeOfDay_Type{std::chrono::seconds{operation(v.to_duration(), amount)}};
        },
        value);
}

} // namespace AMO::Time
