// The logic of a channel as written back into conf:Configuration: the
// condition group of a switch-time set (conf:Conditions) and the rule of a
// sequence (conf:Rule).

#include "ChannelFileSupport.h"

#include "AmoCondition.h"
#include "AmoSequences.h"

#include <functional>

namespace SaveTest {
namespace {

using namespace Lurn::Ebo;
namespace Seq = Lurn::ApiConfiguration::Sequences::Configuration;

class ChannelLogic : public SaveFixture {
protected:
    // Sets up two channels: one whose controller can hold a condition group, and one with a
    // program that can hold a rule. The last point has a GUID but no URN, which sets it apart from
    // the points made by Point.
    ChannelLogic()
    {
        switchTimes = Make<AmoChannel>("Evening", Dom().GetContainer());
        switchTimes->channelTypeUrn = "de.lurn.schema.channels.SwitchTimeSet";
        Register(*switchTimes, Guid(1));
        controller = Make<AmoMapDP>("Controller", Dom().GetContainer());
        controller->mapType = 4;
        switchTimes->DataPoints().Add(*controller);
        sequence = Make<AmoChannel>("Window", Dom().GetContainer());
        Register(*sequence, Guid(2));
        program = Make<AmoDOMPrg>("Program");
        sequence->DataPoints().Add(*program);
        presence = Point("urn:presence", 3);
        window = Point("urn:window", 4);
        light = Point("urn:light", 5);
        nameless = Make<AmoVarDP>("nameless");
        Register(*nameless, Guid(6));
    }

    // substr(4) drops the leading "urn:", so a URN passed here must begin with these four
    // characters.
    std::shared_ptr<AmoVarDP> Point(const std::string& urn, unsigned guid)
    {
        auto dp = Make<AmoVarDP>(urn.substr(4));
        Dom().Urns().Register(urn, dp->GetObjectID());
        Register(*dp, Guid(guid));
        return dp;
    }
    // Builds a new group and hands it to the controller in place of the one it had. Each tuple is
    // the watched object's ID, the condition, the left value and an optional right value.
    void Group(std::uint8_t op, const std::vector<std::tuple<std::uint32_t, AmoSingleCondition::CONDITION, std::string,
                                                             std::optional<std::string>>>& singles)
    {
        auto group = std::make_unique<AmoCondition>(Dom().GetContainer(), "Condition", 0);
        group->SetOperator(op);
        for (const auto& [id, type, left, right] : singles) {
            AmoSingleCondition* single = group->AddSingleCondition();
            // The watched ID is set through its decimal text and is not checked here, so a row may
            // use an ID such as 999999 that belongs to no point.
            single->watched.FromString(std::to_string(id));
            single->SetConditionType(type);
            single->first = AMOVALUE(left);
            single->firstSet = true;
            // secondSet stays untouched without a right value; that flag is what tells "no right
            // value" from an empty one.
            if (right) {
                single->second = AMOVALUE(*right);
                single->secondSet = true;
            }
        }
        // The group is complete before it is moved; the local pointer is empty afterwards.
        controller->SetCondition(std::move(group));
    }
    // Stores the rule in the program through the sequence API. With nullopt the statement has no
    // condition part, but the restart flag is still set. A failed ASSERT_TRUE leaves just this
    // helper, and the calling test goes on.
    void Rule(std::optional<Seq::IfStatement> rule, bool restart)
    {
        Seq::Statement statement;
        statement.ifStatement = std::move(rule);
        ASSERT_TRUE(Lurn::ApiConfiguration::Sequences::Set(platform, Dom()).SetSequence(statement, *program, restart));
    }

    // The rewritten conf:Configuration of the channel's file, without its scenes and timers.
    std::string Rewrite(unsigned channel, const std::string& configuration)
    {
        // The two skipped elements are not part of what these tests look at; leaving them out
        // keeps the expected strings down to conditions and rule.
        return RewrittenConfiguration(record, configRoot / "channel.xml", Guid(channel), configuration,
                                      {"conf:SceneDataPoints", "conf:Timers"});
    }

    std::shared_ptr<AmoChannel> switchTimes, sequence;
    std::shared_ptr<AmoMapDP> controller;
    std::shared_ptr<AmoDOMPrg> program;
    std::shared_ptr<AmoVarDP> presence, window, light, nameless;
};

TEST_F(ChannelLogic, ConditionGroupsAsWrittenBack)
{
    using C = AmoSingleCondition;
    // The rows share one controller and run in order, so each model has to set all it depends on.
    // In the first row the file has one element for two conditions: the first condition overwrites
    // it, losing the ValueRight of 9, and the second gets a new element.
    const struct {
        const char* name;
        std::function<void()> model;
        std::string file;
        std::string expected;
    } rows[] = {
        {"two conditions joined by or; a right value only where the condition has one",
         [&] {
             Group(C::OR, {{presence->GetObjectID(), C::Equal, "true", std::nullopt},
                           {window->GetObjectID(), C::Between, "1", std::string("5")}});
         },
         R"(<conf:Conditions Operator="and"><conf:Condition Urn="old" ValueRight="9"/></conf:Conditions>)",
         R"(<conf:Conditions Operator="or"><conf:Condition Urn="urn:presence" Operator="equal" ValueLeft="true"/>)"
         R"(<conf:Condition Urn="urn:window" Operator="between" ValueLeft="1" ValueRight="5"/></conf:Conditions>)"},
        {"a condition on an object outside the group's container keeps the file's Urn; surplus elements go",
         [&] { Group(C::AND, {{999999, C::NotEqual, "0", std::nullopt}}); },
         R"(<conf:Conditions><conf:Condition Urn="urn:kept"/><conf:Condition/></conf:Conditions>)",
         R"(<conf:Conditions Operator="and"><conf:Condition Urn="urn:kept" Operator="notEqual" ValueLeft="0"/></conf:Conditions>)"},
        {"a group without conditions is not written", [&] { Group(C::AND, {}); },
         R"(<conf:Conditions Operator="and"><conf:Condition Urn="urn:presence"/></conf:Conditions>)", ""},
        {"a controller without group loses conf:Conditions", [&] { controller->SetCondition(nullptr); },
         R"(<conf:Conditions Operator="and"><conf:Condition Urn="urn:presence"/></conf:Conditions>)", ""},
        {"a channel without controller loses conf:Conditions",
         [&] {
             // The group is valid and would be written, so the empty result comes from the next
             // line alone.
             Group(C::AND, {{presence->GetObjectID(), C::Equal, "true", std::nullopt}});
             // The group stays on the data point, but with another mapType the point no longer
             // counts as the channel's controller.
             controller->mapType = 0;
         },
         R"(<conf:Conditions Operator="and"/>)", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes what a row's model may have changed, so that the result of a row does not depend
        // on its place in the table.
        controller->mapType = 4;
        row.model();
        // No program on this channel: conf:Rule goes too.
        EXPECT_EQ(Rewrite(1, row.file + "<conf:Rule RestartEnabled=\"true\"/>"), row.expected);
    }
}

TEST_F(ChannelLogic, SequenceRulesAsWrittenBack)
{
    using C = AmoSingleCondition;
    // Shortens the table rows; without a fifth argument the relation has no second value, and
    // Value2 is then not written.
    const auto relation = [](std::shared_ptr<AmoObject> object, C::CONDITION trigger, C::CONDITION condition,
                             std::string value, std::optional<std::string> value2 = std::nullopt) {
        return Seq::ObjectRelation{std::move(object), trigger, condition, std::move(value), std::move(value2)};
    };
    // Holds three elements on purpose. In the first row the object without URN uses up the first
    // one, which goes; the window takes the second and clears its old Value2, and the presence
    // takes the third.
    const std::string expressions =
        R"(<conf:Expressions Operator="and"><conf:Expression Operator="or"><conf:ObjectConditions>)"
        R"(<conf:ObjectCondition Urn="urn:x"/><conf:ObjectCondition Value2="old"/><conf:ObjectCondition/>)"
        R"(</conf:ObjectConditions></conf:Expression></conf:Expressions>)";
    // A delay of 0 is written as Delay="0", while no delay removes the attribute, so 0 and "none"
    // are different. An action without a value still gets Value="". Child elements keep the file's
    // order and missing ones are added at the end, which is why the actions come before the
    // expressions in the first row and after them in the second.
    const struct {
        const char* name;
        std::optional<Seq::IfStatement> rule;
        bool restart;
        std::string file;
        std::string expected;
    } rows[] = {
        {"relations after one without URN take the next elements; actions with and without value and delay",
         Seq::IfStatement{C::OR,
                          {{C::OR,
                            {relation(nameless, C::Changed, C::Equal, "1"),
                             relation(window, C::Changed, C::Equal, "true"),
                             relation(presence, C::Update, C::Between, "1", std::string("4"))},
                            {}}},
                          {{light, 0, std::string("true")}, {light, std::nullopt, std::string("false")},
                           {light, 300, std::nullopt}}},
         false,
         R"(<conf:Rule RestartEnabled="true"><conf:Actions><conf:Action Urn="urn:light" Delay="9"/>)"
         R"(<conf:Action Delay="5"/></conf:Actions>)" + expressions + "</conf:Rule>",
         R"(<conf:Rule RestartEnabled="false"><conf:Actions>)"
         R"(<conf:Action Urn="urn:light" Delay="0" EntityId=")" + Guid(5) + R"(" Value="true"/>)"
         R"(<conf:Action Urn="urn:light" EntityId=")" + Guid(5) + R"(" Value="false"/>)"
         R"(<conf:Action Urn="urn:light" EntityId=")" + Guid(5) + R"(" Value="" Delay="300"/></conf:Actions>)"
         R"(<conf:Expressions Operator="or"><conf:Expression Operator="or"><conf:ObjectConditions>)"
         R"(<conf:ObjectCondition Urn="urn:window" EntityId=")" + Guid(4) +
             R"(" TriggerType="changed" ConditionType="equal" Value="true"/>)"
             R"(<conf:ObjectCondition Urn="urn:presence" EntityId=")" + Guid(3) +
             R"(" TriggerType="update" ConditionType="between" Value="1" Value2="4"/>)"
             R"(</conf:ObjectConditions></conf:Expression></conf:Expressions></conf:Rule>)"},
        {"an expression whose operator has no text is not written",
         Seq::IfStatement{C::AND, {{static_cast<C::OPERATOR>(7), {}, {}}}, {}}, true,
         R"(<conf:Rule><conf:Expressions><conf:Expression Operator="and"/></conf:Expressions></conf:Rule>)",
         R"(<conf:Rule RestartEnabled="true"><conf:Expressions Operator="and"/><conf:Actions/></conf:Rule>)"},
        {"a program without condition part keeps only the restart flag", std::nullopt, true,
         "<conf:Rule>" + expressions + "<conf:Actions><conf:Action Urn=\"urn:light\"/></conf:Actions></conf:Rule>",
         R"(<conf:Rule RestartEnabled="true"/>)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row replaces the rule of the same program, so the last row also shows that an
        // earlier rule does not linger when the new one has no condition part.
        Rule(row.rule, row.restart);
        EXPECT_EQ(Rewrite(2, row.file), row.expected);
    }
    // A channel without program loses its rule.
    sequence->DataPoints().Remove(program->GetObjectID());
    EXPECT_EQ(Rewrite(2, R"(<conf:Rule RestartEnabled="true"><conf:Actions/></conf:Rule>)"), "");
}

TEST_F(ChannelLogic, ActionTargetWithoutGuidKeepsTheFilesEntityId)
{
    // Takes back the GUID that the fixture gave the light. Its URN stays, so the action can still
    // be written, but without an EntityId from the model.
    guids.EraseId(light->GetObjectID());
    Rule(Seq::IfStatement{AmoSingleCondition::AND, {}, {{light, std::nullopt, std::string("1")}}}, true);
    // Urn is replaced while EntityId keeps the file's text. The file had no conf:Expressions, so
    // an empty one with the rule's operator is added after the actions.
    EXPECT_EQ(Rewrite(2, R"(<conf:Rule><conf:Actions><conf:Action EntityId="kept" Urn="urn:old"/></conf:Actions></conf:Rule>)"),
              R"(<conf:Rule RestartEnabled="true"><conf:Actions><conf:Action EntityId="kept" Urn="urn:light" Value="1"/>)"
              R"(</conf:Actions><conf:Expressions Operator="and"/></conf:Rule>)");
    // Keeping the old EntityId is not silent: one error record names the target's URN and the
    // channel.
    ExpectMissingGuidRecord("urn:light", "Window", "Do_conf_Action_64_65_enter", 1121);
}

} // namespace
} // namespace SaveTest
