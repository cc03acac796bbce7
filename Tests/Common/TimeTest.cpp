/*
 * Pins down how AMO::Time parses, formats, converts and adds to times. A Time_Type holds nothing,
 * a UTC instant, a zoned time, a local time, a date or a time of day, and Describe turns it into
 * its kind plus text, so the right text in the wrong kind still fails. Expectations that depend on
 * the current month carry placeholders, which WithCurrent fills in. The named zones must be found
 * by LocateZone for the zone tests to mean anything.
 */
#include "Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace T = AMO::Time;
using namespace std::chrono_literals;

namespace {

// Uses EXPECT because a fatal ASSERT works only in functions returning void; a missing zone is
// reported and null is still returned.
const date::time_zone* Zone(const char* name)
{
    const auto* zone = T::LocateZone(name);
    EXPECT_NE(zone, nullptr) << name;
    return zone;
}

// The kind of a value and its text; zoned times are shown by their UTC
// instant and their zone's name.
std::string Describe(const T::Time_Type& value)
{
    // The numbers follow the order of the alternatives in Time_Type. Reordering them means
    // changing these cases and the index checks in the tests below.
    switch (value.index()) {
    case 0: return "nothing";
    case 1: return "utc " + T::ToString(value, "");
    case 2: {
        const auto& zoned = std::get<date::zoned_seconds>(value);
        return "zoned " + T::ToString(zoned.get_sys_time(), "") + " " + zoned.get_time_zone()->name();
    }
    case 3: return "local " + T::ToString(value, "");
    case 4: return "date " + T::ToString(value, "");
    default: return "time " + T::ToString(value, "");
    }
}

// Replaces {Y} and {M} by the year and month of the UTC date.
std::string WithCurrent(std::string text, date::year_month current)
{
    const auto put = [&text](const std::string& key, const std::string& value) {
        // Each search restarts at the front; the loop ends because the digits put in never contain
        // the key.
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), value);
    };
    // Day 1 only completes the date, as the two formats read just the year or the two-digit month.
    put("{Y}", T::ToString(T::FromDate(current / 1), "%Y"));
    put("{M}", T::ToString(T::FromDate(current / 1), "%m"));
    return text;
}

date::year_month CurrentUtcYearMonth()
{
    const auto today = *T::Date(T::NowSys());
    return today.year() / today.month();
}

T::Time_Type Utc(const char* text)
{
    // The clock reading is taken over as UTC without any offset: the local time's count since the
    // epoch is wrapped again as sys_seconds. A text that does not parse makes std::get throw after
    // the failed check.
    const auto local = T::ParseLocal(text);
    EXPECT_TRUE(T::HasValue(local)) << text;
    return date::sys_seconds{std::get<date::local_seconds>(local).time_since_epoch()};
}

struct ParseCase {
    const char* text;
    const char* withoutZone;
    const char* inZone; // in a zone two hours ahead of UTC all year
};

TEST(Time, ParseByLength)
{
    // Parts of the date that a text leaves out are expected from today's UTC date. Texts of equal
    // length can still differ in kind: 12:30 is a time, 12-24 a date. In the 23:75 case the 75
    // minutes are added to 23:00, giving 00:15 on the next day, and two hours less in UTC is 22:15
    // on the day before.
    const std::vector<ParseCase> cases = {
        {"", "nothing", "nothing"},
        {"2024", "nothing", "nothing"},
        {"07", "date {Y}-{M}-07", "date {Y}-{M}-07"},
        {"xy", "nothing", "nothing"},
        {"12:30", "time 12:30:00", "time 12:30:00"},
        {"12-24", "date {Y}-12-24", "date {Y}-12-24"},
        {"02-30", "date {Y}-02-30", "date {Y}-02-30"}, // not checked
        {"24:00", "nothing", "nothing"},
        {"12.30", "nothing", "nothing"},
        {"12:30:15", "time 12:30:15", "time 12:30:15"},
        {"23:59:60", "nothing", "nothing"},
        {"2024-5-1", "date 2024-05-01", "date 2024-05-01"},
        {"2024-5-01", "date 2024-05-01", "date 2024-05-01"},
        {"2024-05-01", "date 2024-05-01", "date 2024-05-01"},
        {"2024/05/01", "nothing", "nothing"},
        {"07 10:00:00", "local {Y}-{M}-07 10:00:00", "zoned {Y}-{M}-07 08:00:00 Etc/GMT-2"},
        {"07 10:00:xx", "nothing", "nothing"},
        {"12-24 10:00:00", "local {Y}-12-24 10:00:00", "zoned {Y}-12-24 08:00:00 Etc/GMT-2"},
        {"12-24 23:75:00", "local {Y}-12-25 00:15:00", "zoned {Y}-12-24 22:15:00 Etc/GMT-2"}, // not range-checked
        {"2024-05-01 10:00", "local 2024-05-01 10:00:00", "zoned 2024-05-01 08:00:00 Etc/GMT-2"},
        {"2024/05/01 10:00", "nothing", "nothing"},
        {"2024-5-01 10:00:00", "local 2024-05-01 10:00:00", "zoned 2024-05-01 08:00:00 Etc/GMT-2"},
        {"2024-05-01 10:00:00", "local 2024-05-01 10:00:00", "zoned 2024-05-01 08:00:00 Etc/GMT-2"},
        {"2024-05-01 10:00:00 trailing", "nothing", "nothing"}, // no form of that length
        {"2024-02-30 10:00:00", "nothing", "nothing"},
        {"2024-05-01 24:00:00", "nothing", "nothing"},
        {"2024-05-01T10:00:00", "nothing", "nothing"},
        {"2024-05-01 1", "nothing", "nothing"},
    };
    // Etc names invert the sign, so this zone is two hours ahead of UTC: 10:00 there is 08:00 UTC.
    // It has no daylight saving, so the expectations hold in whichever month the test runs.
    const auto* plusTwo = Zone("Etc/GMT-2");
    for (const auto& c : cases) {
        // The cast gives both list elements the same type, which the loop needs to deduce the
        // list.
        for (const auto* zone : {static_cast<const date::time_zone*>(nullptr), plusTwo}) {
            // The month is read on both sides of the parse, because Parse reads the clock itself
            // somewhere in between.
            const auto before = CurrentUtcYearMonth();
            const auto got = Describe(T::Parse(zone, c.text));
            const auto after = CurrentUtcYearMonth();
            const std::string expected = zone ? c.inZone : c.withoutZone;
            // The month may turn while the case runs.
            if (got != WithCurrent(expected, after)) {
                // The earlier month is the other permitted answer. When no month has turned, this
                // repeats the failed comparison and so reports it.
                EXPECT_EQ(got, WithCurrent(expected, before)) << '"' << c.text << "\" zone " << (zone ? "+2" : "none");
            }
        }
    }
}

TEST(Time, ParseDaylightSavingInBerlin)
{
    const auto* berlin = Zone("Europe/Berlin");
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"2024-07-01 12:00:00", "2024-07-01 12:00:00 +0200"},
        {"2024-12-01 12:00:00", "2024-12-01 12:00:00 +0100"},
        // Clocks go from 02:00 to 03:00: the skipped hour takes the start of the gap.
        {"2024-03-31 02:30:00", "2024-03-31 03:00:00 +0200"},
        {"2024-03-31 02:00", "2024-03-31 03:00:00 +0200"},
        {"2024-03-31 03:00:00", "2024-03-31 03:00:00 +0200"},
        // Clocks go from 03:00 back to 02:00: the repeated hour takes the later instant.
        {"2024-10-27 02:30:00", "2024-10-27 02:30:00 +0100"},
        {"2024-10-27 01:59:59", "2024-10-27 01:59:59 +0200"},
    };
    for (const auto& [text, expected] : cases) {
        const auto value = T::Parse(berlin, text);
        ASSERT_EQ(value.index(), 2u) << text;
        // The offset in the default text tells the two readings of a repeated hour apart: 02:30 on
        // 27 October exists at both +0200 and +0100.
        EXPECT_EQ(T::ToString(value, ""), expected) << text;
    }
    // The gap begins at 02:00 +0100, which is 01:00 UTC.
    EXPECT_EQ(Describe(T::Parse(berlin, "2024-03-31 02:30:00")), "zoned 2024-03-31 01:00:00 Europe/Berlin");
    // The later 02:30, at +0100, is 01:30 UTC; the earlier one would be 00:30 UTC.
    EXPECT_EQ(Describe(T::Parse(berlin, "2024-10-27 02:30:00")), "zoned 2024-10-27 01:30:00 Europe/Berlin");
    EXPECT_EQ(T::ToString(T::Parse(berlin, "2024-07-01 12:00:00"), "%H:%M %Z"), "12:00 CEST");
}

TEST(Time, ParseWithExplicitFormats)
{
    // Without a format argument the dotted form is refused; the next line names the format and
    // gets the date.
    EXPECT_EQ(Describe(T::ParseDate("01.05.2024")), "nothing");
    EXPECT_EQ(Describe(T::ParseDate("%d.%m.%Y", "01.05.2024")), "date 2024-05-01");
    // A date is taken as it stands; without a year the missing-year marker stays.
    const auto noYear = T::ParseDate("%m-%d", "05-01");
    // Fatal, because std::get on the next line would throw for another alternative.
    ASSERT_EQ(noYear.index(), 4u);
    // This is the smallest 16-bit value, which date::year itself counts as not ok.
    EXPECT_EQ(static_cast<int>(std::get<date::year_month_day>(noYear).year()), -32768);
    EXPECT_EQ(Describe(T::ParseTimeOfDay("%H.%M", "07.45")), "time 07:45:00");
    EXPECT_EQ(Describe(T::ParseTimeOfDay("7:45")), "nothing");
    EXPECT_EQ(Describe(T::ParseLocal("%d.%m.%Y %H:%M", "01.05.2024 07:45")), "local 2024-05-01 07:45:00");
    // 2023 is no leap year. A local time with an impossible date gives nothing, whereas Parse
    // keeps the bare date 02-30.
    EXPECT_EQ(Describe(T::ParseLocal("2023-02-29 00:00:00")), "nothing");

    // ParseFields hands back the raw fields with a success flag, so a day and an hour can be read
    // without a month or year.
    auto parsed = T::ParseFields("%d %H", "31 7");
    EXPECT_TRUE(parsed.Succeeded());
    EXPECT_EQ(static_cast<unsigned>(parsed.fields.ymd.day()), 31u);
    EXPECT_EQ(parsed.fields.tod.to_duration(), 7h);
    EXPECT_FALSE(T::ParseFields("%d", "x").Succeeded());
}

TEST(Time, Formatting)
{
    const T::Time_Type epoch = date::sys_seconds{0s};
    const auto local = T::ParseLocal("2024-05-01 07:08:09");
    const auto day = T::FromDate(date::year{2024} / 5 / 1);
    const struct {
        T::Time_Type value;
        const char* format;
        const char* expected;
    } cases[] = {
        {T::Time_Type{}, "", ""},
        {T::Time_Type{}, "%Y", ""},
        {epoch, "", "1970-01-01 00:00:00"},
        {epoch, "%Z %z", "UTC +0000"},
        {T::ToZoned(epoch, Zone("Europe/Berlin")), "", "1970-01-01 01:00:00 +0100"},
        {T::ToZoned(epoch, Zone("Europe/Berlin")), "%d.%m. %H:%M %Z", "01.01. 01:00 CET"},
        {local, "", "2024-05-01 07:08:09"},
        {local, "%Y %Z", "2024 "}, // a local time names no zone: stops there
        {local, "%H%M%S %z!", "070809 "},
        {day, "", "2024-05-01"},
        {day, "%d.%m.%Y %H", "01.05.2024 "},
        {T::TimeOfDay_Type{45296s}, "", "12:34:56"},
        {T::TimeOfDay_Type{45296s}, "%H.%M", "12.34"},
    };
    // Output stops at the first field the value cannot supply, but keeps what came before: a date
    // with "%d.%m.%Y %H" ends in a blank, and the "!" after %z is lost for a local time. The time
    // of day 45296 is 12 * 3600 + 34 * 60 + 56.
    for (const auto& c : cases)
        EXPECT_EQ(T::ToString(c.value, c.format), c.expected) << c.format;

    EXPECT_EQ(T::DurationToString(0), "00:00:00");
    EXPECT_EQ(T::DurationToString(-90), "-00:01:30");
    // Hours do not wrap at a day: 90000 / 3600 is 25.
    EXPECT_EQ(T::DurationToString(90000), "25:00:00");
    EXPECT_EQ(T::TimeOfDayToString(T::TimeOfDay_Type{-3723s}), "-01:02:03");
}

// Durations read back what DurationToString writes for periods, a day and more included.
TEST(Time, DurationsOfAnyNumberOfHours)
{
    // An empty optional means refused. Hours may have one digit and go up to 1000000, whose
    // seconds exceed a signed 32-bit integer; minutes and seconds need two digits below 60. A
    // leading minus is refused, although DurationToString writes one for negative values.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"00:00:00", 0},      {"25:00:00", 90000}, {"1:02:03", 3723},   {"1000000:00:00", 3600000000},
        {"1000001:00:00", {}}, {"01:60:00", {}},    {"01:00:60", {}},    {"01:00", {}},
        {"-01:00:00", {}},     {"1:2:03", {}},      {"", {}},           {"ab:cd:ef", {}},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(T::ParseDuration(text), seconds) << text;
}

TEST(Time, DatesAndTimesOfDay)
{
    const auto* berlin = Zone("Europe/Berlin");
    const T::Time_Type beforeEpoch = date::sys_seconds{-1s};
    // One second before the epoch must round down to the previous day. Rounding toward zero would
    // give 1 January 1970 and a time of day of -1.
    EXPECT_EQ(T::Date(beforeEpoch), date::year{1969} / 12 / 31);
    EXPECT_EQ(T::TimeOfDaySeconds(beforeEpoch), 86399);
    EXPECT_EQ(T::TimeOfDaySeconds(T::ParseLocal("1969-12-31 23:00:00")), 82800);

    // A zoned time gives its local date and time of day.
    const auto lateUtc = T::ToZoned(Utc("2024-06-30 23:30:00"), berlin);
    EXPECT_EQ(T::Date(lateUtc), date::year{2024} / 7 / 1);
    // 23:30 UTC is 01:30 in Berlin's summer time, already on 1 July.
    EXPECT_EQ(T::TimeOfDaySeconds(lateUtc), 3600 + 1800);
    EXPECT_EQ(T::Year(lateUtc), date::year{2024});
    EXPECT_EQ(T::Month(lateUtc), date::July);

    const auto day = T::FromDate(date::year{2024} / 2 / 29);
    EXPECT_EQ(T::Date(day), date::year{2024} / 2 / 29);
    // A date has no time of day at all, which differs from midnight, where the result would be 0.
    EXPECT_FALSE(T::TimeOfDaySeconds(day));
    EXPECT_FALSE(T::TimeOfDay(day));

    const T::Time_Type noon = T::TimeOfDay_Type{12h};
    EXPECT_FALSE(T::Date(noon));
    EXPECT_FALSE(T::Year(noon));
    EXPECT_EQ(T::TimeOfDaySeconds(noon), 43200);
    // A negative time of day keeps its sign and is not wrapped into the previous day.
    EXPECT_EQ(T::TimeOfDaySeconds(T::TimeOfDay_Type{-90s}), -90);

    EXPECT_FALSE(T::Date(T::Time_Type{}));
    EXPECT_FALSE(T::TimeOfDay(T::Time_Type{}));
    EXPECT_FALSE(T::Month(T::Time_Type{}));
}

TEST(Time, Conversions)
{
    const auto* berlin = Zone("Europe/Berlin");
    const auto* plusTwo = Zone("Etc/GMT-2");
    const auto instant = Utc("2024-07-01 10:00:00");

    // A null zone leaves the value in UTC.
    EXPECT_EQ(Describe(T::ToZoned(instant, nullptr)), "utc 2024-07-01 10:00:00");
    EXPECT_EQ(Describe(T::ToZoned(instant, berlin)), "zoned 2024-07-01 10:00:00 Europe/Berlin");
    // A zoned time keeps its instant and takes the new zone.
    EXPECT_EQ(Describe(T::ToZoned(T::ToZoned(instant, berlin), plusTwo)), "zoned 2024-07-01 10:00:00 Etc/GMT-2");
    // A local time is read as Berlin's clock, so 10:00 in summer is 08:00 UTC.
    EXPECT_EQ(Describe(T::ToZoned(T::ParseLocal("2024-07-01 10:00:00"), berlin)),
              "zoned 2024-07-01 08:00:00 Europe/Berlin");
    // A date becomes the start of its day in the zone.
    EXPECT_EQ(Describe(T::ToZoned(T::FromDate(date::year{2024} / 7 / 1), berlin)),
              "zoned 2024-06-30 22:00:00 Europe/Berlin");
    // Without a date there is no instant to convert, so the time of day comes back as it was.
    EXPECT_EQ(Describe(T::ToZoned(T::TimeOfDay_Type{1h}, berlin)), "time 01:00:00");
    EXPECT_EQ(Describe(T::ToZoned(T::Time_Type{}, berlin)), "nothing");

    // MakeLocal adds the time to the date's midnight, so -1 s falls on the day before and 25 h on
    // the day after.
    EXPECT_EQ(Describe(T::MakeLocal(date::year{2024} / 7 / 1, T::TimeOfDay_Type{-1s})), "local 2024-06-30 23:59:59");
    EXPECT_EQ(Describe(T::MakeLocal(date::year{2024} / 7 / 1, T::TimeOfDay_Type{25h})), "local 2024-07-02 01:00:00");

    EXPECT_EQ(T::LocateZone("No/Such_Zone"), nullptr);
    EXPECT_EQ(T::LocateZone(""), nullptr);
    EXPECT_EQ(berlin->name(), "Europe/Berlin");
    (void)T::CurrentZone(); // may be null where the system names no zone; must not throw

    // NowSys counts whole seconds, so the lower bound is floored too; otherwise a start at 10.6 s
    // would lie after a result of 10.
    const auto before = date::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const auto now = T::NowSys();
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(now.index(), 1u);
    EXPECT_GE(std::get<date::sys_seconds>(now), before);
    EXPECT_LE(std::get<date::sys_seconds>(now), after);
    EXPECT_EQ(T::Now(nullptr).index(), 1u);
    const auto zonedNow = T::Now(berlin);
    ASSERT_EQ(zonedNow.index(), 2u);
    EXPECT_EQ(std::get<date::zoned_seconds>(zonedNow).get_time_zone(), berlin);

    EXPECT_FALSE(T::HasValue(T::Time_Type{}));
    // Midnight counts as a value, though its duration is zero.
    EXPECT_TRUE(T::HasValue(T::TimeOfDay_Type{0s}));
}

TEST(Time, AddingSeconds)
{
    const auto* berlin = Zone("Europe/Berlin");
    const auto add = [](const T::Time_Type& value, std::int64_t seconds) {
        return Describe(T::OpToTime_Type(std::plus<>{}, value, seconds));
    };
    // Adding to nothing starts from zero and yields a time of day.
    EXPECT_EQ(add(T::Time_Type{}, 90), "time 00:01:30");
    EXPECT_EQ(add(Utc("2024-07-01 23:59:00"), 60), "utc 2024-07-02 00:00:00");
    // Across the spring-forward change the local clock jumps by two hours.
    const auto zoned = T::OpToTime_Type(std::plus<>{}, T::Parse(berlin, "2024-03-31 01:30:00"), 3600);
    // 01:30 +0100 is 00:30 UTC; an hour later is 01:30 UTC, which reads 03:30 at +0200.
    EXPECT_EQ(Describe(zoned), "zoned 2024-03-31 01:30:00 Europe/Berlin");
    EXPECT_EQ(T::ToString(zoned, ""), "2024-03-31 03:30:00 +0200");
    // A local time knows no zone, so it lands on 02:30, an hour that Berlin skips that day.
    EXPECT_EQ(add(T::ParseLocal("2024-03-31 01:30:00"), 3600), "local 2024-03-31 02:30:00");
    // A date counts from its midnight and becomes a local time, even when the sum stays within the
    // day.
    EXPECT_EQ(add(T::FromDate(date::year{2024} / 5 / 1), 3600), "local 2024-05-01 01:00:00");
    EXPECT_EQ(add(T::FromDate(date::year{2024} / 5 / 1), -1), "local 2024-04-30 23:59:59");
    // Times of day neither wrap at 24 hours nor stop at zero.
    EXPECT_EQ(add(T::TimeOfDay_Type{23h}, 7200), "time 25:00:00");
    EXPECT_EQ(add(T::TimeOfDay_Type{30s}, -90), "time -00:01:00");
    EXPECT_EQ(Describe(T::OpToTime_Type(std::minus<>{}, Utc("2024-07-01 00:00:00"), 1)), "utc 2024-06-30 23:59:59");
}

} // namespace
