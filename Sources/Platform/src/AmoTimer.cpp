#include "AmoTimer.h"

#include "Journal.h"

#include <chrono>

namespace {

using AMO::Timer::Settings;

// "HH:MM:SS" or "HH:MM" with hours below the limit (none for a duration).
std::optional<std::int64_t> Seconds(std::string_view text, bool duration)
{
    std::int64_t parts[3] = {0, 0, 0};
    int count = 0;
    std::size_t i = 0;
    while (count < 3) {
        const std::size_t start = i;
        std::int64_t value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 6)
            value = value * 10 + (text[i++] - '0');
        if (i == start)
            return std::nullopt;
        parts[count++] = value;
        if (i == text.size())
            break;
        if (text[i] != ':')
            return std::nullopt;
        ++i;
    }
    if (i != text.size() || count < 2 || parts[1] > 59 || parts[2] > 59 || (!duration && parts[0] > 23))
        return std::nullopt;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

std::optional<AMO::Time::TimeOfDay_Type> TimeOfDay(std::string_view text)
{
    if (auto s = Seconds(text, false))
        return AMO::Time::TimeOfDay_Type{std::chrono::seconds{*s}};
    return std::nullopt;
}

// An optional time of day: empty text leaves it unset, invalid text fails.
bool OptionalTimeOfDay(const std::string& text, std::optional<AMO::Time::TimeOfDay_Type>& field)
{
    field.reset();
    if (text.empty())
        return true;
    field = TimeOfDay(text);
    return field.has_value();
}

bool Offset(const std::string& text, bool before, std::optional<std::int64_t>& field)
{
    field.reset();
    if (text.empty())
        return true;
    auto s = Seconds(text, true);
    if (!s)
        return false;
    field = before ? -*s : *s;
    return true;
}

bool SunBased(Settings& s, std::uint8_t type, const std::string& offset, bool before, const std::string& atEarliest,
              const std::string& atLatest)
{
    if (!Offset(offset, before, s.offset) || !OptionalTimeOfDay(atEarliest, s.atEarliest) ||
        !OptionalTimeOfDay(atLatest, s.atLatest))
        return false;
    s.timeType = type;
    s.time = {};
    return true;
}

bool SunRange(Settings& s, std::uint8_t type, const std::string& offset, bool before, const std::string& endOffset,
              bool endBefore, const std::string& atEarliest, const std::string& atLatest)
{
    if (!SunBased(s, type, offset, before, atEarliest, atLatest) || !Offset(endOffset, endBefore, s.endOffset))
        return false;
    return true;
}

} // namespace

bool AmoTimerDP::SetTimerSettings(std::uint32_t index, AMO::Timer::Settings settings)
{
    StandIn::Record("AmoTimerDP::SetTimerSettings", GetName() + ", " + std::to_string(index));
    if (!setTimerSettingsResult || index >= MaxTimers)
        return false;
    timers[index] = std::move(settings);
    return true;
}

std::vector<AmoTimerDP::TimerSettingsEntry> AmoTimerDP::GetTimerSettings() const
{
    std::vector<TimerSettingsEntry> list;
    for (const auto& [index, settings] : timers)
        list.push_back({index, settings});
    return list;
}

void AmoTimerDP::ClearTimerSettings()
{
    StandIn::Record("AmoTimerDP::ClearTimerSettings", GetName());
    timers.clear();
}

bool AmoCalendarDP::ConfigureTimePartPointInTime(Settings& s, const std::string& time) const
{
    auto t = TimeOfDay(time);
    if (!t)
        return false;
    s.timeType = AMO::Timer::PointInTime;
    s.time = *t;
    return true;
}

bool AmoCalendarDP::ConfigureTimePartPointInTimeDawn(Settings& s, const std::string& offset, bool before,
                                                     const std::string& atEarliest, const std::string& atLatest) const
{
    return SunBased(s, AMO::Timer::Dawn, offset, before, atEarliest, atLatest);
}

bool AmoCalendarDP::ConfigureTimePartPointInTimeDusk(Settings& s, const std::string& offset, bool before,
                                                     const std::string& atEarliest, const std::string& atLatest) const
{
    return SunBased(s, AMO::Timer::Dusk, offset, before, atEarliest, atLatest);
}

bool AmoCalendarDP::ConfigureTimePartRange(Settings& s, const std::string& start, const std::string& stop) const
{
    auto from = Seconds(start, false);
    auto to = Seconds(stop, false);
    if (!from || !to)
        return false;
    s.timeType = AMO::Timer::TimeRange;
    s.time = AMO::Time::TimeOfDay_Type{std::chrono::seconds{*from}};
    // A stop before the start lies on the next day.
    s.rangeDuration = *to >= *from ? *to - *from : *to + 86400 - *from;
    return true;
}

bool AmoCalendarDP::ConfigureTimePartAllDay(Settings& s, const std::string& time) const
{
    s.time = {};
    if (!time.empty()) {
        auto t = TimeOfDay(time);
        if (!t)
            return false;
        s.time = *t;
    }
    s.timeType = AMO::Timer::AllDay;
    return true;
}

bool AmoCalendarDP::ConfigureTimePartDawnTillDusk(Settings& s, const std::string& offset, bool before,
                                                  const std::string& endOffset, bool endBefore,
                                                  const std::string& atEarliest, const std::string& atLatest) const
{
    return SunRange(s, AMO::Timer::DawnTillDusk, offset, before, endOffset, endBefore, atEarliest, atLatest);
}

bool AmoCalendarDP::ConfigureTimePartDuskTillDawn(Settings& s, const std::string& offset, bool before,
                                                  const std::string& endOffset, bool endBefore,
                                                  const std::string& atEarliest, const std::string& atLatest) const
{
    return SunRange(s, AMO::Timer::DuskTillDawn, offset, before, endOffset, endBefore, atEarliest, atLatest);
}
