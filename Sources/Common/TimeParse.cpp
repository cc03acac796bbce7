// Parsing of time values from the texts of project files.

#include "Time.h"

#include "NumberScan.h"

#include <string>

namespace AMO::Time {

namespace {

// The year and month of the UTC date now.
date::year_month CurrentYearMonth()
{
    // The dereference relies on NowSys giving an instant, a kind that has a date. Being UTC, the
    // month can lag the local one: at 00:30 on May 1 in UTC+2 it is still April.
    const auto today = *Date(NowSys());
    return today.year() / today.month();
}

} // namespace

ParsedFields ParseFields(std::string_view format, std::string_view text)
{
    ParsedFields parsed{std::istringstream(std::string(text)), {}};
    // from_stream takes a NUL-terminated format, which a string_view does not promise.
    const std::string fmt(format);
    date::from_stream(parsed.stream, fmt.c_str(), parsed.fields);
    return parsed;
}

Time_Type ParseDate(std::string_view format, std::string_view text)
{
    auto parsed = ParseFields(format, text);
    if (!parsed.Succeeded())
        return {};
    // Parse relies on the missing check: "%m-%d" leaves the year at its marker, which ok() would
    // refuse.
    return parsed.fields.ymd;
}

Time_Type ParseDate(std::string_view text)
{
    return ParseDate("%Y-%m-%d", text);
}

Time_Type ParseTimeOfDay(std::string_view format, std::string_view text)
{
    auto parsed = ParseFields(format, text);
    // The conventional range excludes negative times and 24:00:00.
    if (!parsed.Succeeded() || !parsed.fields.tod.in_conventional_range())
        return {};
    return TimeOfDay_Type{parsed.fields.tod.to_duration()};
}

Time_Type ParseTimeOfDay(std::string_view text)
{
    return ParseTimeOfDay("%H:%M:%S", text);
}

std::optional<std::int64_t> ParseDuration(std::string_view text)
{
    const auto first = text.find(':');
    const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
    // Both colons must exist, with exactly two characters after each. For "123:04:05" they stand
    // at 3 and 6 in a text of 9, so both differences are 3.
    if (second == std::string_view::npos || second - first != 3 || text.size() - second != 3)
        return std::nullopt;
    const auto hours = Lurn::ScanNumber<std::uint32_t>(text.substr(0, first));
    const auto minutes = Lurn::ScanNumber<std::uint32_t>(text.substr(first + 1, 2));
    const auto seconds = Lurn::ScanNumber<std::uint32_t>(text.substr(second + 1, 2));
    if (!hours || !minutes || !seconds || *minutes > 59 || *seconds > 59 || *hours > 1000000)
        return std::nullopt;
    // Widened first, because a million hours are 3,600,000,000 seconds, more than a signed 32-bit
    // number holds. "26:03:04" gives 93600 + 180 + 4 = 93784.
    return std::int64_t{*hours} * 3600 + *minutes * 60 + *seconds;
}

Time_Type ParseLocal(std::string_view format, std::string_view text)
{
    auto parsed = ParseFields(format, text);
    // ok() also needs a year, so a format without one gives nothing here.
    if (!parsed.Succeeded() || !parsed.fields.ymd.ok() || !parsed.fields.tod.in_conventional_range())
        return {};
    return MakeLocal(parsed.fields.ymd, parsed.fields.tod);
}

Time_Type ParseLocal(std::string_view text)
{
    return ParseLocal("%Y-%m-%d %H:%M:%S", text);
}

Time_Type Parse(const date::time_zone* zone, std::string_view text)
{
    switch (text.size()) {
    case 2: {
        auto parsed = ParseFields("%d", text);
        if (!parsed.Succeeded())
            return {};
        return FromDate(CurrentYearMonth() / parsed.fields.ymd.day());
    }
    case 5: {
        // The time is tried first; "12-24" fails at the '-' where ':' is expected and is then read
        // as a date.
        if (auto timeOfDay = ParseTimeOfDay("%H:%M", text); HasValue(timeOfDay))
            return timeOfDay;
        auto day = ParseDate("%m-%d", text);
        if (!HasValue(day))
            return {};
        const auto monthDay = std::get<date::year_month_day>(day);
        // The current year replaces the marker that parsing left.
        return FromDate(CurrentYearMonth().year() / monthDay.month() / monthDay.day());
    }
    case 8: {
        // "2024-5-1" also has eight characters: %H takes "20", the next character is no ':', and
        // the date form follows.
        if (auto timeOfDay = ParseTimeOfDay("%H:%M:%S", text); HasValue(timeOfDay))
            return timeOfDay;
        return ParseDate("%Y-%m-%d", text);
    }
    case 9:
    case 10:
        return ParseDate("%Y-%m-%d", text);
    case 11: {
        auto parsed = ParseFields("%d %H:%M:%S", text);
        if (!parsed.Succeeded())
            return {};
        // ParseLocal would refuse this text for its missing year and month, so they are filled in
        // before the local time is built.
        return ToZoned(MakeLocal(CurrentYearMonth() / parsed.fields.ymd.day(), parsed.fields.tod), zone);
    }
    case 14: {
        auto parsed = ParseFields("%m-%d %H:%M:%S", text);
        if (!parsed.Succeeded())
            return {};
        const auto& ymd = parsed.fields.ymd;
        return ToZoned(MakeLocal(CurrentYearMonth().year() / ymd.month() / ymd.day(), parsed.fields.tod), zone);
    }
    case 16:
        // Trailing text does not fail a parse, so without this test "224-05-01 08:30x" would pass
        // as a time in the year 224.
        if (text[4] != '-')
            return {};
        // A failed parse gives nothing, which ToZoned passes through.
        return ToZoned(ParseLocal("%Y-%m-%d %H:%M", text), zone);
    case 18:
    case 19:
        return ToZoned(ParseLocal("%Y-%m-%d %H:%M:%S", text), zone);
    default:
        return {};
    }
}

} // namespace AMO::Time
