// Scene-set and switch-time-set channels: scenes with their data point
// values, delays and exit values, in both layouts of the channel file.

#include "FunctionChannelFixture.h"

#include "AmoProjectObjects.h"

using namespace TestSupport;

namespace {

// Besides ordinary targets, the fixture registers an object reference and a view that leads
// nowhere, because a scene may name all three by URN and each is treated differently.
class SceneSetTest : public FunctionChannelTest {
protected:
    SceneSetTest()
    {
        channel = AddChannel("Scenes1", SCENE_SET);
        controller = DataPoint<AmoMapDP>(*channel, 2);
        dimmer = AddTarget("urn:dp:dimmer", AmoValueType_UInt8);
        lamp = AddTarget("urn:dp:lamp", AmoValueType_Boolean);
        button = AddTarget("urn:dp:button", AmoValueType_Boolean);
        blind = std::make_shared<AmoObjectRef>(dom->GetObjectMap().NewId(), "blind");
        Insert(blind, "urn:ref:blind");
        gone = std::make_shared<AmoDPView>(dom->GetObjectMap().NewId(), "gone view");
        // No object is created with this ID, so the view can be found by its URN but has no data
        // point behind it.
        gone->dataPointId = 424242;
        Insert(gone, "urn:view:gone");
    }

    // Does for objects of other types what AddTarget does for data points. The object goes into
    // the map before its URN is registered, so the URN leads to an object that can be found.
    void Insert(const std::shared_ptr<AmoObject>& object, const std::string& urn)
    {
        object->container = dom->GetContainer();
        dom->GetObjectMap().Insert(object);
        dom->Urns().Register(urn, object->GetObjectID());
    }

    // Names a data file that is already on disk, whereas File writes a new one. FC_DATA_DIR has to
    // be defined as a string literal by the build.
    static Lurn::EboConfigLib::ChannelInfo Fixture(AmoDevice& device, const char* name)
    {
        return {std::string(FC_DATA_DIR) + "/" + name, device};
    }

    std::shared_ptr<AmoChannel> channel;
    std::shared_ptr<AmoMapDP> controller;
    std::shared_ptr<AmoDP> dimmer, lamp, button;
    std::shared_ptr<AmoObjectRef> blind;
    std::shared_ptr<AmoDPView> gone;
};

// In this layout the scenes are created from the file: the controller starts without any, and the
// numbers 1, 2 and 4 are looked up afterwards.
TEST_F(SceneSetTest, CurrentLayoutSetsScenesValuesDelaysAndExitValues)
{
    ASSERT_TRUE(config.ProcessSceneSet(Fixture(*device, "SceneSetCurrent.xml"))) << messages.ToString();
    EXPECT_EQ(channel->GetMetaData("conf:EntityId"), "4f1c2d3e-0000-4000-8000-000000000001");
    EXPECT_TRUE(controller->IsEnabled());

    auto evening = controller->GetSceneByNumber_ptr(1);
    auto night = controller->GetSceneByNumber_ptr(2);
    auto fourth = controller->GetSceneByNumber_ptr(4);
    // The pointers are used without further checks below, so a missing scene has to end the test
    // here.
    ASSERT_TRUE(evening && night && fourth);
    EXPECT_EQ(evening->GetName(), "Evening");
    EXPECT_EQ(night->GetName(), "Night");
    EXPECT_TRUE(night->IsEnabled()); // "TRUE" disables it, a data point value enables it again
    // A scene without a name of its own is named after its number, so number 4 becomes "Scene4".
    EXPECT_EQ(fourth->GetName(), "Scene4");

    const auto id = dimmer->GetObjectID();
    const AmoMapDestination* destination = evening->FindDestination(id);
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->value.ToString(), "40");
    EXPECT_TRUE(destination->enabled); // the attribute reads as a pugixml boolean
    EXPECT_EQ(destination->delay, 5);
    // The exit value is kept apart from the scene value, in an entry of its own with its own
    // enabled flag and delay. Both entries are found by the same data point ID.
    const AmoMapOpposite* exit = evening->FindOpposite(id);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->value.ToString(), "0");
    EXPECT_TRUE(exit->enabled);
    EXPECT_EQ(exit->delay, 2);

    // No Value: the empty value; no ExitValue: a disabled exit entry.
    EXPECT_EQ(fourth->FindDestination(id)->value.GetValueType(), AmoValueType_Empty);
    EXPECT_FALSE(fourth->FindOpposite(id)->enabled);
    // An exit value after an empty value is read in the data point's type.
    EXPECT_EQ(night->FindOpposite(id)->value.GetValueType(), AmoValueType_UInt8);
    EXPECT_EQ(night->FindOpposite(id)->value.ToString(), "10");

    // The object reference gets a text value and its GUID in the id map.
    EXPECT_EQ(evening->FindDestination(blind->GetObjectID())->value.GetValueType(), AmoValueType_String);
    // A lookup by object ID must return the GUID the channel file gave for this reference.
    EXPECT_EQ(config.GetGuidIdMap().FindGuid(blind->GetObjectID()), "9a9a9a9a-0000-4000-8000-000000000002");
    // The view without data point is skipped with a warning.
    EXPECT_FALSE(evening->FindDestination(gone->GetObjectID()));
    // The warning does not fail the channel: ProcessSceneSet returned true above, and the other
    // values of the scene were set.
    EXPECT_TRUE(Logged("Failed to configure data point gone view"));

    // The link data point sends to the controller and listens to the inputs.
    auto link = channel->GetLinkDp_ptr();
    ASSERT_TRUE(link);
    // The whole ID lists are compared, so an additional destination or source fails as well as a
    // missing one.
    EXPECT_EQ(link->destinations.Ids(), (std::vector<std::uint32_t>{controller->GetObjectID()}));
    EXPECT_EQ(link->sources.Ids(), (std::vector<std::uint32_t>{button->GetObjectID()}));
}

// In this layout the controller's existing scenes are filled and their number is the limit. The
// two scenes created here make number 5 in the file out of range, which is reported without
// failing the channel.
TEST_F(SceneSetTest, OlderLayoutFillsTheControllersOwnScenes)
{
    controller->CreateSceneWithNumber_ptr(1, 0, false);
    controller->CreateSceneWithNumber_ptr(2, 0, false);
    ASSERT_TRUE(config.ProcessSceneSet(Fixture(*device, "SceneSetOlder.xml"))) << messages.ToString();
    EXPECT_EQ(controller->GetName(), "Hall");
    EXPECT_TRUE(HasMessageContaining(messages, "Hall has more than 2 defined Scenes. Scenes with index greater 2 will be ignored!"));
    EXPECT_TRUE(HasMessageContaining(messages, "Hall: Scene number 5 is beyond the 2 scenes"));

    // The scenes are taken by position here, which starts at 0: scene 1 is at position 0 and scene
    // 2 at position 1.
    auto first = controller->destinations.GetObjectAt_ptr<AmoMapDP>(0);
    auto second = controller->destinations.GetObjectAt_ptr<AmoMapDP>(1);
    EXPECT_EQ(first->GetName(), "Bright");
    EXPECT_EQ(second->GetName(), "Off"); // read after the out-of-range scene
    EXPECT_TRUE(first->IsEnabled() && second->IsEnabled());
    const AmoMapDestination* bright = first->FindDestination(dimmer->GetObjectID());
    EXPECT_EQ(bright->value.ToString(), "90");
    EXPECT_TRUE(bright->enabled);
    EXPECT_EQ(bright->delay, 3);
    EXPECT_TRUE(bright->learnIn);
    const AmoMapDestination* off = second->FindDestination(lamp->GetObjectID());
    EXPECT_EQ(off->value.ToString(), "false");
    // A value of false and a disabled entry are separate settings; this entry has both.
    EXPECT_FALSE(off->enabled);
    EXPECT_EQ(off->delay, 0);
    // Listed data points without an entry keep their default value.
    EXPECT_EQ(second->FindDestination(dimmer->GetObjectID())->value.GetValueType(), AmoValueType_Unset);
    // Without inputs there is nothing for a link data point to listen to, so none is created.
    EXPECT_FALSE(channel->GetLinkDp_ptr()); // no inputs
}

// Each part uses its own file name and, after the first, clears the messages, so a text reported
// by one part cannot satisfy the checks of the next.
TEST_F(SceneSetTest, BadValuesFailTheChannelInBothLayouts)
{
    const std::string head = Head("Scenes1");
    EXPECT_FALSE(config.ProcessSceneSet(File(
        "current", head + "<conf:Configuration><conf:SceneSet/><conf:SceneDataPoints><conf:SceneDataPoint "
                          "Urn=\"urn:dp:dimmer\"><conf:Scenes><conf:Scene Index=\"1\" Value=\"abc\"/></conf:Scenes>"
                          "</conf:SceneDataPoint></conf:SceneDataPoints></conf:Configuration>")));
    // Two messages are expected: one names the value, the data point and the scene, the other
    // names the channel that failed because of it.
    EXPECT_TRUE(HasMessageContaining(messages, "Invalid value 'abc' for data point dimmer in scene 1"));
    EXPECT_TRUE(HasMessageContaining(messages, "Scenes1 (): Failed to add scene datapoints!"));

    // The older layout reports a bad value instead of ending the load.
    controller->CreateSceneWithNumber_ptr(1, 0, false);
    messages.Clear();
    // The dimmer holds an unsigned 8-bit value, so 300 is above its limit of 255. It must be
    // refused and not wrapped round to 300 - 256 = 44.
    EXPECT_FALSE(config.ProcessSceneSet(File(
        "older", head + "<conf:Configuration><conf:SceneSet><conf:Name>Hall</conf:Name><conf:DataPoints>urn:dp:dimmer"
                        "</conf:DataPoints><conf:Scenes><conf:Scene><conf:Number>1</conf:Number><conf:SceneEntries>"
                        "<conf:Id>urn:dp:dimmer</conf:Id><conf:Value>300</conf:Value></conf:SceneEntries></conf:Scene>"
                        "</conf:Scenes></conf:SceneSet></conf:Configuration>")));
    EXPECT_TRUE(HasMessageContaining(messages, "Invalid value '300' for data point dimmer in scene 1"));
    EXPECT_TRUE(HasMessageContaining(messages, "Scenes1 (): Failed to configure scenes!"));

    messages.Clear();
    // Scene numbers start at 1, so an explicit index of 0 fails the channel.
    EXPECT_FALSE(config.ProcessSceneSet(
        File("index", head + "<conf:Configuration><conf:SceneSet><conf:Scene Index=\"0\"/></conf:SceneSet>"
                             "<conf:SceneDataPoints/></conf:Configuration>")));
    EXPECT_TRUE(HasMessageContaining(messages, "Scene index is invalid."));

    messages.Clear();
    // The device has no channel named Elsewhere. That counts as a warning and not as a failure, so
    // the call returns true.
    EXPECT_TRUE(config.ProcessSceneSet(File("missing", Head("Elsewhere"))));
    // The warning has to be the last entry, so nothing more serious may be reported after it.
    EXPECT_EQ(messages.Entries().back().severity, Lurn::SyslogSeverity::Warning);
    EXPECT_TRUE(HasMessageContaining(messages, "Elsewhere (): Failed to retrieve SceneSet channel!"));
}

// A switch-time set combines timers with scenes: each timer's trigger value is the number of the
// scene it calls, and that scene is created if the controller lacks it.
TEST_F(SceneSetTest, SwitchTimeSetMakesOneScenePerTimer)
{
    auto set = AddChannel("Set1", SWITCH_TIME_SET);
    auto setController = DataPoint<AmoMapDP>(*set, 5);
    const std::string timer = "<conf:TimerType><conf:Type>pointInTime</conf:Type><conf:Time>08:00:00</conf:Time>"
                              "</conf:TimerType><conf:Recurrence><conf:Type>daily</conf:Type></conf:Recurrence>";
    // The first timer has Index 0 and no trigger value, the second has trigger value 5 and no
    // Index. Both are stored as timer 0, so the second replaces the first, yet the scenes of both,
    // 1 and 5, are created.
    ASSERT_TRUE(config.ProcessSwitchTimeSet(File(
        "set", Head("Set1") + "<conf:InputDataPoints/><conf:Configuration><conf:Timers>"
                              "<conf:Timer Index=\"0\"><conf:Enabled>true</conf:Enabled>" + timer + "</conf:Timer>"
                              "<conf:Timer TriggerValue=\"5\">" + timer + "</conf:Timer></conf:Timers>"
                              "<conf:SceneDataPoints><conf:SceneDataPoint Urn=\"urn:dp:lamp\"><conf:Scenes>"
                              "<conf:Scene Index=\"5\" Value=\"true\"/></conf:Scenes></conf:SceneDataPoint>"
                              "</conf:SceneDataPoints><conf:Conditions Operator=\"or\"><conf:Condition "
                              "Urn=\"urn:dp:button\" Operator=\"equal\" ValueLeft=\"true\"/></conf:Conditions>"
                              "</conf:Configuration>")))
        << messages.ToString();
    const auto timers = DataPoint<AmoCalendarDP>(*set, 0)->GetTimerSettings();
    ASSERT_EQ(timers.size(), 1u); // Index 0 and no Index are both timer 0
    EXPECT_EQ(timers[0].settings.triggerValue, 5);
    // Index 0 calls scene 1, as its trigger value says.
    auto one = setController->GetSceneByNumber_ptr(1);
    auto five = setController->GetSceneByNumber_ptr(5);
    ASSERT_TRUE(one && five);
    // The timer's index is not used as the scene number directly, so no scene 0 may appear.
    EXPECT_FALSE(setController->GetSceneByNumber_ptr(0));
    EXPECT_EQ(one->GetName(), "Scene1");
    EXPECT_TRUE(five->IsEnabled()); // made enabled by its data point value
    EXPECT_EQ(five->FindDestination(lamp->GetObjectID())->value.ToString(), "true");
    ASSERT_TRUE(setController->GetCondition());
    EXPECT_EQ(setController->GetCondition()->GetOperator(), AmoSingleCondition::OR);
    // Positions 1 to 4 are the data points between the calendar at 0 and the controller at 5;
    // configuring the channel enables them too.
    for (std::size_t position = 1; position <= 4; ++position)
        EXPECT_TRUE(DataPoint<AmoDP>(*set, position)->IsEnabled());
    // The link data point exists although the InputDataPoints element in the file has no entries.
    EXPECT_TRUE(set->GetLinkDp_ptr());

    // Position 3 is removed twice on purpose. The entries behind it move up after the first call,
    // so the second call takes the former position 4.
    set->DataPoints().Remove(set->DataPoints().GetObjectIDAt(3));
    set->DataPoints().Remove(set->DataPoints().GetObjectIDAt(3));
    messages.Clear();
    // The file has only a head. The count of data points is checked before any configuration is
    // needed, and a channel with too few of them fails.
    EXPECT_FALSE(config.ProcessSwitchTimeSet(File("short", Head("Set1"))));
    EXPECT_TRUE(HasMessageContaining(messages, "Set1: Not all datapoints exist in channel"));
}

} // namespace
