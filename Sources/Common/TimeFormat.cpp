// Formatting of time values.

#include "Time.h"

#include <exception>
#include <sstream>
#include <string>

namespace AMO::Time {

namespace {

const char* DefaultFormat(const Time_Type& value)
{
    switch (value.index()) {
    case 1: return "%Y-%m-%d %H:%M:%S";    // UTC instant
    case 2: return "%Y-%m-%d %H:%M:%S %z"; // zoned time
    case 3: return "%Y-%m-%d %H:%M:%S";    // local date-time
    case 4: return "%Y-%m-%d";             // date
    case 5: return "%H:%M:%S";             // time of day
    default: return "";
    }
}

} // namespace

std::string ToString(const Time_Type& value, std::string_view format)
{
    if (!HasValue(value))
        return {};
    const std::string fmt = format.empty() ? std::string(DefaultFormat(value)) : std::string(format);
    std::ostringstream out;
    try {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, TimeOfDay_Type>)
                    // As a duration: keeps the sign and hours of 24 and more.
                    date::to_stream(out, fmt.c_str(), v.to_duration());
                else if constexpr (!std::is_same_v<T, std::monostate>)
                    date::to_stream(out, fmt.c_str(), v);
            },
            value);
    } catch (const std::exception&) {
        // Only a zone whose data cannot be read gets here; keep what was written.
    }
    return out.str();
}

std::string TimeOfDayToString(const TimeOfDay_Type& timeOfDay)
{
    return ToString(timeOfDay, "%H:%M:%S");
}

std::string DurationToString(std::int64_t seconds)
{
    return TimeOfDayToString(TimeOfDay_Type{std::chrono::seconds{seconds}});
}

} // namespace AMO::Time
