#pragma once
// The logic of a channel as written back into conf:Configuration: the
// condition group on the scene controller of a switch-time set
// (conf:Conditions) and the rule of a sequence's program (conf:Rule).

#include "Save/RewriteFrame.h"

#include "AmoSequences.h"

#include <vector>

namespace Lurn::Ebo {

namespace Sequence = ApiConfiguration::Sequences::Configuration;

// conf:Conditions (configuration, flag and object slot below): pushes the
// next condition index, the condition count and the group (top).
struct ConditionGroup {
    using Variables = Vars<unsigned, unsigned, const AmoCondition*>;
    static constexpr std::size_t reads = 6;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:Condition: the next single condition.
struct SingleCondition : Reads<3> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};

// conf:Rule: pushes the restart flag, the program's statement and the
// program data point (top).
struct SequenceRule {
    using Variables = Vars<bool, Sequence::Statement, const AmoDOMPrg*>;
    static constexpr std::size_t reads = 6;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:Expressions: pushes the expression cursor, the expression list and
// the expression count (top).
struct ExpressionList {
    using Variables = Vars<std::size_t, const std::vector<Sequence::LogicExpression>*, unsigned>;
    static constexpr std::size_t reads = 5;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:Expression: the expression at the cursor; its leave moves the cursor on.
struct Expression : Reads<3> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
    static void Leave(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:ObjectConditions: pushes the relation cursor, the relations of the
// current expression and their count (top).
struct RelationList {
    using Variables = Vars<std::size_t, const std::vector<Sequence::ObjectRelation>*, unsigned>;
    static constexpr std::size_t reads = 6;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
struct ObjectCondition : Reads<12> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:Actions: pushes the action cursor, the actions and their count (top).
struct ActionList {
    using Variables = Vars<std::size_t, const std::vector<Sequence::Action>*, unsigned>;
    static constexpr std::size_t reads = 5;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
struct SequenceAction : Reads<9> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};

} // namespace Lurn::Ebo
