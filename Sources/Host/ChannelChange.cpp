/*
 * Checks a timer, scene, condition or sequence change of a function channel and returns a function
 * that applies it later. CheckChannelChange picks the method for the field; that method reads and
 * checks the JSON, raising Failure through Refuse, and leaves the model's settings to the returned
 * function. These functions hold the checked values by copy and the model objects by shared
 * pointer, so they do not need the JSON any more. As steps of earlier entries may run between a
 * check and its function, the functions read the current state of the model again instead of using
 * what the check saw.
 */
#include "ChannelChange.h"
#include "ChangeFields.h"

#include "AmoCondition.h"
#include "AmoModel.h"
#include "AmoSequences.h"
#include "AmoTimer.h"
#include "BasePlatform.h"
#include "Sequences.h"
#include "Time.h"
#include "WeekdayMask.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace Host {

namespace {

using nlohmann::json;
using AMO::Timer::Settings;
namespace Seq = Lurn::ApiConfiguration::Sequences::Configuration;

// The bounds are 64 bits wide so that a number can be compared with them before it is cast to 32
// bits; cast unchecked, 4294967296 would turn into 0.
constexpr std::int64_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t uint32Max = std::numeric_limits<std::uint32_t>::max();

// With noreturn the code after a check may use its pointer or optional directly, as OperatorOf
// does with *op.
[[noreturn]] void Refuse(const std::string& text)
{
    throw Failure(text);
}

// An object of the model by its URN; refused when the model has none.
std::shared_ptr<AmoObject> ObjectOfUrn(Lurn::BasePlatform& platform, const std::string& urn)
{
    // Takes a URN only, while the entry's own "object" may also be given by GUID.
    auto object = ModelObject(platform, urn);
    if (!object)
        Refuse("no object with URN " + Quoted(urn));
    return object;
}

// The first map data point of the channel with map type 4.
std::shared_ptr<AmoMapDP> SceneControllerOf(const AmoChannel& channel)
{
    for (std::size_t i = 0; i < channel.DataPoints().GetCount(); ++i)
        if (auto map = channel.DataPoints().GetObjectAt_ptr<AmoMapDP>(i); map && map->mapType == 4)
            return map;
    return nullptr;
}

// The scene controller of a switch-time set; none for any other channel.
std::shared_ptr<AmoMapDP> SwitchTimeSetController(const AmoChannel& channel)
{
    // A null result has two causes, another type of channel or a switch-time set without a scene
    // controller; callers treat them alike.
    if (channel.channelTypeUrn != "de.lurn.schema.channels.SwitchTimeSet")
        return nullptr;
    return SceneControllerOf(channel);
}

AmoSingleCondition::OPERATOR OperatorOf(const std::string& text)
{
    const auto op = AmoSingleCondition::OperatorTypeFromString(text);
    if (!op)
        Refuse("operator " + Quoted(text) + " is neither \"and\" nor \"or\"");
    return *op;
}

// The entry's optional "operator".
std::optional<AmoSingleCondition::OPERATOR> OptionalOperator(Fields& fields)
{
    // No value means that the field is missing, which callers take as keeping the present
    // operator.
    if (const auto text = fields.Text("operator"))
        return OperatorOf(*text);
    return std::nullopt;
}

AmoSingleCondition::CONDITION ConditionOf(const std::string& text, bool trigger)
{
    // Triggers and conditions share one enumeration but have separate text conversions, so the
    // flag decides which texts are valid.
    const auto type = trigger ? AmoSingleCondition::TriggerTypeFromString(text)
                              : AmoSingleCondition::ConditionTypeFromString(text);
    if (!type)
        Refuse(std::string(trigger ? "trigger" : "condition") + " type " + Quoted(text) + " is unknown");
    return *type;
}

// A calendar date "YYYY-MM-DD" that exists.
AMO::Time::Time_Type DateOf(const std::string& text)
{
    const auto value = AMO::Time::ParseDate(text);
    // Writing the date back and comparing it with the text enforces the exact form: "2024-2-5" is
    // refused because the format writes "2024-02-05". A day that the calendar lacks, such as
    // 2023-02-30, is refused too.
    const auto day = AMO::Time::Date(value);
    if (!day || !day->ok() || AMO::Time::ToString(value, "%Y-%m-%d") != text)
        Refuse("date " + Quoted(text) + " is no date YYYY-MM-DD of the calendar");
    return value;
}

// Seven characters, Monday first: the day's letter of "MTWTFSS" or '-'.
WeekdayMask WeekdaysOf(const std::string& text)
{
    static constexpr std::string_view letters = "MTWTFSS";
    // The position decides the letter: "MT---S-" is Monday, Tuesday and Saturday, while "-M-----"
    // is refused since the second place takes only 'T' or '-'. The length is compared first, which
    // keeps the index within the letters.
    bool fits = text.size() == letters.size();
    for (std::size_t i = 0; fits && i < text.size(); ++i)
        fits = text[i] == '-' || text[i] == letters[i];
    if (!fits)
        Refuse("weekday text " + Quoted(text) + " must be seven characters, Monday first, each the day's letter of "
               "\"MTWTFSS\" or '-'");
    return WeekdayMask::FromString(text);
}

// ---- timers

// A time part as the device sets one; it replaces the timer's whole time
// part. Sun-based offsets default to 00:00:00, which is what a load reads
// back for a sun-based time without offset.
struct TimePart {
    // Decides which of the other fields ApplyTo hands to the calendar; the rest stay at their
    // defaults.
    std::string type;
    std::string time, start, stop;
    std::string offset = "00:00:00", endOffset = "00:00:00";
    bool before = false, endBefore = false;
    // Empty when the entry sets no limit.
    std::string atEarliest, atLatest;
    bool random = false;

    // Returns whether the calendar took the texts. TimerChange evaluates this on scratch settings
    // during the check; the function that it returns ignores the result, so an unchecked part must
    // not get there.
    bool ApplyTo(Settings& s, const AmoCalendarDP& calendar) const
    {
        // Clears all that an earlier time part may have left. Without this, a timer changed from
        // "dusk" with an offset to "pointInTime" would keep the old offset and limits.
        s.time = {};
        s.rangeDuration = 0;
        s.offset.reset();
        s.endOffset.reset();
        s.atEarliest.reset();
        s.atLatest.reset();
        s.randomDeviation.reset();
        bool done = false;
        if (type == "pointInTime")
            done = calendar.ConfigureTimePartPointInTime(s, time);
        else if (type == "allDay")
            done = calendar.ConfigureTimePartAllDay(s, time);
        else if (type == "timeRange")
            done = calendar.ConfigureTimePartRange(s, start, stop);
        else if (type == "dawn")
            done = calendar.ConfigureTimePartPointInTimeDawn(s, offset, before, atEarliest, atLatest);
        else if (type == "dusk")
            done = calendar.ConfigureTimePartPointInTimeDusk(s, offset, before, atEarliest, atLatest);
        else if (type == "dawnTillDusk")
            done = calendar.ConfigureTimePartDawnTillDusk(s, offset, before, endOffset, endBefore, atEarliest, atLatest);
        else if (type == "duskTillDawn")
            done = calendar.ConfigureTimePartDuskTillDawn(s, offset, before, endOffset, endBefore, atEarliest, atLatest);
        // A random time is what the file marks; a load gives it 15.
        if (random)
            s.randomDeviation = 15;
        return done;
    }
};

bool BeforeOf(Fields& fields, const char* key)
{
    const auto direction = fields.Text(key);
    if (direction && *direction != "before" && *direction != "after")
        Refuse("field " + Quoted(key) + " must be \"before\" or \"after\"");
    // A missing direction counts as "after".
    return direction && *direction == "before";
}

// Which fields are required depends on the type, and the clock texts are not checked here: that is
// left to ApplyTo on scratch settings. For example, type "dusk" with offset "00:30:00" and
// direction "before" gives half an hour before dusk.
TimePart ReadTimePart(const json& value)
{
    Fields fields(value, "timePart");
    TimePart part;
    part.type = fields.RequiredText("type");
    const bool sun = part.type == "dawn" || part.type == "dusk";
    // A sun range has a sun event at each end, so it takes a second offset and direction for its
    // end.
    const bool sunRange = part.type == "dawnTillDusk" || part.type == "duskTillDawn";
    if (part.type == "pointInTime") {
        part.time = fields.RequiredText("time");
    } else if (part.type == "allDay") {
        part.time = fields.Text("time").value_or("");
    } else if (part.type == "timeRange") {
        part.start = fields.RequiredText("start");
        part.stop = fields.RequiredText("stop");
    } else if (sun || sunRange) {
        // Falling back to the member itself keeps its default of 00:00:00.
        part.offset = fields.Text("offset").value_or(part.offset);
        part.before = BeforeOf(fields, "direction");
        part.atEarliest = fields.Text("atEarliest").value_or("");
        part.atLatest = fields.Text("atLatest").value_or("");
        if (sunRange) {
            part.endOffset = fields.Text("endOffset").value_or(part.endOffset);
            part.endBefore = BeforeOf(fields, "endDirection");
        }
    } else {
        Refuse("time type " + Quoted(part.type) + " is unknown");
    }
    part.random = fields.Flag("random").value_or(false);
    fields.Done();
    return part;
}

// A recurrence as the device sets one; it replaces the timer's recurrence.
struct Recurrence {
    std::uint8_t type = AMO::Timer::Once;
    AMO::Time::Time_Type date;
    WeekdayMask weekDays;
    // Seconds for a periodic recurrence, the day of the month for a monthly or yearly one,
    // otherwise 0.
    std::uint32_t dayOrTimePeriod = 0;
    // The interval for a daily, weekly or monthly recurrence, with 0 for none given, but the month
    // from 1 to 12 for a yearly one.
    std::uint32_t periodOrMonth = 0;

    // Writes all five values, defaults included, so that no weekday or date of the earlier
    // recurrence remains: going from weekly to once also empties the weekdays.
    void ApplyTo(Settings& s) const
    {
        s.recurrenceType = type;
        s.date = date;
        s.weekDays = weekDays;
        s.dayOrTimePeriod = dayOrTimePeriod;
        s.periodOrMonth = periodOrMonth;
    }
};

Recurrence ReadRecurrence(const json& value)
{
    Fields fields(value, "recurrence");
    const std::string type = fields.RequiredText("type");
    Recurrence r;
    const auto weekDays = [&](bool required) {
        const auto text = required ? std::optional<std::string>(fields.RequiredText("weekDays")) : fields.Text("weekDays");
        if (text)
            r.weekDays = WeekdaysOf(*text);
    };
    // Gives 0 when the field is missing. As the range starts at 1, an entry cannot ask for 0
    // itself, and 0 keeps the single meaning of no period.
    const auto period = [&](const char* key) {
        return static_cast<std::uint32_t>(fields.Integer(key, 1, uint32Max).value_or(0));
    };
    if (type == "once") {
        r.type = AMO::Timer::Once;
        r.date = DateOf(fields.RequiredText("date"));
    } else if (type == "periodic") {
        r.type = AMO::Timer::Periodic;
        const std::string text = fields.RequiredText("timePeriodic");
        // The period is stored in seconds: "1:30:00" becomes 5400. Zero is refused along with
        // texts that do not parse.
        const auto seconds = AMO::Time::ParseDuration(text);
        if (!seconds || *seconds == 0)
            Refuse("period " + Quoted(text) + " is no duration H:MM:SS of at least one second");
        r.dayOrTimePeriod = static_cast<std::uint32_t>(*seconds);
    } else if (type == "daily") {
        // A load reads the weekdays of a daily recurrence only without a day period.
        if (fields.Has("dayPeriodic") && fields.Has("weekDays"))
            Refuse("a daily recurrence takes \"dayPeriodic\" or \"weekDays\", not both");
        r.type = AMO::Timer::Daily;
        r.periodOrMonth = period("dayPeriodic");
        weekDays(false);
    } else if (type == "weekly") {
        r.type = AMO::Timer::Weekly;
        weekDays(true);
        r.periodOrMonth = period("weekPeriodic");
    } else if (type == "monthly") {
        r.type = AMO::Timer::Monthly;
        // Checked against 31 only, as a monthly recurrence names no month to compare with.
        r.dayOrTimePeriod = static_cast<std::uint32_t>(fields.RequiredInteger("day", 1, 31));
        r.periodOrMonth = period("monthPeriodic");
        weekDays(false);
    } else if (type == "yearly") {
        r.type = AMO::Timer::Yearly;
        r.dayOrTimePeriod = static_cast<std::uint32_t>(fields.RequiredInteger("day", 1, 31));
        r.periodOrMonth = static_cast<std::uint32_t>(fields.RequiredInteger("month", 1, 12));
        // The year 2000 is a leap year, so February allows day 29 and refuses 30; April refuses
        // 31. The range check on the month just above makes the lookup of its last day valid.
        const auto last = date::year_month_day_last(date::year(2000), date::month_day_last(date::month(r.periodOrMonth)));
        if (r.dayOrTimePeriod > static_cast<unsigned>(last.day()))
            Refuse("month " + std::to_string(r.periodOrMonth) + " has no day " + std::to_string(r.dayOrTimePeriod));
        weekDays(false);
    } else {
        Refuse("recurrence type " + Quoted(type) + " is unknown");
    }
    fields.Done();
    return r;
}

// A validity as the device sets one: from a begin date, to an end date or
// for a number of occurrences. A limited validity without a begin date
// begins today, as a load reads one; an empty object removes the validity.
struct Validity {
    AMO::Time::Time_Type beginDate, endDate;
    std::uint32_t occurrences = 0;

    // Writes all three values, so a new end date also clears an earlier number of occurrences, and
    // a validity read from an empty object clears everything.
    void ApplyTo(Settings& s) const
    {
        s.beginDate = beginDate;
        s.endDate = endDate;
        s.occurrences = occurrences;
    }
};

Validity ReadValidity(const json& value)
{
    Fields fields(value, "validity");
    const auto begin = fields.Text("beginDate");
    const auto end = fields.Text("endDate");
    const auto occurrences = fields.Integer("occurrences", 1, uint32Max);
    fields.Done();
    if (end && occurrences)
        Refuse("a validity ends on a date or after a number of occurrences, not both");
    Validity v;
    // Without a begin date, today in the current time zone is filled in only when an end or a
    // number of occurrences limits the validity.
    if (begin)
        v.beginDate = DateOf(*begin);
    else if (end || occurrences)
        if (const auto today = AMO::Time::Date(AMO::Time::Now(AMO::Time::CurrentZone())))
            v.beginDate = AMO::Time::FromDate(*today);
    if (end) {
        v.endDate = DateOf(*end);
        // An end on the begin date itself is accepted. With the begin date left out, the
        // comparison is with today, so an end date in the past is refused.
        if (AMO::Time::HasValue(v.beginDate) && *AMO::Time::Date(v.endDate) < *AMO::Time::Date(v.beginDate))
            Refuse("the validity ends on " + *end + ", before it begins");
    }
    v.occurrences = static_cast<std::uint32_t>(occurrences.value_or(0));
    return v;
}

std::function<void()> TimerChange(const json& change, AmoChannel& channel, const std::string& name)
{
    // The timers are taken from the calendar at the first place of the channel's data points;
    // without a calendar there, the change is refused.
    auto calendar = channel.DataPoints().GetObjectAt_ptr<AmoCalendarDP>(0);
    if (!calendar)
        Refuse("channel " + Quoted(name) + " has no timers");
    Fields fields(change, "timer");
    const auto number = fields.RequiredInteger("number", 1, AmoTimerDP::MaxTimers);
    // Entries and messages count timers from 1, the calendar from 0: timer 1 has index 0.
    const auto index = static_cast<std::uint32_t>(number - 1);
    const auto timers = calendar->GetTimerSettings();
    // The index is compared with the one stored in each entry and not used as a position in the
    // list, so it does not matter where in the list a timer stands.
    if (std::none_of(timers.begin(), timers.end(), [&](const auto& entry) { return entry.index == index; }))
        Refuse("channel " + Quoted(name) + " has no timer " + std::to_string(number));
    // For the time part, the recurrence and the validity alike, no value means not given and
    // leaves that part of the timer alone, while a given one replaces the part whole.
    std::optional<TimePart> timePart;
    if (const json* part = fields.Get("timePart"))
        timePart = ReadTimePart(*part);
    std::optional<Recurrence> recurrence;
    if (const json* part = fields.Get("recurrence"))
        recurrence = ReadRecurrence(*part);
    std::optional<Validity> validity;
    if (const json* part = fields.Get("validity"))
        validity = ReadValidity(*part);
    const auto enabled = fields.Flag("enabled");
    const auto trigger = fields.Integer("triggerValue", int32Min, int32Max);
    fields.Done();
    // The trial run on scratch settings lets the calendar judge the texts while the real timer
    // stays untouched.
    if (Settings scratch; timePart && !timePart->ApplyTo(scratch, *calendar))
        Refuse("the time part of timer " + std::to_string(number) + " holds an impossible time or offset");
    // A switch-time set's timer calls the scene of its trigger value; a load
    // would make a scene for a number that has none.
    if (const auto controller = SwitchTimeSetController(channel);
        trigger && controller &&
        (*trigger < 1 || !controller->GetSceneByNumber_ptr(static_cast<std::uint32_t>(*trigger))))
        Refuse("channel " + Quoted(name) + " has no scene " + std::to_string(*trigger) + " for timer " +
               std::to_string(number) + " to call");
    return [calendar, index, timePart, recurrence, validity, enabled, trigger] {
        // Reads the settings again, so that two entries for one timer add up: when the first sets
        // "enabled" and the second "triggerValue", the second must not bring back the old flag.
        for (auto& entry : calendar->GetTimerSettings()) {
            if (entry.index != index)
                continue;
            Settings& s = entry.settings;
            if (timePart)
                timePart->ApplyTo(s, *calendar);
            if (recurrence)
                recurrence->ApplyTo(s);
            if (validity)
                validity->ApplyTo(s);
            if (enabled)
                s.enabled = *enabled;
            if (trigger)
                s.triggerValue = static_cast<std::int32_t>(*trigger);
            // Called once, after all given parts are in place, so the calendar receives the
            // finished settings.
            calendar->SetTimerSettings(index, s);
        }
    };
}

// ---- scenes

// A value text in the type of the data point that the scene sends it to;
// an empty text is the empty value except for texts, as a load reads it.
AMOVALUE SceneValueOf(const std::string& text, const AmoObject& target, const AMOVALUE& current, const std::string& urn)
{
    // The type of the present value counts only for a target that is neither an object reference,
    // which takes texts, nor a data point, which has its own value type.
    AmoValueType type = current.GetValueType();
    if (target.IsTypeOf(AmoType::ObjectRef))
        type = AmoValueType_String;
    else if (const auto* dataPoint = dynamic_cast<const AmoDP*>(&target))
        type = dataPoint->GetValueType();
    if (text.empty() && type != AmoValueType_String)
        return AMOVALUE(AmoValueType_Empty);
    AMOVALUE value(type);
    if (!value.FromString(text))
        Refuse("value " + Quoted(text) + " does not convert to the type " + AMOVALUE::GetNameFromValueType(type) +
               " of " + Quoted(urn));
    return value;
}

std::function<void()> SceneValueChange(const json& change, const std::shared_ptr<AmoMapDP>& scene,
                                       const std::string& sceneName, Lurn::BasePlatform& platform)
{
    Fields fields(change, "values");
    const std::string urn = fields.RequiredText("dataPoint");
    const auto target = ObjectOfUrn(platform, urn);
    const std::uint32_t id = target->GetObjectID();
    const AmoMapDestination* destination = scene->FindDestination(id);
    // A change can only alter what the scene sends already; it adds no new target.
    if (!destination)
        Refuse(sceneName + " sends nothing to " + Quoted(urn));
    std::optional<AMOVALUE> value;
    if (const auto text = fields.Text("value"))
        value = SceneValueOf(*text, *target, destination->value, urn);
    const auto delay = fields.Integer("delay", int32Min, int32Max);
    const auto enabled = fields.Flag("enabled");
    // The exit value: a text sets it, null removes it. The file holds no
    // empty exit value (its attributes go), so an empty text is refused.
    std::optional<std::optional<AMOVALUE>> exit;
    // The outer optional tells whether the field is given, the inner one whether there is a value.
    // A missing field leaves the exit value alone, while null gives an empty inner optional, which
    // removes it.
    if (const json* field = fields.Get("exitValue")) {
        if (field->is_null())
            exit.emplace();
        else if (!field->is_string() || field->get<std::string>().empty())
            Refuse("field \"exitValue\" must be a text that is not empty, or null to remove the exit value");
        else
            exit.emplace(SceneValueOf(field->get<std::string>(), *target, destination->value, urn));
    }
    const auto exitDelay = fields.Integer("exitDelay", int32Min, int32Max);
    fields.Done();
    const AmoMapOpposite* opposite = scene->FindOpposite(id);
    // Judged by the state after this entry: a given "exitValue" decides, otherwise the scene must
    // have an enabled one already. So "exitValue" null together with "exitDelay" 5 is refused,
    // even if the scene has an exit value now.
    if (exitDelay && !(exit ? exit->has_value() : opposite && opposite->enabled))
        Refuse(sceneName + " has no exit value for " + Quoted(urn) + " to delay");
    // Holds the ID and looks the destination up when it runs; the pointers found during the check
    // are not kept.
    return [scene, id, value, delay, enabled, exit, exitDelay] {
        if (value)
            scene->SetDestinationValue(id, *value);
        if (AmoMapDestination* d = scene->FindDestination(id)) {
            if (delay)
                d->delay = static_cast<std::int32_t>(*delay);
            if (enabled)
                d->enabled = *enabled;
        }
        if (exit) {
            // A removed exit value is what a load reads without one: empty, off, no delay.
            scene->SetDestinationOppositeValue(id, exit->value_or(AMOVALUE(AmoValueType_Empty)));
            // Looked up after the value is set, so that the flag goes to the entry as it stands
            // then.
            if (AmoMapOpposite* o = scene->FindOpposite(id)) {
                o->enabled = exit->has_value();
                if (!o->enabled)
                    o->delay = 0;
            }
        }
        // Searched for once more because "exitDelay" may come without "exitValue", in which case
        // the block above did not run.
        if (AmoMapOpposite* o = scene->FindOpposite(id); o && exitDelay)
            o->delay = static_cast<std::int32_t>(*exitDelay);
    };
}

std::function<void()> SceneChange(const json& change, AmoChannel& channel, const std::string& name,
                                  Lurn::BasePlatform& platform)
{
    // Any channel with such a controller will do here, unlike in ConditionChange, which insists on
    // a switch-time set.
    const auto controller = SceneControllerOf(channel);
    if (!controller)
        Refuse("channel " + Quoted(name) + " has no scenes");
    Fields fields(change, "scene");
    const auto number = fields.RequiredInteger("number", 1, AmoMapDP::MaxSceneNumber);
    auto scene = controller->GetSceneByNumber_ptr(static_cast<std::uint32_t>(number));
    const std::string sceneName = "scene " + std::to_string(number) + " of channel " + Quoted(name);
    if (!scene)
        Refuse("channel " + Quoted(name) + " has no scene " + std::to_string(number));
    const auto enabled = fields.Flag("enabled");
    // Each element of "values" is checked at once and becomes a function of its own, so a bad last
    // element is refused before the first has changed anything.
    const auto read = [&](const json& entry) { return SceneValueChange(entry, scene, sceneName, platform); };
    // A missing list counts as an empty one, so an entry may change just "enabled".
    const auto values = fields.ListOf("values", read).value_or(std::vector<std::function<void()>>{});
    fields.Done();
    return [scene, enabled, values] {
        if (enabled)
            scene->SetEnabled(*enabled);
        for (const auto& value : values)
            value();
    };
}

// ---- condition groups

struct Condition {
    // The object ID, resolved from the URN during the check, so that an unknown URN is refused
    // before any step runs.
    std::uint32_t watched;
    AmoSingleCondition::CONDITION type;
    std::string value;
    std::optional<std::string> value2;
};

Condition ReadCondition(const json& value, Lurn::BasePlatform& platform)
{
    Fields fields(value, "conditions");
    Condition c;
    c.watched = ObjectOfUrn(platform, fields.RequiredText("watched"))->GetObjectID();
    const std::string type = fields.RequiredText("type");
    c.type = ConditionOf(type, false);
    c.value = fields.RequiredText("value");
    c.value2 = fields.Text("value2");
    fields.Done();
    // The file keeps a condition only with a left value, and a right value
    // only for the types that compare with two.
    if (c.value.empty())
        Refuse("a condition needs a value that is not empty");
    // For example, Between needs both "value" and "value2", while a type outside these three is
    // refused as soon as "value2" is present, even when it is empty.
    const bool two = c.type == AmoSingleCondition::Between || c.type == AmoSingleCondition::Inside ||
                     c.type == AmoSingleCondition::Outside;
    if (two && (!c.value2 || c.value2->empty()))
        Refuse("condition type " + Quoted(type) + " needs \"value2\"");
    if (!two && c.value2)
        Refuse("condition type " + Quoted(type) + " compares with one value; \"value2\" is not kept");
    return c;
}

void FillCondition(AmoSingleCondition& single, const Condition& c)
{
    // The assignment of watched stays between the clear and the set call, so that the dependency
    // types are set with the new object in place.
    single.ClearDependecyTypes();
    AMOVALUE watched(AmoValueType_ObjectId);
    watched.FromString(std::to_string(c.watched));
    single.watched = watched;
    single.SetDependecyTypes();
    single.first = AMOVALUE(c.value);
    single.firstSet = true;
    // secondSet follows the presence of value2: Between with 10 and 20 fills both sides, while a
    // type with one value leaves the second side empty and marked as not set.
    single.secondSet = c.value2.has_value();
    single.second = c.value2 ? AMOVALUE(*c.value2) : AMOVALUE();
    single.SetConditionType(c.type);
    single.SetConditionType2(AmoSingleCondition::Equal);
}

std::function<void()> ConditionChange(const json& change, AmoChannel& channel, const std::string& name,
                                      Lurn::BasePlatform& platform)
{
    // A load reads condition groups of switch-time sets only.
    const auto controller = SwitchTimeSetController(channel);
    if (!controller)
        Refuse("channel " + Quoted(name) + " keeps no condition group");
    Fields fields(change, "conditions");
    const auto op = OptionalOperator(fields);
    // A missing list keeps the conditions and changes at most the operator; an empty list removes
    // the group. The optional keeps these two cases apart.
    std::optional<std::vector<Condition>> conditions;
    if (const json* list = fields.List("conditions")) {
        if (list->size() > AmoCondition::maxSingleConditions)
            Refuse("a condition group holds at most " + std::to_string(AmoCondition::maxSingleConditions) +
                   " conditions");
        conditions.emplace();
        for (const json& entry : *list)
            conditions->push_back(ReadCondition(entry, platform));
    }
    fields.Done();
    // An entry without a list can only alter a group that exists, as an operator alone makes none.
    if (!conditions && !controller->GetCondition())
        Refuse("channel " + Quoted(name) + " has no condition group; give its conditions");
    return [controller, op, conditions] {
        // Read when the step runs, as an earlier entry may have replaced or removed the group seen
        // during the check.
        AmoCondition* current = controller->GetCondition();
        // The entry's operator wins, then that of the present group, then AND. A group joined by
        // OR whose entry gives only new conditions therefore stays with OR.
        const std::uint8_t groupOp =
            op ? static_cast<std::uint8_t>(*op) : current ? current->GetOperator() : std::uint8_t{AmoSingleCondition::AND};
        if (!conditions) {
            // An earlier entry of the same list removed the group: there
            // is nothing left to take the operator.
            if (!current)
                return;
            // The operator is held by the group and by each of its conditions, so both are
            // written, as for a new group below.
            current->SetOperator(groupOp);
            for (std::size_t i = 0; i < current->GetSingleConditionCount(); ++i)
                current->GetSingleCondition(i)->op = groupOp;
            return;
        }
        // A group without conditions is not kept in the file: none is left.
        if (conditions->empty()) {
            controller->SetCondition(nullptr);
            return;
        }
        // The new group is filled completely before SetCondition takes ownership of it, so the
        // controller keeps its old conditions until the new ones are ready. Conditions are
        // replaced as a whole, not merged.
        auto group = std::make_unique<AmoCondition>(controller->container.lock(), "Condition", 0);
        group->SetOperator(groupOp);
        for (const Condition& c : *conditions)
            if (AmoSingleCondition* single = group->AddSingleCondition()) {
                single->op = groupOp;
                FillCondition(*single, c);
            }
        controller->SetCondition(std::move(group));
    };
}

// ---- sequences

Seq::ObjectRelation ReadRelation(const json& value, Lurn::BasePlatform& platform)
{
    Fields fields(value, "relations");
    Seq::ObjectRelation relation;
    relation.object = ObjectOfUrn(platform, fields.RequiredText("object"));
    // The flag selects the trigger texts here and the condition texts on the next line; swapping
    // the two would check each field against the wrong names.
    relation.triggerType = ConditionOf(fields.RequiredText("trigger"), true);
    relation.conditionType = ConditionOf(fields.RequiredText("condition"), false);
    relation.value = fields.RequiredText("value");
    relation.value2 = fields.Text("value2");
    fields.Done();
    return relation;
}

Seq::LogicExpression ReadExpression(const json& value, Lurn::BasePlatform& platform)
{
    Fields fields(value, "expressions");
    Seq::LogicExpression expression;
    expression.op = OperatorOf(fields.RequiredText("operator"));
    // Without "relations" the expression keeps its empty list.
    if (auto relations = fields.ListOf("relations", [&](const json& entry) { return ReadRelation(entry, platform); }))
        expression.relations = std::move(*relations);
    fields.Done();
    return expression;
}

// An action needs its value: the file keeps one for every action.
Seq::Action ReadAction(const json& value, Lurn::BasePlatform& platform)
{
    Fields fields(value, "actions");
    Seq::Action action;
    action.target = ObjectOfUrn(platform, fields.RequiredText("target"));
    action.value = fields.RequiredText("value");
    // Without "delay" the action keeps the default of its type.
    if (const auto delay = fields.Integer("delay", int32Min, int32Max))
        action.delay = static_cast<std::int32_t>(*delay);
    fields.Done();
    return action;
}

std::function<void()> SequenceChange(const json& change, AmoChannel& channel, const std::string& name,
                                     Lurn::BasePlatform& platform)
{
    // As with the calendar of a timer change, the program is expected at the first place of the
    // data points.
    auto program = channel.DataPoints().GetObjectAt_ptr<AmoDOMPrg>(0);
    if (!program)
        Refuse("channel " + Quoted(name) + " has no sequence");
    Fields fields(change, "sequence");
    const auto restart = fields.Flag("restart");
    const auto op = OptionalOperator(fields);
    // Here and for the actions, a missing list keeps what the sequence has, while a given one
    // replaces it whole, so an empty list removes every item.
    const auto expressions =
        fields.ListOf("expressions", [&](const json& entry) { return ReadExpression(entry, platform); });
    const auto actions = fields.ListOf("actions", [&](const json& entry) { return ReadAction(entry, platform); });
    fields.Done();
    // The platform is captured by reference and has to outlive the step; the program is kept alive
    // by its shared pointer.
    return [program, &platform, restart, op, expressions, actions] {
        const auto dom = platform.GetDom();
        Seq::Statement statement;
        bool restartNow = false;
        // Reads the whole sequence as it is when the step runs. The given parts are laid over it
        // and SetSequence gets the full statement, so parts that the entry does not name survive,
        // as do changes by earlier entries.
        Lurn::ApiConfiguration::Sequences::Get(platform, *dom).GetSequence(statement, restartNow, *program);
        // A rule changed on the device has its condition part, as a loaded one.
        Seq::IfStatement& rule = statement.ifStatement ? *statement.ifStatement : statement.ifStatement.emplace();
        if (op)
            rule.op = *op;
        if (expressions)
            rule.expressions = *expressions;
        if (actions)
            rule.actions = *actions;
        // Without "restart" in the entry, the flag just read by GetSequence is passed back.
        Lurn::ApiConfiguration::Sequences::Set(platform, *dom)
            .SetSequence(statement, *program, restart.value_or(restartNow));
    };
}

} // namespace

bool IsChannelChange(const std::string& field)
{
    // These names have to match the choice in CheckChannelChange; a field added in only one of the
    // two places is either not recognised or treated as a sequence.
    return field == "timer" || field == "scene" || field == "conditions" || field == "sequence";
}

std::function<void()> CheckChannelChange(const std::string& field, const json& change, AmoObject& object,
                                         const std::string& name, Lurn::BasePlatform& platform)
{
    // The channel is needed only during the check: the returned functions capture its data points
    // or scenes, not the channel itself.
    auto* channel = dynamic_cast<AmoChannel*>(&object);
    if (!channel)
        Refuse("object " + Quoted(name) + " is no function channel");
    if (field == "timer")
        return TimerChange(change, *channel, name);
    if (field == "scene")
        return SceneChange(change, *channel, name, platform);
    if (field == "conditions")
        return ConditionChange(change, *channel, name, platform);
    // Takes every field not matched above without looking at its name, so callers must pass only
    // fields that IsChannelChange accepts.
    return SequenceChange(change, *channel, name, platform);
}

} // namespace Host
