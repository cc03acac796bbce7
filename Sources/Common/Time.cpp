// Building and converting time values; time-zone lookup.

#include "Time.h"

#include <exception>
#include <string>

namespace AMO::Time {

namespace {

// The UTC instant of a local time of the zone: a time that the zone skips
// takes the instant at which the skipped range begins, a time that it
// passes twice the later of its two instants.
Time_Type ZonedFromLocal(const date::time_zone* zone, date::local_seconds local)
{
    try {
        // With choose::latest the constructor does not throw for a skipped or repeated time. Where
        // clocks jump from 02:00 (UTC+1) to 03:00, a local 02:30 becomes 01:00 UTC and reads back
        // as 03:00.
        return date::zoned_seconds{zone, local, date::choose::latest};
    } catch (const std::exception&) {
        // Only a zone whose data cannot be read gets here.
        return {};
    }
}

TimeOfDay_Type SinceMidnight(std::chrono::seconds sinceEpoch)
{
    // Rounding down, not toward zero, keeps the rest within 0 to 86399 before 1970 too: -1 s falls
    // on day -1 and leaves 86399, that is 23:59:59.
    const auto day = date::floor<date::days>(sinceEpoch);
    return TimeOfDay_Type{sinceEpoch - day};
}

} // namespace

// Tells only whether an alternative other than nothing is held; a date that is not valid in the
// calendar still counts as a value.
bool HasValue(const Time_Type& value)
{
    return !std::holds_alternative<std::monostate>(value);
}

Time_Type FromDate(date::year_month_day day)
{
    return day;
}

Time_Type MakeLocal(date::year_month_day day, const TimeOfDay_Type& timeOfDay)
{
    // A plain sum in seconds, so a negative time of day or one of 24 hours and more moves the
    // date: 2024-05-01 with -01:00:00 gives 2024-04-30 23:00:00.
    return date::local_seconds{date::local_days{day}} + timeOfDay.to_duration();
}

Time_Type NowSys()
{
    // The whole-second type selects the UTC instant alternative of the variant.
    return date::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

Time_Type Now(const date::time_zone* zone)
{
    return ToZoned(NowSys(), zone);
}

Time_Type ToZoned(const Time_Type& value, const date::time_zone* zone)
{
    if (zone == nullptr)
        return value;
    // The branches yield different types, so the lambda names Time_Type as its result; std::visit
    // needs one common type.
    return std::visit(
        [zone](const auto& v) -> Time_Type {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, date::sys_seconds>)
                return date::zoned_seconds{zone, v};
            else if constexpr (std::is_same_v<T, date::zoned_seconds>)
                return date::zoned_seconds{zone, v.get_sys_time()};
            else if constexpr (std::is_same_v<T, date::local_seconds>)
                return ZonedFromLocal(zone, v);
            else if constexpr (std::is_same_v<T, date::year_month_day>)
                return ZonedFromLocal(zone, date::local_seconds{date::local_days{v}});
            else
                return v; // nothing, time of day
        },
        value);
}

std::optional<date::year_month_day> Date(const Time_Type& value)
{
    // Reading a zoned value's local time needs the zone's data, and a failure there must become an
    // empty optional.
    try {
        return std::visit(
            [](const auto& v) -> std::optional<date::year_month_day> {
                using T = std::decay_t<decltype(v)>;
                // An instant gives its UTC date, a zoned time the date in its zone: 2024-05-01
                // 23:30 UTC is May 1 here, but May 2 once zoned at UTC+1.
                if constexpr (std::is_same_v<T, date::sys_seconds>)
                    return date::year_month_day{date::floor<date::days>(v)};
                else if constexpr (std::is_same_v<T, date::zoned_seconds>)
                    return date::year_month_day{date::floor<date::days>(v.get_local_time())};
                else if constexpr (std::is_same_v<T, date::local_seconds>)
                    return date::year_month_day{date::floor<date::days>(v)};
                else if constexpr (std::is_same_v<T, date::year_month_day>)
                    return v;
                else
                    return std::nullopt;
            },
            value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<date::year> Year(const Time_Type& value)
{
    // The date is not validated on the way, so a date parsed without a year hands on its marker
    // -32768.
    if (auto day = Date(value))
        return day->year();
    return std::nullopt;
}

std::optional<date::month> Month(const Time_Type& value)
{
    if (auto day = Date(value))
        return day->month();
    return std::nullopt;
}

// A stored time of day comes back unchanged and may be negative or reach 24 hours; one taken from
// an instant or date-time lies between 00:00:00 and 23:59:59.
std::optional<TimeOfDay_Type> TimeOfDay(const Time_Type& value)
{
    try {
        return std::visit(
            [](const auto& v) -> std::optional<TimeOfDay_Type> {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, date::sys_seconds> || std::is_same_v<T, date::local_seconds>)
                    return SinceMidnight(v.time_since_epoch());
                else if constexpr (std::is_same_v<T, date::zoned_seconds>)
                    return SinceMidnight(v.get_local_time().time_since_epoch());
                else if constexpr (std::is_same_v<T, TimeOfDay_Type>)
                    return v;
                else
                    return std::nullopt;
            },
            value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> TimeOfDaySeconds(const Time_Type& value)
{
    // to_duration puts the separately kept sign back, so -00:00:30 counts as -30.
    if (auto timeOfDay = TimeOfDay(value))
        return timeOfDay->to_duration().count();
    return std::nullopt;
}

const date::time_zone* LocateZone(std::string_view name)
{
    try {
        // locate_zone reports an unknown name by throwing, as it does when the database cannot be
        // loaded on first use; both end as null.
        return date::locate_zone(std::string(name));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A null result can go straight to ToZoned or Now, which then leave the value unzoned.
const date::time_zone* CurrentZone()
{
    try {
        return date::current_zone();
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace AMO::Time
