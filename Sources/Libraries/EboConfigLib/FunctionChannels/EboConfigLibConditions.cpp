// Condition groups of scene controllers.

#include "FunctionChannels/FunctionChannelSupport.h"
#include "Core/Processor.h"

#include "AmoCondition.h"

namespace Lurn {

namespace {
using P = Processor;
}

bool EboConfigLib::ConfigureConditions(AmoMapDP& mapDataPoint, const pugi::xml_node& conditions)
{
    const Reporter report(__func__);
    if (!conditions.first_child())
        return true;
    const std::string op = conditions.attribute("Operator").value();
    if (op != "and" && op != "or") {
        report.Log(LogLevel::Error, std::string("Missing or invalid attribute 'Operator' in ") + P::tagConditions);
        return false;
    }
    auto group = std::make_unique<AmoCondition>(mapDataPoint.container.lock(), "Condition", 0);
    group->SetOperator(op == "and" ? AmoSingleCondition::AND : AmoSingleCondition::OR);
    for (pugi::xml_node element : conditions.children(P::tagCondition)) {
        AmoSingleCondition* single = group->AddSingleCondition();
        if (!single) {
            report.Log(LogLevel::Error, "Failed to create SingleCondition object.");
            return false;
        }
        single->op = group->GetOperator();
        if (!ConfigureCondition(*single, element))
            return false;
    }
    mapDataPoint.SetCondition(std::move(group));
    return true;
}

bool EboConfigLib::ConfigureCondition(AmoSingleCondition& condition, const pugi::xml_node& element)
{
    const Reporter report(__func__);
    // The later of two attributes of one name counts.
    std::string urn, op, left, right;
    for (pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        if (name == "Urn")
            urn = attribute.value();
        else if (name == "Operator")
            op = attribute.value();
        else if (name == "ValueLeft")
            left = attribute.value();
        else if (name == "ValueRight")
            right = attribute.value();
    }
    const auto missing = [&](const char* attribute) {
        report.Log(LogLevel::Error,
                   std::string("Missing or invalid attribute '") + attribute + "' in " + P::tagCondition);
        return false;
    };
    if (urn.empty())
        return missing("Urn");
    if (op.empty())
        return missing("Operator");
    if (left.empty())
        return missing("ValueLeft");
    const std::uint32_t id = platform->GetObjectIdByUrn(urn);
    if (id == AMO_INVALID_ID) {
        report.Log(LogLevel::Error, "Failed to get object from URN: " + urn);
        return false;
    }
    condition.ClearDependecyTypes();
    AMOVALUE watched(AmoValueType_ObjectId);
    watched.FromString(std::to_string(id));
    condition.watched = watched;
    condition.SetDependecyTypes();

    const std::uint8_t type = AmoSingleCondition::ConditionTypeFromString(op).value_or(AmoSingleCondition::Equal);
    // A text value converted into the condition's value.
    const auto textValue = [](const AMOVALUE& current, std::string text) {
        AMOVALUE::EnsureUTF8(text);
        AMOVALUE converted = current;
        converted.Assign(AMOVALUE(std::move(text)));
        return converted;
    };
    if (type == AmoSingleCondition::Between || type == AmoSingleCondition::Inside ||
        type == AmoSingleCondition::Outside) {
        if (right.empty())
            return missing("ValueRight");
        condition.second = textValue(condition.second, right);
        condition.secondSet = true;
    }
    condition.first = textValue(condition.first, left);
    condition.firstSet = true;
    condition.SetConditionType(type);
    condition.SetConditionType2(AmoSingleCondition::Equal);
    return true;
}

} // namespace Lurn
