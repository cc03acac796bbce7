/*
 * Translates condition types and operators to and from their texts, and manages a condition as a
 * limited list of single conditions. Condition and trigger types share one table, which both
 * directions search, so a text and its type cannot drift apart. An unknown text or value gives an
 * empty optional instead of a default, and the caller has to handle it.
 */
#include "AmoCondition.h"

#include "Journal.h"

#include <utility>

namespace {

struct ConditionName {
    AmoSingleCondition::CONDITION type;
    const char* text;
};

// The rows are found by comparison, so their order does not matter. A condition type without a row
// here converts in neither direction.
constexpr ConditionName CONDITION_NAMES[] = {
    {AmoSingleCondition::Equal, "equal"},     {AmoSingleCondition::NotEqual, "notEqual"},
    {AmoSingleCondition::Between, "between"}, {AmoSingleCondition::Greater, "greater"},
    {AmoSingleCondition::Less, "less"},       {AmoSingleCondition::Inside, "inside"},
    {AmoSingleCondition::Outside, "outside"}, {AmoSingleCondition::Changed, "changed"},
    {AmoSingleCondition::ChangedTo, "changedTo"}, {AmoSingleCondition::Update, "update"},
};

} // namespace

// The match is exact, including case: "changedTo" gives ChangedTo, but "ChangedTo" gives nothing.
std::optional<AmoSingleCondition::CONDITION> AmoSingleCondition::ConditionTypeFromString(std::string_view text)
{
    for (const auto& entry : CONDITION_NAMES)
        if (text == entry.text)
            return entry.type;
    return std::nullopt;
}

std::optional<AmoSingleCondition::CONDITION> AmoSingleCondition::TriggerTypeFromString(std::string_view text)
{
    return ConditionTypeFromString(text);
}

std::optional<AmoSingleCondition::OPERATOR> AmoSingleCondition::OperatorTypeFromString(std::string_view text)
{
    if (text == "and")
        return AND;
    if (text == "or")
        return OR;
    return std::nullopt;
}

std::optional<std::string> AmoSingleCondition::ConditionTypeToString(CONDITION type)
{
    for (const auto& entry : CONDITION_NAMES)
        if (type == entry.type)
            return std::string(entry.text);
    return std::nullopt;
}

std::optional<std::string> AmoSingleCondition::TriggerTypeToString(CONDITION type)
{
    return ConditionTypeToString(type);
}

std::optional<std::string> AmoSingleCondition::OperatorTypeToString(OPERATOR op)
{
    if (op == AND)
        return std::string("and");
    if (op == OR)
        return std::string("or");
    return std::nullopt;
}

// Only sets the flag; the watched values stay as they are.
void AmoSingleCondition::ClearDependecyTypes()
{
    StandIn::Record("AmoSingleCondition::ClearDependecyTypes");
    dependenciesCleared = true;
}

void AmoSingleCondition::SetDependecyTypes()
{
    StandIn::Record("AmoSingleCondition::SetDependecyTypes", watched.ToString());
    dependenciesCleared = false;
}

// A null container is accepted and gives the object the id 0. The condition remembers its
// container but is not inserted into it here. The unnamed last parameter is ignored.
AmoCondition::AmoCondition(std::shared_ptr<AmoDomContainer> container, std::string name, unsigned)
    : AmoObject(Type, container ? container->NewId() : 0, std::move(name))
{
    this->container = container;
}

// The condition owns the new entry. The returned pointer stays valid when more are added, because
// the vector moves the unique_ptrs and not the objects. Null means that the limit is reached.
AmoSingleCondition* AmoCondition::AddSingleCondition()
{
    if (conditions.size() >= maxSingleConditions)
        return nullptr;
    conditions.push_back(std::make_unique<AmoSingleCondition>());
    return conditions.back().get();
}

AmoSingleCondition* AmoCondition::GetSingleCondition(std::size_t index) const
{
    return index < conditions.size() ? conditions[index].get() : nullptr;
}
