// What a project configured on the function channels is gone after the
// clean-up before the next load.

#include "FunctionChannelFixture.h"

using namespace TestSupport;

namespace {

// Plays two project loads with a clean-up between them on the same device. One channel of each
// kind is configured, and a second scene set stays out of both projects.
class LoadAfterLoadTest : public FunctionChannelTest {
protected:
    LoadAfterLoadTest()
    {
        timer = AddChannel("Timer1", TIMER);
        switchTime = AddChannel("Switch1", SWITCH_TIME);
        set = AddChannel("Set1", SWITCH_TIME_SET);
        scenes = AddChannel("Scenes1", SCENE_SET);
        untouched = AddChannel("Scenes2", SCENE_SET);
        sequence = AddChannel("Seq1", SEQUENCE);
        AddTarget("urn:dp:lamp", AmoValueType_Boolean);
        AddTarget("urn:dp:button", AmoValueType_Boolean);
    }

    // The function-channel step of a load, list by list.
    bool LoadFunctionChannels(const std::string& project)
    {
        // The project name is written into the timer name, the scene name and the action value, so
        // whatever is found on a channel later shows which load put it there.
        const std::string timerXml = "<conf:Timers><conf:Timer Index=\"1\"><conf:Name>" + project +
                                     "</conf:Name><conf:TimerType><conf:Type>pointInTime</conf:Type><conf:Time>"
                                     "06:00:00</conf:Time></conf:TimerType><conf:Recurrence><conf:Type>daily"
                                     "</conf:Type></conf:Recurrence></conf:Timer></conf:Timers>";
        const std::string io = "<conf:InputDataPoints><conf:DataPoint Urn=\"urn:dp:button\"/></conf:InputDataPoints>"
                               "<conf:OutputDataPoints><conf:DataPoint Urn=\"urn:dp:lamp\" Value=\"true\"/>"
                               "</conf:OutputDataPoints>";
        // Only the first project configures the timer and the switch-time channel and gives the
        // set a condition. The scene number differs as well, 3 against 1, so a leftover scene is
        // not simply overwritten by the second load.
        const bool first = project == "first";
        std::vector<Lurn::EboConfigLib::ChannelInfo> sceneSets, timers, switchTimes, switchTimeSets, sequences;
        sceneSets.push_back(File(project + "-scenes", Head("Scenes1") + io +
            "<conf:Configuration><conf:SceneSet><conf:Scene Index=\"" + (first ? "3" : "1") + "\"><conf:Name>" +
            project + "</conf:Name></conf:Scene></conf:SceneSet><conf:SceneDataPoints/></conf:Configuration>"));
        if (first) {
            timers.push_back(File("timer", Head("Timer1") + io + "<conf:Configuration>" + timerXml +
                                               "</conf:Configuration>"));
            switchTimes.push_back(File("switch", Head("Switch1") + io + "<conf:Configuration>" + timerXml +
                                                     "</conf:Configuration>"));
        }
        switchTimeSets.push_back(File(project + "-set", Head("Set1") + io +
            "<conf:Configuration>" + timerXml + (first ? "<conf:Conditions Operator=\"and\"><conf:Condition "
            "Urn=\"urn:dp:button\" Operator=\"equal\" ValueLeft=\"true\"/></conf:Conditions>" : "") +
            "</conf:Configuration>"));
        // The rule has an action and an Expressions element without children, which is enough for
        // a sequence to be created.
        sequences.push_back(File(project + "-seq", Head("Seq1") +
            "<conf:Configuration><conf:Rule><conf:Actions><conf:Action Urn=\"urn:dp:lamp\" Value=\"" + project +
            "\"/></conf:Actions><conf:Expressions Operator=\"and\"/></conf:Rule></conf:Configuration>"));
        // The Process call stands before && ok, so each entry is processed even after an earlier
        // one failed. With the operands swapped, the first failure would skip the rest.
        bool ok = true;
        for (const auto& entry : sceneSets)
            ok = config.ProcessSceneSet(entry) && ok;
        for (const auto& entry : timers)
            ok = config.ProcessTimer(entry) && ok;
        for (const auto& entry : switchTimes)
            ok = config.ProcessSwitchTime(entry) && ok;
        for (const auto& entry : switchTimeSets)
            ok = config.ProcessSwitchTimeSet(entry) && ok;
        for (const auto& entry : sequences)
            ok = config.ProcessSequence(entry) && ok;
        // This runs after failed entries too, so both loads end in the same way before the
        // clean-up or the checks follow.
        config.ClearMemberVariables(false);
        return ok;
    }

    std::shared_ptr<AmoChannel> timer, switchTime, set, scenes, untouched, sequence;
};

// The state is checked twice: after the clean-up, when the first project must be gone, and after
// the second load, when only the second project's settings may be present.
TEST_F(LoadAfterLoadTest, NothingOfTheFirstProjectSurvivesTheSecond)
{
    // This scene is created directly and not by a project. It shows that the clean-up goes by what
    // was configured and does not empty every scene set of the device.
    DataPoint<AmoMapDP>(*untouched, 2)->CreateSceneWithNumber_ptr(7, 0, true);
    ASSERT_TRUE(LoadFunctionChannels("first")) << messages.ToString();
    // These two must exist now, or the checks for their absence after the clean-up would pass
    // without proving anything.
    ASSERT_TRUE(DataPoint<AmoMapDP>(*set, 5)->GetCondition());
    ASSERT_TRUE(timer->GetLinkDp_ptr());
    // The count is taken while the objects made by the first load still exist, to compare with
    // after the clean-up.
    const std::size_t objectsAfterFirst = dom->GetObjectMap().Count();

    (void)config.CleanUpDomObjects(false); // what it did is checked below

    // The sequence channel is left out because sequences carry no entity mark; its program is
    // checked after the second load.
    for (const auto& channel : {timer, switchTime, set, scenes}) {
        SCOPED_TRACE(channel->GetName());
        EXPECT_FALSE(channel->IsEnabled());
        EXPECT_FALSE(channel->GetMetaData("conf:EntityId"));
        EXPECT_FALSE(channel->GetLinkDp_ptr());
    }
    EXPECT_TRUE(DataPoint<AmoCalendarDP>(*timer, 0)->GetTimerSettings().empty());
    EXPECT_TRUE(DataPoint<AmoCalendarDP>(*switchTime, 0)->GetTimerSettings().empty());
    EXPECT_TRUE(DataPoint<AmoCalendarDP>(*set, 0)->GetTimerSettings().empty());
    EXPECT_FALSE(DataPoint<AmoDP>(*switchTime, 1)->IsEnabled());
    // The scenes were created as destinations of the controller, so a count of 0 means that none
    // of them is attached any more.
    EXPECT_EQ(DataPoint<AmoMapDP>(*set, 5)->destinations.GetCount(), 0u);
    EXPECT_FALSE(DataPoint<AmoMapDP>(*set, 5)->GetCondition());
    EXPECT_EQ(DataPoint<AmoMapDP>(*scenes, 2)->destinations.GetCount(), 0u);
    // A channel no project configured keeps what it had.
    EXPECT_TRUE(DataPoint<AmoMapDP>(*untouched, 2)->GetSceneByNumber_ptr(7));
    // The clean-up has to take objects out of the object map; unlinking them from their channels
    // would leave the count unchanged.
    EXPECT_LT(dom->GetObjectMap().Count(), objectsAfterFirst);

    // The second project configures less; nothing of the first comes back.
    ASSERT_TRUE(LoadFunctionChannels("second")) << messages.ToString();
    // The second project has no file for this channel, so it must stay as the clean-up left it.
    EXPECT_TRUE(DataPoint<AmoCalendarDP>(*timer, 0)->GetTimerSettings().empty());
    EXPECT_FALSE(timer->IsEnabled());
    const auto setTimers = DataPoint<AmoCalendarDP>(*set, 0)->GetTimerSettings();
    // Both projects use a timer with Index 1. One entry named "second" shows that the old timer
    // was neither kept beside the new one nor preferred to it.
    ASSERT_EQ(setTimers.size(), 1u);
    EXPECT_EQ(setTimers[0].settings.name, "second");
    EXPECT_FALSE(DataPoint<AmoMapDP>(*set, 5)->GetCondition());
    auto sceneController = DataPoint<AmoMapDP>(*scenes, 2);
    EXPECT_FALSE(sceneController->GetSceneByNumber_ptr(3));
    ASSERT_TRUE(sceneController->GetSceneByNumber_ptr(1));
    EXPECT_EQ(sceneController->GetSceneByNumber_ptr(1)->GetName(), "second");
    auto program = DataPoint<AmoDOMPrg>(*sequence, 0);
    ASSERT_TRUE(program->sequence);
    // at() throws on an empty action list, which fails the test instead of reading past the end.
    EXPECT_EQ(program->sequence->ifStatement->actions.at(0).value, "second");
    // Each load gives the channel a link data point. Its ID must be listed exactly once, and the
    // total count below shows that the one from the first load is gone: with it there would be 5
    // entries.
    EXPECT_EQ(std::count(scenes->DataPoints().Ids().begin(), scenes->DataPoints().Ids().end(),
                         scenes->GetLinkDp_ptr()->GetObjectID()),
              1);
    EXPECT_EQ(scenes->DataPoints().GetCount(), 4u); // execute, teach, controller, one link data point
}

} // namespace
