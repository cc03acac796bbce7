#include "Save/ChannelLogic.h"

#include "Save/ChannelSupport.h"

#include "NumberScan.h"

namespace Lurn::Ebo {

using Tag = XmlWriter::WritableTag;

// Stack: group (1), count (2), next index (3), configuration (4), flag (5), object slot (6).
void ConditionGroup::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const AmoChannel* channel = ChannelAt(stack, 6);
    const AmoMapDP* controller = channel ? SceneControllerOf(*channel) : nullptr;
    const AmoCondition* group = controller ? controller->GetCondition() : nullptr;
    stack.Get<const AmoCondition*>(1) = group;
    if (group) {
        stack.Get<unsigned>(2) = static_cast<unsigned>(group->GetSingleConditionCount());
        const std::uint8_t op = group->GetOperator();
        tag.attrs["Operator"] = op == AmoSingleCondition::AND ? "and" : op == AmoSingleCondition::OR ? "or" : "";
    }
    if (stack.Get<unsigned>(2) == 0)
        tag.Remove();
}

void SingleCondition::Enter(RewriterBase& rewriter, ArgumentStack& stack, Tag& tag)
{
    const AmoCondition* group = stack.Get<const AmoCondition*>(1);
    auto& next = stack.Get<unsigned>(3);
    const AmoSingleCondition* single = group ? group->GetSingleCondition(next) : nullptr;
    ++next;
    if (!single) {
        tag.Remove();
        return;
    }
    const std::uint32_t id = ScanNumber<std::uint32_t>(single->watched.ToString()).value_or(0);
    const auto container = group->container.lock();
    if (container && container->GetObjectFromID_ptr(id))
        if (const std::string urn = rewriter.UrnById(id); !urn.empty())
            tag.attrs["Urn"] = urn;
    const auto type = AmoSingleCondition::ConditionTypeToString(
        static_cast<AmoSingleCondition::CONDITION>(single->GetConditionType()));
    tag.attrs["Operator"] = type.value_or("");
    tag.attrs["ValueLeft"] = single->first.ToString();
    if (single->secondSet)
        tag.attrs["ValueRight"] = single->second.ToString();
    else
        EraseAttribute(tag, "ValueRight");
}

// Stack: program (1), statement (2), restart flag (3), configuration (4), flag (5), object slot (6).
void SequenceRule::Enter(RewriterBase& rewriter, ArgumentStack& stack, Tag& tag)
{
    const AmoChannel* channel = ChannelAt(stack, 6);
    auto program = channel ? channel->DataPoints().GetObjectAt_ptr<AmoDOMPrg>(0) : nullptr;
    AmoDOM* dom = rewriter.Dom().dom;
    if (!program || !dom) {
        tag.Remove();
        return;
    }
    stack.Get<const AmoDOMPrg*>(1) = program.get();
    auto& restart = stack.Get<bool>(3);
    ApiConfiguration::Sequences::Get(rewriter.Dom().platform, *dom)
        .GetSequence(stack.Get<Sequence::Statement>(2), restart, *program);
    tag.attrs["RestartEnabled"] = restart ? "true" : "false";
}

// Stack: count (1), list (2), cursor (3), program (4), statement (5).
void ExpressionList::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const auto& statement = stack.Get<Sequence::Statement>(5);
    if (!statement.ifStatement) {
        tag.Remove();
        return;
    }
    stack.Get<const std::vector<Sequence::LogicExpression>*>(2) = &statement.ifStatement->expressions;
    stack.Get<unsigned>(1) = static_cast<unsigned>(statement.ifStatement->expressions.size());
    if (const auto op = AmoSingleCondition::OperatorTypeToString(statement.ifStatement->op))
        tag.attrs["Operator"] = *op;
}

namespace {

// The entry at a cursor of a list that a handler variable points to; null
// when the list is null or the cursor at its end.
template <class T>
const T* AtCursor(ArgumentStack& stack, std::size_t list, std::size_t cursor)
{
    const auto* entries = stack.Get<const std::vector<T>*>(list);
    const std::size_t at = stack.Get<std::size_t>(cursor);
    return entries && at < entries->size() ? &(*entries)[at] : nullptr;
}

// The relation or action at the cursor (list at 2, cursor at 3), its
// object's Urn and EntityId written. Null when the list is at its end or
// the object has no URN: then the element is removed. The cursor moves on
// whenever it was not at the end, so the next element takes the next entry.
template <class T>
const T* TakeEntryWithObject(RewriterBase& rewriter, ArgumentStack& stack, Tag& tag,
                             std::shared_ptr<AmoObject> T::*object, std::size_t objectSlot, const char* handler,
                             int line)
{
    const T* entry = AtCursor<T>(stack, 2, 3);
    if (!entry) {
        tag.Remove();
        return nullptr;
    }
    ++stack.Get<std::size_t>(3);
    const auto& target = entry->*object;
    const std::uint32_t id = target ? target->GetObjectID() : 0;
    const std::string urn = rewriter.UrnById(id);
    if (urn.empty()) {
        tag.Remove();
        return nullptr;
    }
    tag.attrs["Urn"] = urn;
    WriteEntityId(rewriter, tag, id, urn, ChannelAt(stack, objectSlot), handler, line);
    return entry;
}

} // namespace

// Stack: count (1), list (2), cursor (3).
void Expression::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const auto* expression = AtCursor<Sequence::LogicExpression>(stack, 2, 3);
    const auto op = expression ? AmoSingleCondition::OperatorTypeToString(expression->op) : std::nullopt;
    if (!op) {
        tag.Remove();
        return;
    }
    tag.attrs["Operator"] = *op;
}

void Expression::Leave(RewriterBase&, ArgumentStack& stack, Tag&)
{
    auto& list = stack.Get<const std::vector<Sequence::LogicExpression>*>(2);
    auto& cursor = stack.Get<std::size_t>(3);
    if (!list)
        return;
    if (cursor >= list->size())
        list = nullptr;
    else
        ++cursor;
}

// Stack: count (1), list (2), cursor (3), expression count (4), expression list (5), expression cursor (6).
void RelationList::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const auto* expression = AtCursor<Sequence::LogicExpression>(stack, 5, 6);
    if (!expression) {
        tag.Remove();
        return;
    }
    stack.Get<const std::vector<Sequence::ObjectRelation>*>(2) = &expression->relations;
    stack.Get<unsigned>(1) = static_cast<unsigned>(expression->relations.size());
}

// Stack: count (1), list (2), cursor (3), ..., object slot (12).
void ObjectCondition::Enter(RewriterBase& rewriter, ArgumentStack& stack, Tag& tag)
{
    const auto* relation = TakeEntryWithObject(rewriter, stack, tag, &Sequence::ObjectRelation::object, 12,
                                               "Do_conf_ObjectCondition_62_63_enter", 1038);
    if (!relation)
        return;
    if (const auto trigger = AmoSingleCondition::TriggerTypeToString(relation->triggerType))
        tag.attrs["TriggerType"] = *trigger;
    if (const auto condition = AmoSingleCondition::ConditionTypeToString(relation->conditionType))
        tag.attrs["ConditionType"] = *condition;
    tag.attrs["Value"] = relation->value;
    if (relation->value2)
        tag.attrs["Value2"] = *relation->value2;
    else
        EraseAttribute(tag, "Value2");
}

// Stack: count (1), list (2), cursor (3), program (4), statement (5).
void ActionList::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const auto& statement = stack.Get<Sequence::Statement>(5);
    if (!statement.ifStatement) {
        tag.Remove();
        return;
    }
    stack.Get<const std::vector<Sequence::Action>*>(2) = &statement.ifStatement->actions;
    stack.Get<unsigned>(1) = static_cast<unsigned>(statement.ifStatement->actions.size());
}

// Stack: count (1), list (2), cursor (3), ..., object slot (9). An action
// without a value keeps an empty Value, which the load requires.
void SequenceAction::Enter(RewriterBase& rewriter, ArgumentStack& stack, Tag& tag)
{
    const auto* action = TakeEntryWithObject(rewriter, stack, tag, &Sequence::Action::target, 9,
                                             "Do_conf_Action_64_65_enter", 1121);
    if (!action)
        return;
    tag.attrs["Value"] = action->value.value_or("");
    if (action->delay)
        tag.attrs["Delay"] = std::to_string(*action->delay);
    else
        EraseAttribute(tag, "Delay");
}

} // namespace Lurn::Ebo
