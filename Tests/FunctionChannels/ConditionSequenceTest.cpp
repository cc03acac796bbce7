// Condition groups of scene controllers and sequence rules.

#include "FunctionChannelFixture.h"

#include <pugixml.hpp>

using namespace TestSupport;

namespace {

// Conditions are configured directly on the controller at position 5 of a switch-time set, without
// a channel file. The condition texts refer to the one registered target by its URN.
class ConditionTest : public FunctionChannelTest {
protected:
    ConditionTest()
    {
        controller = DataPoint<AmoMapDP>(*AddChannel("Set1", SWITCH_TIME_SET), 5);
        watched = AddTarget("urn:dp:temperature", AmoValueType_Float);
    }

    // The node passed on is only a handle into document, so the document has to outlive the call.
    // Loading the next text discards the previous tree. The conf prefix needs no declaration
    // because pugixml does not resolve namespaces.
    bool Configure(const std::string& xml)
    {
        document.load_string(xml.c_str());
        return config.ConfigureConditions(*controller, document.first_child());
    }

    std::shared_ptr<AmoMapDP> controller;
    std::shared_ptr<AmoDP> watched;
    pugi::xml_document document;
};

// The three conditions cover a kind with two values, a kind with one value that is given a second
// one anyway, and an operator name that is not known.
TEST_F(ConditionTest, BuildsTheGroupWithItsSingleConditions)
{
    ASSERT_TRUE(Configure("<conf:Conditions Operator=\"and\">"
                          "<conf:Condition Urn=\"urn:dp:temperature\" Operator=\"between\" ValueLeft=\"18\" "
                          "ValueRight=\"22\"/>"
                          "<conf:Condition Urn=\"urn:dp:temperature\" Operator=\"greater\" ValueLeft=\"5\" "
                          "ValueRight=\"99\"/>"
                          "<conf:Condition Urn=\"urn:dp:temperature\" Operator=\"whatever\" ValueLeft=\"1\"/>"
                          "</conf:Conditions>"));
    const AmoCondition* group = controller->GetCondition();
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetSingleConditionCount(), 3u);
    const AmoSingleCondition* between = group->GetSingleCondition(0);
    // The group's Operator lands in op of the single condition, while the condition's own Operator
    // becomes its condition type.
    EXPECT_EQ(between->op, AmoSingleCondition::AND);
    // The condition keeps the numeric object ID that the URN resolved to, not the URN itself.
    EXPECT_EQ(between->watched.ToString(), std::to_string(watched->GetObjectID()));
    EXPECT_EQ(between->GetConditionType(), AmoSingleCondition::Between);
    EXPECT_EQ(between->GetConditionType2(), 1);
    EXPECT_EQ(between->first.ToString(), "18");
    EXPECT_TRUE(between->secondSet);
    EXPECT_EQ(between->second.ToString(), "22");
    EXPECT_FALSE(group->GetSingleCondition(1)->secondSet); // a second value only for two-value kinds
    // An unknown operator does not fail the group; the condition falls back to Equal. An unknown
    // Operator on the group itself does fail, as the next test shows.
    EXPECT_EQ(group->GetSingleCondition(2)->GetConditionType(), AmoSingleCondition::Equal);
}

// A group that cannot be built completely must leave the controller as it was, so a new group may
// only replace the old one after its last condition has been read.
TEST_F(ConditionTest, AFailureKeepsThePreviousGroup)
{
    ASSERT_TRUE(Configure("<conf:Conditions Operator=\"or\"><conf:Condition Urn=\"urn:dp:temperature\" "
                          "Operator=\"less\" ValueLeft=\"3\"/></conf:Conditions>"));
    // The group is identified by its address, so a failed call may neither clear it nor put
    // another one in its place.
    const AmoCondition* previous = controller->GetCondition();
    // The cases fail at different depths. Operator names are case-sensitive, so "AND" is refused.
    // The unknown URN stands between two good conditions, so a partly built group exists when it
    // fails. The kind "inside" needs ValueRight, and an empty ValueLeft counts as missing.
    struct Case {
        const char* xml;
        const char* log;
    } cases[] = {
        {"<conf:Conditions Operator=\"AND\"><conf:Condition/></conf:Conditions>",
         "Missing or invalid attribute 'Operator' in conf:Conditions"},
        {"<conf:Conditions Operator=\"and\"><conf:Condition Urn=\"urn:dp:temperature\" Operator=\"equal\" "
         "ValueLeft=\"1\"/><conf:Condition Urn=\"urn:dp:nothing\" Operator=\"equal\" ValueLeft=\"1\"/>"
         "<conf:Condition Urn=\"urn:dp:temperature\" Operator=\"equal\" ValueLeft=\"1\"/></conf:Conditions>",
         "Failed to get object from URN: urn:dp:nothing"},
        {"<conf:Conditions Operator=\"and\"><conf:Condition Urn=\"urn:dp:temperature\" Operator=\"inside\" "
         "ValueLeft=\"1\"/></conf:Conditions>",
         "Missing or invalid attribute 'ValueRight' in conf:Condition"},
        {"<conf:Conditions Operator=\"and\"><conf:Condition Urn=\"urn:dp:temperature\" Operator=\"equal\" "
         "ValueLeft=\"\"/></conf:Conditions>",
         "Missing or invalid attribute 'ValueLeft' in conf:Condition"},
    };
    // Each case expects a different text, so an entry logged by an earlier case cannot satisfy a
    // later one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        EXPECT_FALSE(Configure(c.xml));
        EXPECT_TRUE(Logged(c.log));
        EXPECT_EQ(controller->GetCondition(), previous);
    }
    // An element without conditions is accepted even though its Operator is missing, and it does
    // not clear the group that is already set.
    EXPECT_TRUE(Configure("<conf:Conditions/>"));
    EXPECT_EQ(controller->GetCondition(), previous);
    EXPECT_TRUE(messages.Empty()); // conditions report to the log only
}

// Each test sends a rule through a complete channel file and then looks at the program object at
// position 0 of the sequence channel, where the finished sequence is stored.
class SequenceTest : public FunctionChannelTest {
protected:
    SequenceTest()
    {
        channel = AddChannel("Seq1", SEQUENCE);
        program = DataPoint<AmoDOMPrg>(*channel, 0);
        light = AddTarget("urn:dp:light", AmoValueType_Boolean);
        motion = AddTarget("urn:dp:motion", AmoValueType_Boolean);
        lux = AddTarget("urn:dp:lux", AmoValueType_UInt16);
    }

    // The file name is the same on every call, so the result has to be processed before the next
    // rule is written.
    Lurn::EboConfigLib::ChannelInfo Rule(const std::string& rule)
    {
        return File("seq", Head("Seq1") + "<conf:Configuration>" + rule + "</conf:Configuration>");
    }

    std::shared_ptr<AmoChannel> channel;
    std::shared_ptr<AmoDOMPrg> program;
    std::shared_ptr<AmoDP> light, motion, lux;
};

// The rule pairs each optional part with its absence: an action with and without Delay, a relation
// with and without Value2, and an expression with and without conditions.
TEST_F(SequenceTest, HandsTheRuleWithNestedExpressionsToThePlatform)
{
    ASSERT_TRUE(config.ProcessSequence(Rule(
        "<conf:Rule RestartEnabled=\"true\"><conf:Actions>"
        "<conf:Action Urn=\"urn:dp:light\" Value=\"true\" EntityId=\"x\"/>"
        "<conf:Action Urn=\"urn:dp:light\" Value=\"\" Delay=\"0\"/></conf:Actions>"
        "<conf:Expressions Operator=\"or\">"
        "<conf:Expression Operator=\"and\"><conf:ObjectConditions>"
        "<conf:ObjectCondition Urn=\"urn:dp:motion\" TriggerType=\"changed\" ConditionType=\"equal\" Value=\"true\"/>"
        "<conf:ObjectCondition Urn=\"urn:dp:lux\" TriggerType=\"update\" ConditionType=\"between\" Value=\"0\" "
        "Value2=\"50\"/>"
        "</conf:ObjectConditions></conf:Expression>"
        "<conf:Expression Operator=\"or\"><conf:ObjectConditions/></conf:Expression>"
        "</conf:Expressions></conf:Rule>")))
        << messages.ToString();
    ASSERT_TRUE(program->sequence);
    EXPECT_TRUE(program->restart);
    const auto& rule = *program->sequence->ifStatement;
    EXPECT_EQ(rule.op, AmoSingleCondition::OR);
    ASSERT_EQ(rule.actions.size(), 2u);
    EXPECT_EQ(rule.actions[0].target, light);
    // A missing Delay stays unset, which is different from the explicit 0 of the second action.
    EXPECT_FALSE(rule.actions[0].delay);
    EXPECT_EQ(rule.actions[0].value, "true");
    EXPECT_EQ(rule.actions[1].delay, 0);
    // An empty Value is a valid value and is kept as empty text. Only a missing attribute fails,
    // as in the first case of the next test.
    EXPECT_EQ(rule.actions[1].value, "");
    ASSERT_EQ(rule.expressions.size(), 2u);
    EXPECT_EQ(rule.expressions[0].op, AmoSingleCondition::AND);
    ASSERT_EQ(rule.expressions[0].relations.size(), 2u);
    const auto& luxRelation = rule.expressions[0].relations[1];
    EXPECT_EQ(luxRelation.object, lux);
    EXPECT_EQ(luxRelation.triggerType, AmoSingleCondition::Update);
    EXPECT_EQ(luxRelation.conditionType, AmoSingleCondition::Between);
    EXPECT_EQ(luxRelation.value2, "50");
    EXPECT_FALSE(rule.expressions[0].relations[0].value2);
    // An empty ObjectConditions element gives an expression without relations. Leaving the element
    // out altogether is an error.
    EXPECT_TRUE(rule.expressions[1].relations.empty());
    EXPECT_FALSE(channel->GetMetaData("conf:EntityId")); // sequences carry no mark
}

// A fault anywhere in the rule must keep the whole sequence from the program, including the parts
// that were read correctly before it.
TEST_F(SequenceTest, BrokenRulesFailWithoutASequence)
{
    // These two pieces are valid, so a case built from them fails only through the part it adds or
    // leaves out.
    const std::string action = "<conf:Actions><conf:Action Urn=\"urn:dp:light\" Value=\"1\"/></conf:Actions>";
    const std::string relation = "<conf:ObjectCondition Urn=\"urn:dp:motion\" TriggerType=\"changed\" "
                                 "ConditionType=\"equal\" Value=\"true\"/>";
    struct Case {
        std::string rule;
        const char* log;
    } cases[] = {
        {"<conf:Rule><conf:Actions><conf:Action Urn=\"urn:dp:light\"/></conf:Actions></conf:Rule>",
         "Could not find Value."},
        {"<conf:Rule>" + action + "</conf:Rule>", "Seq1: No expressions found."},
        {"<conf:Rule>" + action + "<conf:Expressions Operator=\"xor\"/></conf:Rule>",
         "Could not convert operator from string \"xor\"."},
        {"<conf:Rule>" + action +
             "<conf:Expressions Operator=\"and\"><conf:Expression Operator=\"and\"><conf:ObjectConditions>" + relation +
             "<conf:ObjectCondition Urn=\"urn:dp:motion\" TriggerType=\"sometimes\" ConditionType=\"equal\" "
             "Value=\"1\"/></conf:ObjectConditions></conf:Expression></conf:Expressions></conf:Rule>",
         "Cound not convert TriggerType from string \"sometimes\"."},
        {"<conf:Rule>" + action +
             "<conf:Expressions Operator=\"and\"><conf:Expression Operator=\"and\"/></conf:Expressions></conf:Rule>",
         "Could not find ObjectConditions child"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        EXPECT_FALSE(config.ProcessSequence(Rule(c.rule)));
        EXPECT_TRUE(Logged(c.log));
        // No earlier step gave the program a sequence, so one found here must come from the broken
        // rule of this case.
        EXPECT_FALSE(program->sequence);
    }
    // Without actions the channel is accepted and gets no sequence.
    EXPECT_TRUE(config.ProcessSequence(Rule("<conf:Rule/>")));
    EXPECT_FALSE(program->sequence);
    // A sequence channel the device lacks fails the load.
    EXPECT_FALSE(config.ProcessSequence(File("other", Head("Seq9"))));
    // This is stricter than for scene sets, where a channel the device lacks gives a warning and
    // the call still succeeds.
    EXPECT_TRUE(HasMessageContaining(messages, "Seq9: Failed to retrieve Sequence channel!"));
}

} // namespace
