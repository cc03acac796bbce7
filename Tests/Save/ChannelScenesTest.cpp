// The scenes of a channel as gathered for the channel rewriter and as
// written back into conf:Configuration: conf:SceneSet and, per data point,
// conf:SceneDataPoints.

#include "Save/SceneSetConfig.h"

#include "ChannelFileSupport.h"

#include "Lifecycle/EboConfigLib.h"

#include "ErrorMessageContainer.h"
#include "FunctionChannelStack.h"

#include <regex>

namespace SaveTest {
namespace {

using namespace Lurn::Ebo;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

// The channel type decides whether the scene list is written. A scene set gets conf:SceneSet even
// when the file has none, while a switch-time set gets it just where the file already holds that
// element.
const std::string SCENE_SET = "de.lurn.schema.channels.SceneSet";
const std::string SWITCH_TIME_SET = "de.lurn.schema.channels.SwitchTimeSet";

// A channel with a scene controller: scene 1 "Read" sends true to light
// (exit false after 5) and 40 to blind (delay 2, value entry disabled);
// scene 2 "Film" sends false to light and 0 to dim (no exit value);
// scene 3 "Off" is disabled.
class ChannelScenes : public SaveFixture {
protected:
    // The data points come before the scenes, because a scene refers to its destinations by object
    // ID and takes the type of the sent value from the data point. GUIDs 1 to 4 are the channel,
    // light, blind and dim, and the expected texts below rely on these numbers.
    ChannelScenes()
    {
        channel = Make<AmoChannel>("Living", Dom().GetContainer());
        channel->channelTypeUrn = SCENE_SET;
        Register(*channel, Guid(1));
        controller = Make<AmoMapDP>("Controller", Dom().GetContainer());
        // With type 4 the gathering finds the scenes of this map; with 0 it finds none, as the end
        // of the first test shows.
        controller->mapType = 4;
        channel->DataPoints().Add(*controller);
        light = Point("urn:light", 2, AmoValueType_Boolean);
        blind = Point("urn:blind", 3, AmoValueType_UInt8);
        dim = Point("urn:dim", 4, AmoValueType_UInt8);
        auto read = Scene(1, "Read", true);
        Send(*read, *light, "true");
        // The exit value has to be set before the next lines, which dereference the result of
        // FindOpposite without a check.
        EXPECT_TRUE(read->SetDestinationOppositeValue(light->GetObjectID(), Value(AmoValueType_Boolean, "false")));
        read->FindOpposite(light->GetObjectID())->enabled = true;
        read->FindOpposite(light->GetObjectID())->delay = 5;
        Send(*read, *blind, "40");
        // Blind gets no opposite value, so its exit value must come out as an empty text and its
        // element without exit attributes.
        read->FindDestination(blind->GetObjectID())->delay = 2;
        read->FindDestination(blind->GetObjectID())->enabled = false;
        auto film = Scene(2, "Film", true);
        Send(*film, *light, "false");
        Send(*film, *dim, "0");
        // The disabled scene has a destination too, so its absence from the lists of light comes
        // from the enabled flag and not from an empty scene.
        auto off = Scene(3, "Off", false);
        Send(*off, *light, "false");
    }

    // A text that does not parse for the type is reported as a test failure, but the value is
    // still returned and the test goes on.
    static AMOVALUE Value(AmoValueType type, const char* text)
    {
        AMOVALUE value(type);
        EXPECT_TRUE(value.FromString(text));
        return value;
    }
    // Cutting the four characters of "urn:" gives the name, so "urn:light" becomes "light". The
    // URN is registered in any case, while a guid of 0 leaves the data point without a GUID.
    std::shared_ptr<AmoVarDP> Point(const std::string& urn, unsigned guid, AmoValueType type)
    {
        auto dp = Make<AmoVarDP>(urn.substr(4));
        dp->SetValueType(type);
        Dom().Urns().Register(urn, dp->GetObjectID());
        if (guid)
            Register(*dp, Guid(guid));
        return dp;
    }
    // Asking for a number that the controller already holds gives back that scene with its
    // destinations. The first test relies on this when it calls for scene 2 again to add to it.
    std::shared_ptr<AmoMapDP> Scene(unsigned number, const char* name, bool enabled)
    {
        auto scene = controller->CreateSceneWithNumber_ptr(number, 0, enabled);
        scene->SetName(name);
        return scene;
    }
    // Parses the text with the data point's own type, so "40" becomes a UInt8 for blind and "true"
    // a Boolean for light. The destination is added first, then its value is set by object ID.
    void Send(AmoMapDP& scene, const AmoDP& dp, const char* text)
    {
        scene.destinations.Add(dp);
        EXPECT_TRUE(scene.SetDestinationValue(dp.GetObjectID(), Value(dp.GetValueType(), text)));
    }

    // The GUID is what ties the file to a channel of the device. The default names the fixture's
    // channel; a GUID that was never registered gives the case of an unknown channel.
    std::string Rewrite(const std::string& configuration, const std::string& guid = Guid(1))
    {
        return RewrittenConfiguration(record, configRoot / "channel.xml", guid, configuration);
    }

    // Tests change the type of the channel and of the controller. GoogleTest builds a new fixture
    // for each test, so such changes do not reach the next one.
    std::shared_ptr<AmoChannel> channel;
    std::shared_ptr<AmoMapDP> controller;
    std::shared_ptr<AmoVarDP> light, blind, dim;
};

TEST_F(ChannelScenes, ConfigurationHoldsTheEnabledScenesAsTexts)
{
    const DomWorker worker(record);
    // The result holds texts rather than typed values, so the checks below also fix the spelling
    // that ends up in the file.
    const EboSceneSetConfig config = GetSceneSetConfig(worker, channel.get());
    ASSERT_EQ(config.scenes.size(), 2u); // the disabled scene 3 is left out
    const EboScene& read = config.scenes[0];
    EXPECT_EQ(read.index, "1");
    EXPECT_EQ(read.name, "Read");
    EXPECT_EQ(read.enabled, "true");
    // Boolean values are spelled with a capital, flags without: the sent "true" comes out as
    // "True" and the exit value as "False", while enabled stays "true". The exit delay 5 belongs
    // to the opposite value, so the delay of the value itself is 0.
    const EboSceneDataPoint lightEntry = read.GetEboSceneDataPoint("urn:light");
    EXPECT_EQ(std::vector<std::string>({lightEntry.enabled, lightEntry.value, lightEntry.delay, lightEntry.exitValue,
                                        lightEntry.exitDelay}),
              std::vector<std::string>({"true", "True", "0", "False", "5"}));
    // A disabled entry stays in the scene with its value and delay, unlike a disabled scene, which
    // is dropped whole.
    const EboSceneDataPoint blindEntry = read.GetEboSceneDataPoint("urn:blind");
    EXPECT_EQ(std::vector<std::string>({blindEntry.enabled, blindEntry.value, blindEntry.delay, blindEntry.exitValue}),
              std::vector<std::string>({"false", "40", "2", ""}));
    // An unknown URN gives an entry with an empty URN, so a caller can tell a miss by that field.
    EXPECT_EQ(read.GetEboSceneDataPoint("urn:nowhere").urn, "");
    // Each URN appears once, in the order of its first use: scene 1 brings light and blind, scene
    // 2 brings light again, which is skipped, and then dim.
    EXPECT_EQ(config.GetEboSceneDataPointUrns(), (std::vector<std::string>{"urn:light", "urn:blind", "urn:dim"}));
    std::vector<std::string> scenesOfLight;
    for (const auto& scene : config.GetEboScenesForDp("urn:light"))
        scenesOfLight.push_back(scene.index);
    EXPECT_EQ(scenesOfLight, (std::vector<std::string>{"1", "2"}));

    // A data point without URN is left out of its scene; the scene stays.
    auto nameless = Make<AmoVarDP>("nameless");
    // The call returns the existing scene 2, which now has three destinations: light, dim and the
    // nameless one.
    Scene(2, "Film", true)->destinations.Add(*nameless);
    // Two entries remain, light and dim. The scene is found at position 1 because positions count
    // the enabled scenes from 0.
    EXPECT_EQ(GetSceneSetConfig(worker, channel.get()).scenes.at(1).dataPoints.size(), 2u);
    EXPECT_TRUE(StandIn::LogSink::Instance().Contains("No URN found for data point id = " +
                                                      std::to_string(nameless->GetObjectID())));
    // Two scenes of one number: the data point's scenes hold the first only.
    EboSceneSetConfig twice;
    // Both scenes use index 4 and hold an entry for urn:x; the names tell which of them was kept.
    twice.scenes = {{"4", "First", "true", {{"urn:x", "true", "1", "", "", ""}}},
                    {"4", "Second", "true", {{"urn:x", "true", "2", "", "", ""}}}};
    ASSERT_EQ(twice.GetEboScenesForDp("urn:x").size(), 1u);
    EXPECT_EQ(twice.GetEboScenesForDp("urn:x")[0].name, "First");
    // No channel, or none with a controller: nothing.
    EXPECT_TRUE(GetSceneSetConfig(worker, nullptr).scenes.empty());
    // The scenes are still in the controller, but its type no longer marks it as a scene
    // controller. This comes last because it changes the fixture for the rest of the test.
    controller->mapType = 0;
    EXPECT_TRUE(GetSceneSetConfig(worker, channel.get()).scenes.empty());
}

// Compares the complete text of the configuration, so the order of elements and attributes counts
// as well as their values.
TEST_F(ChannelScenes, SceneListAndSceneValuesFollowTheDevice)
{
    // Scene 1 of light has an opposite value and so carries ExitValue and ExitDelay. Scene 2 has
    // none, and there both attributes must be missing rather than empty.
    const std::string lightRead = R"(<conf:Scene Index="1" Enabled="true" Value="True" Delay="0" ExitValue="False" ExitDelay="5"/>)";
    const std::string lightFilm = R"(<conf:Scene Index="2" Enabled="true" Value="False" Delay="0"/>)";
    // The device groups values by scene, the file groups them by data point. Light therefore lists
    // scenes 1 and 2, blind just 1 and dim just 2.
    const std::string sceneDataPoints =
        R"(<conf:SceneDataPoints><conf:SceneDataPoint EntityId=")" + Guid(2) +
        R"(" Urn="urn:light"><conf:Scenes>)" + lightRead + lightFilm +
        R"(</conf:Scenes></conf:SceneDataPoint><conf:SceneDataPoint EntityId=")" + Guid(3) +
        R"(" Urn="urn:blind"><conf:Scenes><conf:Scene Index="1" Enabled="false" Value="40" Delay="2"/></conf:Scenes>)"
        R"(</conf:SceneDataPoint><conf:SceneDataPoint EntityId=")" + Guid(4) +
        R"(" Urn="urn:dim"><conf:Scenes><conf:Scene Index="2" Enabled="true" Value="0" Delay="0"/></conf:Scenes>)"
        R"(</conf:SceneDataPoint></conf:SceneDataPoints>)";
    // The trigger value of a scene equals its index, and the disabled scene 3 is missing here too.
    const std::string sceneSet =
        R"(<conf:SceneSet><conf:Scene Index="1" TriggerValue="1"><conf:Name>Read</conf:Name><conf:Enabled>true</conf:Enabled></conf:Scene>)"
        R"(<conf:Scene Index="2" TriggerValue="2"><conf:Name>Film</conf:Name><conf:Enabled>true</conf:Enabled></conf:Scene></conf:SceneSet>)";
    const struct {
        const char* name;
        std::string type;
        std::string file; // conf:Configuration's children before
        std::string expected;
    } rows[] = {
        {"a scene set gets both lists; the second scene is created after the first",
         SCENE_SET, "<conf:SceneSet><conf:Scene><conf:Name>Old</conf:Name></conf:Scene></conf:SceneSet>",
         sceneDataPoints + sceneSet + "<conf:Timers/>"},
        {"surplus elements go, old exit values go, the disabled scene goes; attributes keep their places",
         SCENE_SET,
         R"(<conf:SceneDataPoints><conf:SceneDataPoint Urn="urn:light"><conf:Scenes>)"
         R"(<conf:Scene Index="1"/><conf:Scene Index="2" ExitValue="x" ExitDelay="9"/><conf:Scene Index="3"/>)"
         R"(</conf:Scenes></conf:SceneDataPoint><conf:SceneDataPoint/><conf:SceneDataPoint/><conf:SceneDataPoint>)"
         R"(<conf:Scenes/></conf:SceneDataPoint></conf:SceneDataPoints>)" + sceneSet,
         std::regex_replace(sceneDataPoints, std::regex("EntityId=\"(.{36})\" Urn=\"urn:light\""),
                            "Urn=\"urn:light\" EntityId=\"$1\"") +
             sceneSet + "<conf:Timers/>"},
        {"a switch-time set without conf:SceneSet gets none, only the values",
         SWITCH_TIME_SET, "", sceneDataPoints + "<conf:Timers/>"},
        {"a switch-time set's own conf:SceneSet is filled",
         SWITCH_TIME_SET, "<conf:SceneSet/>", sceneDataPoints + sceneSet + "<conf:Timers/>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The type is set on the device's channel, not in the file, so it is the device that
        // decides between the two kinds of channel. The scenes stay the same for all rows.
        channel->channelTypeUrn = row.type;
        EXPECT_EQ(Rewrite(row.file), row.expected);
    }
}

// Covers two failed lookups with different results: without a channel the old scene data is
// emptied, without a data point's GUID the old EntityId survives.
TEST_F(ChannelScenes, UnknownChannelLosesItsScenesAndAMissingGuidKeepsTheFile)
{
    // The file names no channel: the values go, conf:SceneSet stays empty.
    EXPECT_EQ(Rewrite(R"(<conf:SceneSet><conf:Scene Index="1"/></conf:SceneSet><conf:SceneDataPoints>)"
                      R"(<conf:SceneDataPoint Urn="urn:light"/></conf:SceneDataPoints>)",
                      Guid(99)),
              "<conf:SceneDataPoints/><conf:SceneSet/><conf:Timers/>");
    // A data point that lost its GUID keeps the project's EntityId and says so.
    guids.EraseId(dim->GetObjectID());
    // Old elements are matched by position: light and blind take the two empty ones, and dim,
    // third in the gathered order, meets the one with the EntityId to keep.
    const std::string out = Rewrite(R"(<conf:SceneDataPoints><conf:SceneDataPoint/><conf:SceneDataPoint/>)"
                                    R"(<conf:SceneDataPoint EntityId="kept" Urn="urn:dim"/></conf:SceneDataPoints>)");
    // Looks for the opening tag alone, since the scenes of dim follow inside the element.
    EXPECT_NE(out.find(R"(<conf:SceneDataPoint EntityId="kept" Urn="urn:dim">)"), std::string::npos) << out;
    ExpectMissingGuidRecord("urn:dim", "Living", "Do_conf_SceneDataPoint_18_19_enter", 174);
}

// A file in the older layout is written in the current one, which the load
// then reads: the older layout's children of conf:SceneSet must go, since
// the current layout's reader refuses them.
TEST_F(ChannelScenes, AFileInTheOlderLayoutIsWrittenInTheCurrentOneAndLoads)
{
    auto device = Make<AmoDevice>("Own");
    auto hall = StandIn::AddFunctionChannel(Dom(), *device, "Hall", SCENE_SET);
    Register(*hall, Guid(7));
    // The controller is expected at position 2 of the data points that the added channel brings
    // along.
    auto hallController = hall->DataPoints().GetObjectAt_ptr<AmoMapDP>(2);
    auto bright = hallController->CreateSceneWithNumber_ptr(1, 0, true);
    bright->SetName("Bright");
    Send(*bright, *dim, "90");
    bright->FindDestination(dim->GetObjectID())->delay = 3;
    const fs::path file = configRoot / "hall.xml";
    // In this layout conf:SceneSet itself has a name, an enabled flag and a data point list, and
    // each value sits inside its scene. GUID 7 leads the rewrite to Hall instead of the fixture's
    // channel.
    WriteFile(file, "<conf:Channel><conf:LogicalName>Hall</conf:LogicalName><conf:EntityId>" + Guid(7) +
                        "</conf:EntityId><conf:Enabled>true</conf:Enabled><conf:Configuration><conf:SceneSet>"
                        "<conf:Name>Hall</conf:Name><conf:Enabled>true</conf:Enabled>"
                        "<conf:DataPoints>urn:dim</conf:DataPoints><conf:Scenes><conf:Scene><conf:Number>1</conf:Number>"
                        "<conf:Name>Bright</conf:Name><conf:SceneEntries><conf:Id>urn:dim</conf:Id><conf:Value>90"
                        "</conf:Value><conf:Delay>3</conf:Delay></conf:SceneEntries></conf:Scene></conf:Scenes>"
                        "</conf:SceneSet></conf:Configuration></conf:Channel>");
    ASSERT_TRUE(RewriteFile(ChannelDescription(), file, record));
    const std::string out = ReadFile(file);
    // The name is searched with its opening bracket, because conf:LogicalName still holds Hall and
    // must not count as a leftover.
    for (const char* gone : {"<conf:Name>Hall", "conf:DataPoints>", "conf:Number", "conf:SceneEntries"})
        EXPECT_EQ(out.find(gone), std::string::npos) << gone << "\n" << out;
    // The file is indented with one tab per level, so conf:SceneSet, two levels below the root,
    // has two tabs and its scenes have three.
    EXPECT_NE(out.find("<conf:SceneSet>\n\t\t\t<conf:Scene Index=\"1\" TriggerValue=\"1\">\n"
                       "\t\t\t\t<conf:Name>Bright</conf:Name>\n\t\t\t\t<conf:Enabled>true</conf:Enabled>\n"
                       "\t\t\t</conf:Scene>\n\t\t</conf:SceneSet>"),
              std::string::npos)
        << out;

    // Without clearing, the checks below would find the scene that was set up above even if the
    // load read nothing.
    hallController->ClearSceneSet(true, true);
    Lurn::EboConfigLib config;
    Lurn::ErrorMessageContainer messages;
    (void)config.AttachHost(&platform); // the stand-in is a platform
    config.SetErrorContainer(&messages);
    // An expectation rather than an assertion, so that a failed load still reaches the line that
    // detaches the container.
    EXPECT_TRUE(config.ProcessSceneSet({file.string(), *device})) << messages.ToString();
    // The messages are declared after the config and so destroyed before it. Detaching here, ahead
    // of the assertions that may leave the test early, keeps the config from holding a dead
    // pointer.
    config.SetErrorContainer(nullptr);
    auto back = hallController->GetSceneByNumber_ptr(1);
    // Asserted because the following lines dereference the scene; the same holds for the
    // destination below.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetName(), "Bright");
    ASSERT_TRUE(back->FindDestination(dim->GetObjectID()));
    EXPECT_EQ(back->FindDestination(dim->GetObjectID())->value.ToString(), "90");
    EXPECT_EQ(back->FindDestination(dim->GetObjectID())->delay, 3);
}

} // namespace
} // namespace SaveTest
