#pragma once
// Sequence programs: the records of a sequence rule and the program data
// point of a sequence channel that runs it (the interface: Sequences.h).

#include "AmoCondition.h"
#include "AmoModel.h"
#include "Sequences.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lurn::ApiConfiguration::Sequences::Configuration {

struct ObjectRelation {
    std::shared_ptr<AmoObject> object;
    AmoSingleCondition::CONDITION triggerType = AmoSingleCondition::Equal;
    AmoSingleCondition::CONDITION conditionType = AmoSingleCondition::Equal;
    std::string value;
    std::optional<std::string> value2;
};

struct Action {
    std::shared_ptr<AmoObject> target;
    std::optional<std::int32_t> delay;
    std::optional<std::string> value;
};

struct LogicExpression {
    AmoSingleCondition::OPERATOR op = AmoSingleCondition::AND;
    std::vector<ObjectRelation> relations;
    std::vector<ObjectRelation> other;
};

struct IfStatement {
    AmoSingleCondition::OPERATOR op = AmoSingleCondition::AND;
    std::vector<LogicExpression> expressions;
    std::vector<Action> actions;
};

struct Statement {
    std::optional<IfStatement> ifStatement;
    std::vector<Action> elseActions;
};

} // namespace Lurn::ApiConfiguration::Sequences::Configuration

// The program data point of a sequence channel.
class AmoDOMPrg : public AmoDP {
public:
    static constexpr std::uint32_t Type = 0x60041;
    AmoDOMPrg(std::uint32_t id, std::string name) : AmoDP(Type, id, std::move(name)) {}
    bool IsTypeOf(std::uint32_t typeId) const override { return typeId == Type || AmoDP::IsTypeOf(typeId); }

    // The sequence the platform runs, as handed over, and its restart flag.
    std::optional<Lurn::ApiConfiguration::Sequences::Configuration::Statement> sequence;
    bool restart = false;
    bool acceptSequence = true; // stand-in control
};
