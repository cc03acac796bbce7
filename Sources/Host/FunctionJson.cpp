#include "FunctionJson.h"

#include "AmoCondition.h"
#include "AmoModel.h"
#include "AmoSequences.h"
#include "AmoTimer.h"

#include <string_view>

namespace Host {

namespace {

using namespace Lurn::ApiConfiguration::Sequences::Configuration;

// The texts of the project files for time and recurrence types.
std::string_view TimeTypeName(std::uint8_t type)
{
    static constexpr std::string_view names[] = {"none",         "pointInTime",  "timeRange", "allDay",
                                                 "dawnTillDusk", "duskTillDawn", "dawn",      "dusk"};
    return type < std::size(names) ? names[type] : "unknown";
}

std::string_view RecurrenceName(std::uint8_t type)
{
    switch (type) {
    case AMO::Timer::Periodic: return "periodic";
    case AMO::Timer::Weekly: return "weekly";
    case AMO::Timer::Monthly: return "monthly";
    case AMO::Timer::Yearly: return "yearly";
    case AMO::Timer::Once: return "once";
    case AMO::Timer::Daily: return "daily";
    default: return "unknown";
    }
}

template <class T>
void PutIf(nlohmann::json& entry, const char* key, const std::optional<T>& value)
{
    if (value)
        entry[key] = *value;
}

void PutTime(nlohmann::json& entry, const char* key, const AMO::Time::Time_Type& value)
{
    if (AMO::Time::HasValue(value))
        entry[key] = AMO::Time::ToString(value, "");
}

nlohmann::json Timer(const AMO::Timer::TimerSettingsEntry& timer)
{
    const auto& s = timer.settings;
    nlohmann::json entry = {
        {"number", timer.index + 1}, // 1-based, as in the project files
        {"name", s.name},
        {"enabled", s.enabled},
        {"triggerValue", s.triggerValue},
        {"timeType", TimeTypeName(s.timeType)},
        {"recurrence", RecurrenceName(s.recurrenceType)},
    };
    PutTime(entry, "time", s.time);
    if (s.timeType == AMO::Timer::TimeRange)
        entry["rangeDuration"] = s.rangeDuration;
    PutIf(entry, "offset", s.offset);
    PutIf(entry, "endOffset", s.endOffset);
    if (s.atEarliest)
        entry["atEarliest"] = AMO::Time::TimeOfDayToString(*s.atEarliest);
    if (s.atLatest)
        entry["atLatest"] = AMO::Time::TimeOfDayToString(*s.atLatest);
    PutTime(entry, "date", s.date);
    if (s.weekDays.Any())
        entry["weekDays"] = s.weekDays.ToString();
    if (s.dayOrTimePeriod)
        entry["dayOrTimePeriod"] = s.dayOrTimePeriod;
    if (s.periodOrMonth)
        entry["periodOrMonth"] = s.periodOrMonth;
    PutIf(entry, "randomDeviation", s.randomDeviation);
    PutTime(entry, "beginDate", s.beginDate);
    PutTime(entry, "endDate", s.endDate);
    if (s.occurrences)
        entry["occurrences"] = s.occurrences;
    return entry;
}

nlohmann::json Conditions(const AmoCondition& group)
{
    nlohmann::json conditions = nlohmann::json::array();
    for (std::size_t i = 0; i < group.GetSingleConditionCount(); ++i) {
        const AmoSingleCondition& c = *group.GetSingleCondition(i);
        nlohmann::json entry = {
            {"operator", AmoSingleCondition::OperatorTypeToString(AmoSingleCondition::OPERATOR(c.op)).value_or("?")},
            {"watched", c.watched.ToString()},
            {"type", AmoSingleCondition::ConditionTypeToString(AmoSingleCondition::CONDITION(c.GetConditionType()))
                         .value_or(std::to_string(c.GetConditionType()))},
        };
        if (c.firstSet)
            entry["value"] = c.first.ToString();
        if (c.secondSet)
            entry["value2"] = c.second.ToString();
        conditions.push_back(std::move(entry));
    }
    return {{"operator", AmoSingleCondition::OperatorTypeToString(AmoSingleCondition::OPERATOR(group.GetOperator()))
                             .value_or("?")},
            {"conditions", conditions}};
}

nlohmann::json Map(AmoMapDP& map)
{
    nlohmann::json destinations = nlohmann::json::array();
    for (const std::uint32_t id : map.destinations.Ids()) {
        nlohmann::json entry = {{"id", id}};
        if (const AmoMapDestination* d = map.FindDestination(id)) {
            entry["value"] = d->value.ToString();
            entry["enabled"] = d->enabled;
            entry["delay"] = d->delay;
        }
        if (const AmoMapOpposite* exit = map.FindOpposite(id); exit && exit->enabled) {
            entry["exitValue"] = exit->value.ToString();
            entry["exitDelay"] = exit->delay;
        }
        destinations.push_back(std::move(entry));
    }
    nlohmann::json result = {{"mapType", map.mapType}, {"sources", map.sources.Ids()}, {"destinations", destinations}};
    if (map.number != 0)
        result["scene"] = map.number;
    if (const AmoCondition* group = map.GetCondition())
        result["conditions"] = Conditions(*group);
    return result;
}

std::uint32_t IdOf(const std::shared_ptr<AmoObject>& object)
{
    return object ? object->GetObjectID() : AMO_INVALID_ID;
}

nlohmann::json Actions(const std::vector<Action>& actions)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& action : actions) {
        nlohmann::json entry = {{"target", IdOf(action.target)}};
        PutIf(entry, "value", action.value);
        PutIf(entry, "delay", action.delay);
        list.push_back(std::move(entry));
    }
    return list;
}

nlohmann::json Program(const AmoDOMPrg& program)
{
    nlohmann::json result = {{"restart", program.restart}};
    if (!program.sequence || !program.sequence->ifStatement)
        return result;
    const IfStatement& rule = *program.sequence->ifStatement;
    nlohmann::json expressions = nlohmann::json::array();
    for (const auto& expression : rule.expressions) {
        nlohmann::json relations = nlohmann::json::array();
        for (const auto& r : expression.relations) {
            nlohmann::json entry = {
                {"object", IdOf(r.object)},
                {"trigger", AmoSingleCondition::TriggerTypeToString(r.triggerType).value_or("?")},
                {"condition", AmoSingleCondition::ConditionTypeToString(r.conditionType).value_or("?")},
                {"value", r.value},
            };
            PutIf(entry, "value2", r.value2);
            relations.push_back(std::move(entry));
        }
        expressions.push_back(
            {{"operator", AmoSingleCondition::OperatorTypeToString(expression.op).value_or("?")},
             {"relations", relations}});
    }
    result["rule"] = {{"operator", AmoSingleCondition::OperatorTypeToString(rule.op).value_or("?")},
                      {"expressions", expressions},
                      {"actions", Actions(rule.actions)}};
    if (!program.sequence->elseActions.empty())
        result["elseActions"] = Actions(program.sequence->elseActions);
    return result;
}

} // namespace

nlohmann::json FunctionConfigurationToJson(AmoObject& object)
{
    if (auto* timer = dynamic_cast<AmoTimerDP*>(&object)) {
        nlohmann::json timers = nlohmann::json::array();
        for (const auto& entry : timer->GetTimerSettings())
            timers.push_back(Timer(entry));
        return {{"timers", timers}};
    }
    if (auto* map = dynamic_cast<AmoMapDP*>(&object))
        return Map(*map);
    if (auto* program = dynamic_cast<AmoDOMPrg*>(&object))
        return Program(*program);
    return nullptr;
}

} // namespace Host
