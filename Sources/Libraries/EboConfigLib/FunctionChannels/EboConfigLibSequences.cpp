// Sequence channels: the rule of the channel file, handed to the platform's
// sequence interface as a statement with its tree of logic expressions.

#include "FunctionChannels/FunctionChannelSupport.h"
#include "Core/Processor.h"

#include "AmoSequences.h"
#include "Sequences.h"

namespace Lurn {

namespace {

using P = Processor;
namespace Seq = ApiConfiguration::Sequences::Configuration;

// What the readers of a rule's parts look objects up with.
struct SequenceContext {
    // Resolves the Urn attributes of actions and object relations to objects. Both members are
    // references, so the context must not outlive the platform and the DOM it was made from.
    IBasePlatform& platform;
    AmoDOM& dom;
};

// The condition of a rule: the operator of its expressions and the expressions.
struct SequenceCondition {
    // Joins the expressions with each other. Each expression has a further operator of its own for
    // the relations inside it.
    AmoSingleCondition::OPERATOR op;
    std::vector<Seq::LogicExpression> expressions;
};

// The readers of a sequence's parts log under the names of their parts
// ("Actionfrom_xml", ...), not under their own.
void Fail(const std::string& text, const Reporter& report)
{
    // Gives back nothing, so that a reader can log and leave in one statement: the comma operator
    // evaluates this call first and then yields the empty optional as the result.
    report.Log(LogLevel::Error, text);
}

// Reads one action: a target object, the value for it and an optional delay. Each defect is logged
// here with its cause, and the empty result tells ProcessSequence to give up the whole rule.
std::optional<Seq::Action> ActionFromXml(const pugi::xml_node& element, const SequenceContext& context)
{
    const Reporter report("Actionfrom_xml");
    const pugi::xml_attribute urn = element.attribute("Urn");
    // An absent attribute and an empty one get different messages. The empty text is caught here,
    // before it can reach the object lookup.
    if (!urn)
        return Fail("Could not find Urn.", report), std::nullopt;
    if (!*urn.value())
        return Fail("Urn is empty.", report), std::nullopt;
    const pugi::xml_attribute value = element.attribute("Value");
    if (!value)
        return Fail("Could not find Value.", report), std::nullopt;
    Seq::Action action;
    // Without the attribute the delay keeps the default of the action type. With it, text that is
    // not a number gives 0.
    if (const pugi::xml_attribute delay = element.attribute("Delay"))
        action.delay = delay.as_int(0);
    action.target = context.platform.GetObjectByUrn_ptr(urn.value());
    if (!action.target)
        return Fail(std::string("Invalid Urn = ") + urn.value(), report), std::nullopt;
    // The value is passed on as text and not checked against the type of the target. An empty text
    // is accepted, since only an absent attribute was refused above.
    action.value = value.value();
    return action;
}

// Reads one comparison of an object with a value. Urn, TriggerType, ConditionType and Value are
// required, and Value2 is optional. The object is looked up last, so a defect in the attributes is
// reported before an unknown Urn.
std::optional<Seq::ObjectRelation> ObjectRelationFromXml(const pugi::xml_node& element,
                                                         const SequenceContext& context)
{
    const Reporter report("ObjectRelationfrom_xml");
    const std::string nodeName = element.name();
    const pugi::xml_attribute urn = element.attribute("Urn");
    if (!urn)
        return Fail("Could not find Urn in node: " + nodeName, report), std::nullopt;
    if (!*urn.value())
        return Fail("Urn is empty in node: " + nodeName, report), std::nullopt;
    Seq::ObjectRelation relation;
    const pugi::xml_attribute trigger = element.attribute("TriggerType");
    if (!trigger)
        return Fail("Could not find TriggerType.", report), std::nullopt;
    // The conversion yields an empty result for an unknown name, which makes the relation fail;
    // there is no default trigger type. The condition type below is handled in the same way.
    const auto triggerType = AmoSingleCondition::TriggerTypeFromString(trigger.value());
    if (!triggerType)
        return Fail(std::string("Cound not convert TriggerType from string \"") + trigger.value() + "\".", report),
               std::nullopt;
    const pugi::xml_attribute condition = element.attribute("ConditionType");
    if (!condition)
        return Fail("Could not find ConditionType", report), std::nullopt;
    const auto conditionType = AmoSingleCondition::ConditionTypeFromString(condition.value());
    if (!conditionType)
        return Fail(std::string("Cound not convert ConditionType from string \"") + condition.value() + "\".", report),
               std::nullopt;
    const pugi::xml_attribute value = element.attribute("Value");
    if (!value)
        return Fail("Could not find Value", report), std::nullopt;
    relation.triggerType = *triggerType;
    relation.conditionType = *conditionType;
    relation.value = value.value();
    // The second value is taken over only if it is present, and its absence is not an error for
    // any condition type.
    if (const pugi::xml_attribute value2 = element.attribute("Value2"))
        relation.value2 = value2.value();
    relation.object = context.platform.GetObjectByUrn_ptr(urn.value());
    if (!relation.object)
        return Fail(std::string("Invalid Urn = ") + urn.value(), report), std::nullopt;
    return relation;
}

// Serves both levels of the tree, the expression list and the single expression. It logs through
// the reporter of its caller, so the message shows at which level the operator was wrong.
std::optional<AmoSingleCondition::OPERATOR> OperatorFromXml(const pugi::xml_node& element, const Reporter& report)
{
    const pugi::xml_attribute op = element.attribute("Operator");
    if (!op)
        return Fail("Operator not found", report), std::nullopt;
    const auto converted = AmoSingleCondition::OperatorTypeFromString(op.value());
    // No return is needed here: after the message the empty conversion result is handed on, and
    // the callers read it as failure.
    if (!converted)
        Fail(std::string("Could not convert operator from string \"") + op.value() + "\".", report);
    return converted;
}

// Reads one expression: its operator and the relations which that operator joins. The conditions
// element must exist, but it may be empty, which gives an expression without relations.
std::optional<Seq::LogicExpression> LogicExpressionFromXml(const pugi::xml_node& element,
                                                           const SequenceContext& context)
{
    const Reporter report("LogicExpressionfrom_xml");
    const auto op = OperatorFromXml(element, report);
    if (!op)
        return std::nullopt;
    const pugi::xml_node conditions = element.child(P::tagObjectConditions);
    if (!conditions)
        return Fail("Could not find ObjectConditions child", report), std::nullopt;
    Seq::LogicExpression expression;
    expression.op = *op;
    for (pugi::xml_node condition : conditions.children(P::tagObjectCondition)) {
        auto relation = ObjectRelationFromXml(condition, context);
        // One bad relation makes the whole expression fail, so that no rule is built from a part
        // of its conditions. The cause is already logged by then, and this message adds the level
        // above it.
        if (!relation)
            return Fail("Could not parse object configuration.", report), std::nullopt;
        expression.relations.push_back(std::move(*relation));
    }
    return expression;
}

// Top of the expression tree: reads the operator between the expressions and then each expression
// in file order. A failure further down passes through here up to ProcessSequence.
std::optional<SequenceCondition> LogicExpressionsFromXml(const pugi::xml_node& expressions,
                                                         const SequenceContext& context)
{
    const Reporter report("LogicExpressionsfrom_xml");
    const auto op = OperatorFromXml(expressions, report);
    if (!op)
        return std::nullopt;
    SequenceCondition condition{*op, {}};
    for (pugi::xml_node element : expressions.children(P::tagExpression)) {
        auto expression = LogicExpressionFromXml(element, context);
        if (!expression)
            return Fail("Could not parse logic expression.", report), std::nullopt;
        condition.expressions.push_back(std::move(*expression));
    }
    return condition;
}

} // namespace

// Collects the complete rule first and hands it to the platform in a single call at the end. If a
// part cannot be read, SetSequence is not reached, and only the flags of the channel and its
// program have changed. Unlike in ProcessSceneSet, an unknown channel is a failure here.
bool EboConfigLib::ProcessSequence(const ChannelInfo& entry)
{
    const Reporter report(__func__, errorContainer);
    pugi::xml_document document;
    const pugi::xml_node channelNode =
        FunctionChannels::LoadChannelElement(*this, entry.path, document, report, ": Channel has no elements!");
    if (!channelNode)
        return false;
    const std::string logicalName = channelNode.child_value(P::tagLogicalName);
    auto channel = GetChannelByLogicalName_ptr(entry.device.get(), logicalName);
    if (!channel) {
        report.Error(logicalName + ": Failed to retrieve Sequence channel!");
        return false;
    }
    channel->SetEnabled(BoolStringToBoolValue(channelNode.child_value(P::tagEnabled)));
    channel->SetVisible(BoolStringToBoolValue(channelNode.child_value(P::tagVisible)));
    if (!channel->IsEnabled()) {
        report.Log(LogLevel::Trace, [&] { return "Channel is disabled: " + logicalName + "."; });
        return true;
    }
    const std::string name = channel->GetName();
    if (channel->DataPoints().GetCount() == 0) {
        report.Error(name + ": Not all datapoints exist in channel");
        return false;
    }
    auto program = channel->DataPoints().GetObjectAt_ptr<AmoDOMPrg>(0);
    if (!program) {
        report.Error(name + ": Failed to get Prog data point from channel");
        return false;
    }
    // The program follows the channel's flags even if no rule is found below.
    program->SetEnabled(channel->IsEnabled());
    program->SetVisible(channel->IsVisible());
    report.Log(LogLevel::Trace, [&] {
        return "Start sequence configuration. Channel ID = " + std::to_string(channel->GetObjectID()) +
               " in file: " + entry.path;
    });
    const pugi::xml_node configuration = channelNode.child(P::tagConfiguration);
    // An absent configuration, rule or actions element each ends with success and without a call
    // to SetSequence, so a channel that was not set up yet is no error.
    if (!configuration) {
        report.Log(LogLevel::Trace, [&] { return name + ": Configuration does not exist or is empty."; });
        return true;
    }
    const pugi::xml_node rule = configuration.child(P::tagRule);
    if (!rule) {
        report.Log(LogLevel::Trace, [&] { return name + ": Rule does not exist or is empty."; });
        return true;
    }
    const bool restart = rule.attribute("RestartEnabled").as_bool(false);
    const pugi::xml_node actions = rule.child(P::tagActions);
    if (!actions) {
        report.Log(LogLevel::Trace, [&] { return name + ": No actions found."; });
        return true;
    }
    // The context below holds references, so both pointers must be checked before it is built. The
    // local dom pointer also has to stay alive until SetSequence has returned.
    auto dom = domAccess ? domAccess->GetDom() : nullptr;
    if (!dom || !platform) {
        report.Error(name + ": Failed to process sequence configuration!");
        return false;
    }
    const SequenceContext context{*platform, *dom};
    Seq::IfStatement ifStatement;
    // Comments and other nodes that are not elements are skipped, while any element is read as an
    // action, whatever its name. An actions element without elements gives an empty list and is
    // not refused here.
    for (pugi::xml_node element : actions.children()) {
        if (element.type() != pugi::node_element)
            continue;
        auto action = ActionFromXml(element, context);
        if (!action) {
            report.Log(LogLevel::Error, "Could not parse actions");
            return false;
        }
        ifStatement.actions.push_back(std::move(*action));
    }
    const pugi::xml_node expressions = rule.child(P::tagExpressions);
    // Once there is an actions element, the expressions are mandatory: their absence is an error,
    // whereas absent actions are a success.
    if (!expressions) {
        report.Log(LogLevel::Error, name + ": No expressions found.");
        return false;
    }
    auto condition = LogicExpressionsFromXml(expressions, context);
    if (!condition) {
        report.Log(LogLevel::Error, name + ": Could not parse expressions.");
        return false;
    }
    ifStatement.op = condition->op;
    ifStatement.expressions = std::move(condition->expressions);
    Seq::Statement statement;
    statement.ifStatement = std::move(ifStatement);
    // Set works on the same platform and DOM that the target objects were looked up with. The
    // restart flag goes in beside the statement and is false unless the rule enables it.
    if (!ApiConfiguration::Sequences::Set(*platform, *dom).SetSequence(statement, *program, restart)) {
        report.Error(name + ": Failed to process sequence configuration!");
        return false;
    }
    return true;
}

} // namespace Lurn
