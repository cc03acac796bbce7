/*
 * Each test writes a small project tree of XML and association files into a temporary directory,
 * lets the config loader walk one of its folders, and then checks the object model, the reported
 * messages and the log. The fixture prepares what the loader expects to find: a device with two
 * channels, their URNs and the definitions of their type. Objects refer to one another by URN,
 * GUID, name or href, so whatever a file refers to has to be in the model or the GUID map before
 * the walk that resolves it. Some tests fill the model directly instead and check the sorting and
 * the default profile views. The href check stands apart, as it calls a single function and
 * touches no files.
 */
#include "Lifecycle/EboConfigLib.h"
#include "Loader/ProjectHref.h"
#include "TempFile.h"

#include "ProjectXml.h"
#include "StandInFixture.h"
#include "TestGuid.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"
#include "DeviceStack.h"
#include "ChannelDefinitions/EboChannelDefinitionParser.h"
#include "Save/EboSave.h"
#include "XmlFileLoader.h"

#include <functional>

using Lurn::EboConfigLib;
using TestSupport::WriteFile;
namespace fs = boost::filesystem;

namespace {

using TestSupport::Association;
using TestSupport::Child;
using TestSupport::Element;
using TestSupport::HasMessage;

// The unpacked definitions of the device type "Server" 2.0: the channel type
// "Lamp" with the data points Switch (0) and Status (1).
const char* const DEFINITIONS = R"(<definitions><channels><channel><urn>Lamp</urn>
  <dataPoint><dataPointName>Switch</dataPointName><index>0</index><read/><write/></dataPoint>
  <dataPoint><dataPointName>Status</dataPointName><index>1</index><read/><event/></dataPoint>
</channel></channels></definitions>)";

// The constructor registers the first channel under this URN. A file that carries it resolves to
// that channel, while an unregistered one such as urn:vak:chn:X.Y:Z does not.
const char* const LIGHT = "urn:vak:chn:Own.Server:Light";

// GoogleTest builds a new fixture for each test, so object IDs, messages and files do not carry
// over from one test to the next. Within one test they do, which is why the tests that loop over
// cases clear up themselves.
class ChannelViews : public TestSupport::StandInTest {
protected:
    // The order matters here: the channels have to exist before their URNs can be registered,
    // since a registration needs the object ID.
    ChannelViews()
    {
        // Light has a type and two data points, in the order of the definitions above, so position
        // and index agree: Switch 0, Status 1. Clock has a function instead of a type and serves
        // as the timer channel.
        StandIn::BuildDeviceStack(platform, nlohmann::json::parse(R"({"subDevices": [{"name": "Sub", "channels": [
            {"name": "Light", "type": "Lamp", "dataPoints": [
                {"name": "Switch", "urn": "urn:vak:dp:Own.Server:Light:Switch"},
                {"name": "Status", "urn": "urn:vak:dp:Own.Server:Light:Status"}]},
            {"name": "Clock", "function": "Timer"}]}]})"));
        auto dom = platform.GetDom();
        auto sub = std::dynamic_pointer_cast<AmoDevice>(dom->GetRoot_ptr()->GetDevices_ptr()->GetObjectByName_ptr("Sub", AmoType::Device));
        // The positions follow the order of the JSON array: 0 is Light, 1 is Clock.
        light = sub->Channels().GetObjectAt_ptr<AmoChannel>(0);
        clock = sub->Channels().GetObjectAt_ptr<AmoChannel>(1);
        dom->Urns().Register(LIGHT, light->GetObjectID());
        dom->Urns().Register("urn:vak:chn:Own.Server:Clock", clock->GetObjectID());
        // Hidden first, so that a data point found visible after a run was made visible by that
        // run.
        for (std::size_t i = 0; i < light->DataPoints().GetCount(); ++i)
            light->DataPoints().GetObjectAt_ptr(i, 0)->SetVisible(false);

        // The folder names repeat the device type and version given to SetDevice in the next step,
        // so the two have to be changed together.
        WriteFile(root.path / "opt/userdata/tmp/channeldefinitions/Server/2.0/lamp.xml", DEFINITIONS);
        parser.SetDevice("Server", "2.0");
        // The model gets the address of a fixture member, which stays valid for the whole test
        // body.
        dom->channelDef = &parser;

        config.Init(base.string().c_str());
        // The ASSERT macros return from the function and cannot be used in a constructor. A
        // failure here is recorded and the setup goes on.
        EXPECT_TRUE(config.Create(&platform, ""));
        config.SetErrorContainer(&messages);
        // The GUID d1 is what the "devices" associations refer to. Server and 2.0 match the
        // definitions written above.
        config.AddDevice("d1", {"Own", "Server", "2.0"});
    }
    // Members are destroyed in reverse order, so messages goes before config. Without this reset
    // config would still hold the address of a destroyed container while it is being destroyed
    // itself.
    ~ChannelViews() override { config.SetErrorContainer(nullptr); }

    fs::path Active() const { return config.GetDownload()->GetActiveDirectory(); }
    // An object with the GUID v1 has the file $v1.xml here and, beside it, the folder $v1 for all
    // that belongs to it, such as data point views and associations.
    fs::path Views() const { return Active() / "projects" / "$p1" / "channelviews"; }

    // The id serves as GUID, as file name and as logical name, so a view written as "v1" is found
    // again with View("v1"). The extra text goes inside the root element, after the children that
    // each view gets.
    void WriteView(const std::string& id, const std::string& extra)
    {
        WriteFile(Views() / ("$" + id + ".xml"),
                  Element("ChannelView", Child("EntityId", id) + Child("EntityName", id + " entity") +
                                             Child("LogicalName", id) + Child("Urn", "urn:vak:chv:" + id) +
                                             Child("ChannelTypeUrn", "Lamp") + extra));
    }
    // The name decides which data point is meant: the index is looked up by it in the definitions,
    // so Switch gives 0, Status gives 1 and Dimmer is an error. The id only names the file and the
    // entity.
    void WriteDataPointView(const std::string& view, const std::string& id, const std::string& name,
                            const std::string& extra = "")
    {
        WriteFile(Views() / ("$" + view) / "datapointviews" / ("$" + id + ".xml"),
                  Element("DataPointView", Child("EntityId", id) + Child("EntityName", name + " entity") +
                                               Child("LogicalName", name) + Child("DataPointTypeUrn", "Bool") + extra));
    }
    // Each call makes a new loader and walks the whole folder again, so files left from an earlier
    // step of the same test are read once more.
    bool Run() { return config.ProcessChannelViews(Lurn::XmlFileLoader(Views())); }
    // The cast leaves the pointer empty when the object found is of another class.
    std::shared_ptr<AmoChannelView> View(const std::string& name)
    {
        return std::dynamic_pointer_cast<AmoChannelView>(
            platform.GetDomRoot()->GetChannelViews_ptr()->GetObjectByName_ptr(name, AmoType::ChannelView));
    }
    // The position counts the data point views within this view and is not the data point's index:
    // the one view below v2 is at position 0 and has index 1.
    std::shared_ptr<AmoDPView> DataPointView(AmoChannelView& view, std::size_t position)
    {
        return std::dynamic_pointer_cast<AmoDPView>(view.DPViews().GetObjectAt_ptr(position, AmoType::DPView));
    }

    TestSupport::TempDir dir;
    // Initialised from dir, so dir has to be declared before it.
    fs::path base = dir.path / "base";
    Lurn::BasePlatform platform;
    Lurn::EboChannelDefinitionParser parser;
    // Declared after platform, whose address it gets in Create, so it is destroyed first.
    EboConfigLib config;
    Lurn::ErrorMessageContainer messages;
    std::shared_ptr<AmoChannel> light;
    std::shared_ptr<AmoChannel> clock;
};

// Two views reach the same channel Light in two ways: v1 names it in ChannelUrn, v2 only has a
// data point view that names one of its data points. The odd spellings are part of the test:
// "aUTo" and "FALSE" show that case does not matter, "12abc" and "abc" how an icon ID is read.
TEST_F(ChannelViews, BindsViewsAndTheirDataPointViews)
{
    // Bound by its assignment type, with a timer channel and restricted users.
    WriteView("v1", Child("AssignmentType", "aUTo") + Child("ChannelUrn", LIGHT) + Child("IconId", "12abc") +
                        Child("UserRestricted", "true") +
                        R"(<conf:ParameterSets><conf:ParameterSet Set="Visu">)"
                        R"(<conf:Parameter Key="ShowTimer" Value="FALSE"/></conf:ParameterSet></conf:ParameterSets>)");
    // No DataPointUrn here: the data point follows from the bound channel and the name, so Switch
    // gives index 0 and the first data point of Light.
    WriteDataPointView("v1", "dv1", "Switch");
    // An href has no extension. The file read is this path below the active directory with .xml
    // added, and the logical name in it is that of the timer channel in the device.
    const std::string clockFile = "projects/$p1/projectparts/$pp1/devices/$d1/subdevices/$s1/channels/$ct";
    WriteFile(Active() / (clockFile + ".xml"), Element("Channel", Child("LogicalName", "Clock")));
    WriteFile(Views() / "$v1" / "functiontimerchannels" / "$t.assoc",
              Association({"channel", "ct", clockFile}, {"channelview", "v1"}));
    // Links uA alone. That uB is left out is what later gives bert his denied entry.
    WriteFile(Views() / "$v1" / "users" / "$u.assoc", Association({"user", "uA", "x/$uA"}, {"channelview", "v1"}));
    // Not bound: it finds its channel through its data point view.
    WriteView("v2", Child("IconId", "abc"));
    WriteDataPointView("v2", "dv2", "Status", Child("DataPointUrn", "urn:vak:dp:Own.Server:Light:Status"));

    // The users have to be known before the run, because the rights of a view are made while it is
    // read. carl differs from the other two in the last flag, and he is the one who gets no entry.
    config.AddEboUser("uA", {"anna", "", "", false, false, false, true, {}});
    config.AddEboUser("uB", {"bert", "", "", false, false, false, true, {}});
    config.AddEboUser("uC", {"carl", "", "", false, false, false, false, {}});

    ASSERT_TRUE(Run()) << messages.ToString();

    const auto v1 = View("v1");
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->channelId, light->GetObjectID());
    // The leading digits count: "12abc" gives 12, while "abc" has none and gives -1 below.
    EXPECT_EQ(v1->iconId, 12);
    EXPECT_EQ(v1->timerChannelId, clock->GetObjectID());
    // The parameter ShowTimer with the value FALSE puts the timer's channel ID into this list. The
    // timer stays bound to the view all the same.
    EXPECT_EQ(config.GetHiddenTimerChannelIds(), std::vector<std::uint32_t>{clock->GetObjectID()});
    // Both data points are visible again, although each view has a data point view for just one of
    // them: Switch below v1 and Status below v2.
    for (std::size_t i = 0; i < light->DataPoints().GetCount(); ++i)
        EXPECT_TRUE(light->DataPoints().GetObjectAt_ptr(i, 0)->IsVisible());
    ASSERT_EQ(v1->DPViews().GetSize(), 1u);
    const auto dv1 = DataPointView(*v1, 0);
    EXPECT_EQ(dv1->dataPointId, light->DataPoints().GetObjectIDAt(0));
    EXPECT_EQ(dv1->index, 0);
    // Data point views are entered in the GUID map too, under their EntityId.
    EXPECT_EQ(config.GetGuidIdMap().FindId("dv1"), dv1->GetObjectID());

    // Restricted users: the associated one allowed, the other denied, an
    // unrestricted one without an entry.
    const auto& rights = v1->rights.entries;
    // Exactly two entries for three users, so carl is in neither the allowed nor the denied ones.
    ASSERT_EQ(rights.size(), 2u);
    EXPECT_EQ(rights.at("//anna").allowed, 7u);
    EXPECT_EQ(rights.at("//bert").denied, 7u);

    const auto v2 = View("v2");
    ASSERT_TRUE(v2);
    // The channel found through the data point view is not stored in the view itself: v2 keeps the
    // ID that means no channel, although Light learns about v2 below.
    EXPECT_EQ(v2->channelId, 0xFFFFFFFFu);
    EXPECT_EQ(v2->iconId, -1);
    // Status has index 1 in the definitions. The check that follows finds v2 and not v1 in the
    // metadata, as there is room for one ID and the view read last stays.
    EXPECT_EQ(DataPointView(*v2, 0)->index, 1);
    // The channel found through the data point view; views in name order.
    EXPECT_EQ(light->GetMetaData("ChannelViewId"), std::to_string(v2->GetObjectID()));
}

// Each case leaves one faulty view in the folder. The run has to return false for the faults
// reported as warnings as well, not just for errors.
TEST_F(ChannelViews, BrokenViewsFailTheWalk)
{
    struct Case {
        const char* what;
        // Called in the loop and not while the table is built, so the files of a case appear after
        // the folder has been emptied.
        std::function<void()> write;
        // The whole text has to match, including the file name. In the case without a URN the file
        // says CHANNEL and the message says Channel, so the message does not echo the file's
        // spelling.
        std::string message;
        Lurn::SyslogSeverity severity;
    } cases[] = {
        {"no channel view", [&] { WriteFile(Views() / "$v9.xml", Element("Other", "")); },
         "Channel view is empty! File: $v9.xml", Lurn::SyslogSeverity::Error},
        {"no urn", [&] { WriteView("v9", Child("AssignmentSelection", "CHANNEL") + Child("AssignmentType", "auto")); },
         "Channelview 'v9 entity' has assignment selection 'Channel' but no channel URN set. File: $v9.xml",
         Lurn::SyslogSeverity::Warning},
        {"missing channel", [&] { WriteView("v9", Child("AssignmentType", "Auto") + Child("ChannelUrn", "urn:vak:chn:X.Y:Z")); },
         "Failed to get ID from URN 'urn:vak:chn:X.Y:Z'. File: $v9.xml", Lurn::SyslogSeverity::Warning},
        {"unknown data point name",
         [&] {
             // The channel and the DataPointUrn are both valid here. The name alone is unknown to
             // the definitions, and the URN does not make up for it.
             WriteView("v9", Child("AssignmentType", "Auto") + Child("ChannelUrn", LIGHT));
             WriteDataPointView("v9", "dv9", "Dimmer", Child("DataPointUrn", "urn:vak:dp:Own.Server:Light:Switch"));
         },
         "Failed to get data point index from name 'Dimmer'. File: $dv9.xml", Lurn::SyslogSeverity::Error},
        {"data point view without type",
         [&] {
             WriteView("v9", "");
             // Written by hand, as WriteDataPointView puts a DataPointTypeUrn into each file and
             // this case needs one without it.
             WriteFile(Views() / "$v9" / "datapointviews" / "$dv9.xml",
                       Element("DataPointView", Child("EntityId", "dv9") + Child("EntityName", "e") +
                                                    Child("LogicalName", "Switch")));
         },
         "Entity ID, entity name, logical name and type must not be empty. File: $dv9.xml",
         Lurn::SyslogSeverity::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the name v9, and some leave a folder $v9 with a data point view behind.
        // The next run would read that too.
        fs::remove_all(Views());
        // Otherwise a message from an earlier case could satisfy the check of this one.
        messages.Clear();
        c.write();
        EXPECT_FALSE(Run());
        EXPECT_TRUE(HasMessage(messages, c.message, c.severity)) << messages.ToString();
    }
}

// With the project's own channel definitions, a view or mapping selects the
// device of its "devices" association; a broken association file is
// reported by the reader and skipped.
TEST_F(ChannelViews, TheDevicesAssociationSelectsTheDefinitions)
{
    const fs::path project = Active() / "projects" / "$p1";
    // Views and mappings go through the same cases. The messages say "channel view" for both, so
    // one table of expected texts is enough.
    const struct Kind {
        const char* name;
        fs::path folder;
        const char* root;
        std::function<bool()> run;
    } kinds[] = {
        {"view", Views(), "ChannelView", [&] { return Run(); }},
        {"mapping", project / "channelmappings", "ChannelMapping",
         [&] { return config.ProcessChannelMappings(Lurn::XmlFileLoader(project / "channelmappings")); }},
    };
    // Two groups with different results. If no association leads to a known device, the run fails.
    // If the reader rejects the association file itself, there is a message but the run still
    // succeeds. The case of the own device is the one without any message.
    const struct Case {
        const char* what;
        // The name of the file in the "devices" folder. A file notes.txt does not count as an
        // association, so that case is the same as having none.
        const char* name;
        std::string content;
        bool result;
        std::string message; // empty: none
    } cases[] = {
        {"no association file", "notes.txt", "x", false,
         "Failed to find device association file to channel view. File: $x9.xml"},
        {"no device end", "$a.assoc", Association({"user", "uA", "u/$uA"}, {"channelview", "x9"}), false,
         "Failed to find device association to channel view. File: $x9.xml"},
        {"a device outside the project", "$a.assoc", Association({"channelview", "x9", "v/$x9"}, {"device", "d9"}), false,
         "Failed to find device with id d9 associated to channel view. File: $x9.xml"},
        {"the own device", "$a.assoc", Association({"device", "d1", "d/$d1"}, {"channelview", "x9"}), true, ""},
        {"not XML", "$a.assoc", "<Association", true, "Failed to load XML file: $a.assoc"},
        {"no association", "$a.assoc", "<association/>", true, "$a.assoc is not a valid association!"},
        {"three ends", "$a.assoc",
         R"(<Association><End href="a" cat="device" uid="d1"/><End href="b" cat="c" uid="u"/>)"
         R"(<End href="c" cat="c" uid="w"/></Association>)",
         true, "More then two End elements within association file $a.assoc"},
        {"an end without uid", "$a.assoc", R"(<Association><End href="a" cat="device" uid=""/></Association>)", true,
         "Invalid association $a.assoc: missing attributes."},
    };
    // A firmwares folder gives the project's own definitions.
    fs::create_directories(project / "firmwares");
    // Two kinds with eight cases each give sixteen runs on one config, so everything a check looks
    // at is reset at the start of each round.
    for (const auto& kind : kinds)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            fs::remove_all(kind.folder);
            messages.Clear();
            // The last check of the round also expects a log line to be absent, so lines from
            // earlier rounds must be gone.
            StandIn::LogSink::Instance().Clear();
            // The entity ID is view9 or mapping9, so a view and a mapping do not share a GUID
            // within the same config. The logical name and the file name are x9 for both.
            WriteFile(kind.folder / "$x9.xml",
                      Element(kind.root, Child("EntityId", std::string(kind.name) + "9") + Child("EntityName", "x9 entity") +
                                             Child("LogicalName", "x9") + Child("Urn", "urn:x9") +
                                             Child("ChannelTypeUrn", "Lamp")));
            // The folder $x9 belongs to the file $x9.xml through its name, for mappings just as
            // for views.
            WriteFile(kind.folder / "$x9" / "devices" / c.name, c.content);
            EXPECT_EQ(kind.run(), c.result) << messages.ToString();
            if (c.message.empty())
                EXPECT_TRUE(messages.Entries().empty()) << messages.ToString();
            else
                EXPECT_TRUE(HasMessage(messages, c.message)) << messages.ToString();
            // A device is chosen exactly when there is no message. The rejected files give a
            // successful run too, but no device, which the result alone would not show.
            EXPECT_EQ(Logged("Device for channelview 'x9': Server/2.0"), c.message.empty());
        }
}

// An href names the file below the active directory; one that is absolute
// or has a ".." component anywhere names none. A component is what lies
// between separators, so "..b" and a last ".." (followed by the extension)
// are plain names.
TEST(ProjectHref, RefusesHrefsThatLeaveTheProject)
{
    struct Case {
        const char* href;
        // The extension is added to the text as it is. So "a/.." becomes "a/...xml", whose last
        // part is a plain name, while "a/../" becomes "a/../.xml" and still has a ".." component,
        // so it is refused. An empty href is refused as well.
        const char* file; // below the active directory; nullptr: refused
    } const cases[] = {
        {"projects/$p1/channelviews/$v1", "projects/$p1/channelviews/$v1.xml"},
        {"a/./b", "a/./b.xml"},
        {"a/", "a/.xml"},
        {"a/..b", "a/..b.xml"},
        {"..a/b", "..a/b.xml"},
        {"a/..", "a/...xml"},
        {"..", "...xml"},
        {"", nullptr},
        {"/etc/x", nullptr},
        {"//net/x", nullptr},
        {"../x", nullptr},
        {"a/../b", nullptr},
        {"a//..//b", nullptr},
        {"a/../", nullptr},
        {"a/b/../../..", nullptr},
    };
    const fs::path active = "/base/0";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        const auto file = Lurn::ProjectPathFromHref(active, c.href);
        // ASSERT and not EXPECT, because the value is read next and an empty optional must not be
        // dereferenced.
        ASSERT_EQ(file.has_value(), c.file != nullptr);
        if (c.file) {
            // Compares the text and not the paths, since path equality works by components and
            // ignores repeated separators. It also shows that "a/./b" keeps its dot.
            EXPECT_EQ(file->native(), (active / c.file).native());
        }
    }
}

// A timer association whose href leaves the project is not followed.
TEST_F(ChannelViews, TimerHrefsStayInsideTheProject)
{
    // The file exists and names the timer channel, so the absolute href below does not fail merely
    // because there is nothing to read.
    const fs::path outside = dir.path / "outside";
    WriteFile(outside.string() + ".xml", Element("Channel", Child("LogicalName", "Clock")));
    WriteView("v1", "");
    WriteFile(Views() / "$v1" / "functiontimerchannels" / "$a.assoc",
              Association({"channel", "ct", "../outside/devices/$d1/x"}, {"channelview", "v1"}));
    WriteFile(Views() / "$v1" / "functiontimerchannels" / "$b.assoc",
              Association({"channel", "ct", outside.string()}, {"channelview", "v1"}));
    // A refused href is no failure: the run succeeds and the view is made, just without a timer
    // channel.
    ASSERT_TRUE(Run()) << messages.ToString();
    EXPECT_EQ(View("v1")->timerChannelId, 0xFFFFFFFFu);
}

TEST_F(ChannelViews, MappingsWithTheirDataPointViews)
{
    const fs::path folder = Active() / "projects" / "$p1" / "channelmappings";
    // The counterpart of WriteView for mappings, with another root element and URN prefix.
    const auto mapping = [&](const std::string& id, const std::string& extra) {
        WriteFile(folder / ("$" + id + ".xml"),
                  Element("ChannelMapping", Child("EntityId", id) + Child("EntityName", id + " entity") +
                                                Child("LogicalName", id) + Child("Urn", "urn:vak:chm:" + id) +
                                                Child("ChannelTypeUrn", "Lamp") + extra));
    };
    // The channel URN is enough to bind a mapping; no assignment type is given.
    mapping("m1", Child("ChannelUrn", LIGHT));
    WriteFile(folder / "$m1" / "datapointviews" / "$dm1.xml",
              Element("DataPointView", Child("EntityId", "dm1") + Child("EntityName", "e") +
                                           Child("LogicalName", "Status") + Child("DataPointTypeUrn", "Bool")));
    // A mapping without a channel URN is allowed. It is created and stays without a channel.
    mapping("m2", "");
    ASSERT_TRUE(config.ProcessChannelMappings(Lurn::XmlFileLoader(folder))) << messages.ToString();

    auto mappings = platform.GetDomRoot()->GetChannelMappings_ptr();
    auto m1 = std::dynamic_pointer_cast<AmoChannelMapping>(mappings->GetObjectByName_ptr("m1", AmoType::ChannelMapping));
    auto m2 = std::dynamic_pointer_cast<AmoChannelMapping>(mappings->GetObjectByName_ptr("m2", AmoType::ChannelMapping));
    ASSERT_TRUE(m1 && m2);
    EXPECT_EQ(m1->channelId, light->GetObjectID());
    // Mappings have their own metadata key, so a channel can hold the ID of a view and that of a
    // mapping side by side.
    EXPECT_EQ(light->GetMetaData("ChannelMappingId"), std::to_string(m1->GetObjectID()));
    ASSERT_EQ(m1->DPViews().GetSize(), 1u);
    auto dm1 = std::dynamic_pointer_cast<AmoDPView>(m1->DPViews().GetObjectAt_ptr(0, AmoType::DPView));
    EXPECT_EQ(dm1->dataPointId, light->DataPoints().GetObjectIDAt(1));
    // Found by name as for views: Status is index 1, and the data point is the second one of the
    // mapping's channel.
    EXPECT_EQ(dm1->index, 1);
    EXPECT_EQ(m2->channelId, 0xFFFFFFFFu);

    // The folder still holds m1 and m2, so the second walk reads them again. The unknown URN of m3
    // makes the whole call return false.
    mapping("m3", Child("ChannelUrn", "urn:vak:chn:X.Y:Z"));
    EXPECT_FALSE(config.ProcessChannelMappings(Lurn::XmlFileLoader(folder)));
    EXPECT_TRUE(HasMessage(messages, "Unknown channel Urn = urn:vak:chn:X.Y:Z. File: $m3.xml")) << messages.ToString();
}

TEST_F(ChannelViews, ConnectorsGatherChannelsAndMappings)
{
    const fs::path folder = Active() / "projects" / "$p1" / "channelconnectors";
    // Put straight into the model, without a file. The connector needs its object ID and an entry
    // in the GUID map, nothing else.
    auto mapping = platform.GetDomRoot()->GetChannelMappings_ptr()->AddChannelMapping_ptr("m", 0xFFFFFFFF, "Lamp", "u",
                                                                                           "e", "", 0xFFFFFFFF);
    // The associations name their targets by GUID, so these entries have to be there before the
    // connectors are read.
    ASSERT_TRUE(config.GetGuidIdMap().Insert("cLight", light->GetObjectID()));
    ASSERT_TRUE(config.GetGuidIdMap().Insert("mM", mapping->GetObjectID()));
    // There is no entity name here and the file is accepted: a connector needs its entity ID and
    // logical name, as the message at the end says.
    WriteFile(folder / "$k1.xml", Element("ChannelConnector", Child("EntityId", "k1") + Child("LogicalName", "Hall")));
    // Here the connector is the first end, in the other files it is the second. The end is picked
    // by its category, not by its place.
    WriteFile(folder / "$k1" / "channels" / "$a.assoc", Association({"channelconnector", "k1", "k/$k1"}, {"channel", "cLight"}));
    // cGone is not in the GUID map. The link is skipped with a log line, and the connector keeps
    // its other channel.
    WriteFile(folder / "$k1" / "channels" / "$b.assoc", Association({"channel", "cGone", "c/$cGone"}, {"x", "k1"}));
    // names a channel, not a mapping
    WriteFile(folder / "$k1" / "channelmappings" / "$c.assoc", Association({"channelmapping", "cLight", "c/$cLight"}, {"x", "k1"}));
    // This GUID leads to a real mapping. The one before it resolves as well, but to the ID of a
    // channel, so the lookup among the mappings finds nothing and the log shows that ID.
    WriteFile(folder / "$k1" / "channelmappings" / "$d.assoc", Association({"channelmapping", "mM", "m/$mM"}, {"x", "k1"}));
    ASSERT_TRUE(config.ProcessChannelConnectors(Lurn::XmlFileLoader(folder))) << messages.ToString();

    auto connector = std::dynamic_pointer_cast<AmoChannelConnector>(
        platform.GetDomRoot()->GetChannelConnectors_ptr()->GetObjectByName_ptr("Hall", AmoType::ChannelConnector));
    ASSERT_TRUE(connector);
    EXPECT_EQ(connector->Channels(), std::vector<std::uint32_t>{light->GetObjectID()});
    EXPECT_EQ(connector->ChannelMappings(), std::vector<std::uint32_t>{mapping->GetObjectID()});
    const std::string id = std::to_string(connector->GetObjectID());
    EXPECT_TRUE(Logged("Channel association cGone not found for channel " + id));
    EXPECT_TRUE(Logged("Channelmapping " + std::to_string(light->GetObjectID()) + " not found."));
    // Links that lead nowhere go to the log alone. They add no message and do not fail the call,
    // unlike a connector without its names.
    EXPECT_TRUE(messages.Entries().empty()) << messages.ToString();

    WriteFile(folder / "$k2.xml", Element("ChannelConnector", Child("EntityId", "k2")));
    EXPECT_FALSE(config.ProcessChannelConnectors(Lurn::XmlFileLoader(folder)));
    EXPECT_TRUE(HasMessage(messages, "Entity ID and logical name must not be empty. File: $k2.xml"));
}

TEST_F(ChannelViews, TypedElementsWithViewsProfilesAndLocations)
{
    // The view has to be in the model before the typed elements are read, because the room below
    // links to it.
    WriteView("v1", "");
    ASSERT_TRUE(Run()) << messages.ToString();
    // An element of type Profile and subtype User is tied to the user of the same name, so that
    // user has to exist first.
    platform.GetDomRoot()->GetUsers_ptr()->AddUser_ptr(0xFFFFFFFF, "anna");

    const fs::path folder = Active() / "projects" / "$p1" / "typedelements";
    // Takes the folder as an argument, since nesting is expressed by folders: an element in
    // $loc/typedelements becomes a child of loc.
    const auto element = [&](const fs::path& where, const std::string& id, const std::string& type,
                             const std::string& subtype, const std::string& extra = "") {
        WriteFile(where / ("$" + id + ".xml"),
                  Element("TypedElement", Child("EntityId", id) + Child("EntityName", id + " entity") +
                                              Child("LogicalName", id) + Child("Type", type) +
                                              Child("Subtype", subtype) + extra));
    };
    element(folder, "loc", "Location", "Building", Child("IconId", "7") + Child("Visible", "FALSE"));
    element(folder / "$loc" / "typedelements", "room", "Location", "Room");
    WriteFile(folder / "$loc" / "typedelements" / "$room" / "locationchannelviews" / "$a.assoc",
              "<Association><End href=\"projects/$p1/channelviews/$v1\" cat=\"channelview\" uid=\"v1\" "
              "sortindex=\"5\"/><End href=\"r\" cat=\"location\" uid=\"room\"/></Association>");
    // The walk notes this device link but does not bind it yet, as d1 is not in the GUID map at
    // this point.
    WriteFile(folder / "$loc" / "devices" / "$d.assoc", Association({"location", "loc", "t/$loc"}, {"device", "d1"}));
    element(folder, "anna", "Profile", "User");
    element(folder, "zone", "Zone", "Any");
    // Empty before the walk, so the profile found in the list later was put there by it.
    ASSERT_TRUE(config.GetTypedElements().empty());
    ASSERT_TRUE(config.ProcessTypedElements(Lurn::XmlFileLoader(folder), *platform.GetDomRoot()->GetTypedElementRoot_ptr()))
        << messages.ToString();

    auto top = platform.GetDomRoot()->GetTypedElementRoot_ptr();
    // These are loc and anna. The room is a child of loc and does not count here.
    EXPECT_EQ(top->GetSize(), 2u); // the zone creates nothing
    auto loc = std::dynamic_pointer_cast<AmoTypedElement>(top->GetObjectByName_ptr("loc", AmoType::TypedElement));
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->iconId, 7);
    EXPECT_FALSE(loc->IsVisible());
    auto room = std::dynamic_pointer_cast<AmoTypedElement>(loc->GetObjectByName_ptr("room", AmoType::TypedElement));
    ASSERT_TRUE(room);
    // The index comes from the sortindex attribute of the association and is kept as text.
    EXPECT_EQ(room->GetSortIndexByID(View("v1")->GetObjectID()), "5");
    ASSERT_EQ(config.GetLocationAssociations().size(), 1u);
    // One location with its list of device GUIDs, still unresolved.
    EXPECT_EQ(config.GetLocationAssociations()[0].second, std::vector<std::string>{"d1"});
    // Bound at the end of the walk, by GUID.
    ASSERT_TRUE(config.GetGuidIdMap().Insert("d1", light->GetObjectID()));
    // d1 came into the map after the walk, so the GUID is looked up in this call. In this test it
    // leads to the channel Light, and that is what the location then contains.
    ASSERT_TRUE(config.BindLocationAssociations());
    EXPECT_TRUE(loc->Contains(light->GetObjectID()));
    auto anna = platform.GetDomRoot()->GetUsers_ptr()->GetObjectByName_ptr<AmoUser>("anna");
    auto profile = top->GetObjectByName_ptr("anna", AmoType::TypedElement);
    EXPECT_EQ(anna->GetProfileID(), profile->GetObjectID());
    // The list holds the profile alone; neither location is in it.
    ASSERT_EQ(config.GetTypedElements().size(), 1u);
    EXPECT_EQ(config.GetTypedElements()[0], profile);

    // The lower-case type and subtype are recognised, since the element gets as far as the user
    // lookup. It fails there because there is no user bert.
    element(folder, "bert", "profile", "user");
    EXPECT_FALSE(config.ProcessTypedElements(Lurn::XmlFileLoader(folder), *top));
    EXPECT_TRUE(HasMessage(messages, "Failed to find user. Username: bert")) << messages.ToString();
}

// A location's links to channel view files: the files that the channel-view
// reader read, and others, which are read for the link (a file without its
// names gets the message and still links by its logical name); a missing or
// malformed file and an href out of the project link nothing.
TEST_F(ChannelViews, LocationLinksToViewFiles)
{
    WriteView("v1", "");
    WriteView("v2", "");
    ASSERT_TRUE(Run()) << messages.ToString();
    const fs::path project = Active() / "projects" / "$p1";
    // Its GUID is w but its logical name is v2. The link goes by the logical name, so the location
    // gets the view v2 that was read before.
    WriteFile(project / "other" / "$w.xml",
              Element("ChannelView", Child("EntityId", "w") + Child("EntityName", "w") + Child("LogicalName", "v2")));
    WriteFile(project / "other" / "$nameless.xml",
              Element("ChannelView", Child("EntityId", "n") + Child("LogicalName", "v2")));
    WriteFile(project / "other" / "$broken.xml", "<conf:ChannelView><conf:EntityId>");
    const std::string noNames = "Entity ID, entity name and logical name must not be empty. File: ";

    struct Case {
        // Used as GUID, name and file name of the location and also as the name of its association
        // file, so each message can be traced to its case.
        const char* name;
        // In the case "outside" the path would lead back to the existing file of v1. It is refused
        // for its ".." component, wherever the path ends.
        const char* href;
        // When this is empty, the attribute is left out of the file altogether.
        const char* sortindex;
        const char* view; // the view the location holds, if any
        bool message;
    } const cases[] = {
        {"read", "projects/$p1/channelviews/$v1", "5", "v1", false},
        {"unsorted", "projects/$p1/channelviews/$v2", "", "v2", false},
        {"unread", "projects/$p1/other/$w", "", "v2", false},
        {"nameless", "projects/$p1/other/$nameless", "", "v2", true},
        {"missing", "projects/$p1/other/$none", "", nullptr, false},
        {"malformed", "projects/$p1/other/$broken", "", nullptr, false},
        {"outside", "projects/$p1/../$p1/channelviews/$v1", "", nullptr, false},
    };
    const fs::path folder = project / "typedelements";
    for (const auto& c : cases) {
        const std::string id = c.name;
        WriteFile(folder / ("$" + id + ".xml"),
                  Element("TypedElement", Child("EntityId", id) + Child("EntityName", id) + Child("LogicalName", id) +
                                              Child("Type", "Location") + Child("Subtype", "Room")));
        WriteFile(folder / ("$" + id) / "locationchannelviews" / ("$" + id + ".assoc"),
                  std::string("<Association><End href=\"") + c.href + "\" cat=\"channelview\" uid=\"x\"" +
                      (*c.sortindex ? std::string(" sortindex=\"") + c.sortindex + "\"" : "") +
                      "/><End href=\"r\" cat=\"location\" uid=\"" + id + "\"/></Association>");
    }
    auto top = platform.GetDomRoot()->GetTypedElementRoot_ptr();
    // One walk reads all seven locations. It succeeds although three of the links lead nowhere.
    ASSERT_TRUE(config.ProcessTypedElements(Lurn::XmlFileLoader(folder), *top)) << messages.ToString();

    const auto views = platform.GetDomRoot()->GetChannelViews_ptr();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto location = std::dynamic_pointer_cast<AmoTypedElement>(top->GetObjectByName_ptr(c.name, AmoType::TypedElement));
        ASSERT_TRUE(location);
        EXPECT_EQ(location->GetSize(), c.view ? 1u : 0u);
        if (c.view) {
            const auto id = View(c.view)->GetObjectID();
            EXPECT_TRUE(location->Contains(id));
            // Without a sortindex the location takes over the index that the view has in the
            // collection of all views.
            EXPECT_EQ(location->GetSortIndexByID(id), *c.sortindex ? c.sortindex : views->GetSortIndexByID(id));
        }
        // The warning names the association file and not the view file behind it. It is expected
        // for one case and has to be absent in all others.
        EXPECT_EQ(HasMessage(messages, noNames + "$" + c.name + ".assoc", Lurn::SyslogSeverity::Warning), c.message);
    }
}

// A link in place of a view's folder is not followed: what lies behind it is
// not read as the view's data point views.
TEST_F(ChannelViews, ALinkInPlaceOfTheViewsFolderIsNotFollowed)
{
    WriteView("v1", "");
    const fs::path outside = dir.path / "outside";
    // A complete data point view that would be accepted in a real folder, so a count of 0 is due
    // to the link and not to the content.
    WriteFile(outside / "datapointviews" / "$dv1.xml",
              Element("DataPointView", Child("EntityId", "dv1") + Child("EntityName", "Switch entity") +
                                           Child("LogicalName", "Switch") + Child("DataPointTypeUrn", "Bool")));
    // Works because WriteView makes the file $v1.xml but no folder $v1; creating the link would
    // throw if that name were taken.
    fs::create_symlink(outside, Views() / "$v1");
    // The link is passed over without failing the run, and the view itself is still made.
    ASSERT_TRUE(Run()) << messages.ToString();
    ASSERT_TRUE(View("v1"));
    EXPECT_EQ(View("v1")->DPViews().GetSize(), 0u);
}

TEST_F(ChannelViews, LocationsOrderTheViewsAndTheTrades)
{
    // This local hides the fixture's member of the same name, which is a directory. The test about
    // profiles below does the same.
    auto root = platform.GetDomRoot();
    auto views = root->GetChannelViews_ptr();
    std::vector<std::shared_ptr<AmoChannelView>> v;
    // Twelve views, so that the numbers reach two digits. Sorted as text, "10" and "11" would come
    // between "1" and "2"; the expected order shows that they are compared as numbers.
    for (int i = 0; i < 12; ++i)
        v.push_back(views->AddChannelView_ptr("v" + std::to_string(i), 0xFFFFFFFF, "Lamp", "u", -1, "e", "", 0xFFFFFFFF));
    auto top = root->GetTypedElementRoot_ptr();
    // Found by this name, as is TradeCollection; the messages at the end show what happens without
    // them.
    auto locations = top->AddTypedElement_ptr("LocationCollection", "Collection", "x", -1, "e", "", 0xFFFFFFFF);
    // v11, then a location with v0..v9, then v10, then v0 once more
    locations->AddSorted(v[11].get(), "1");
    auto hall = locations->AddTypedElement_ptr("Hall", "Location", "Room", -1, "e", "", 0xFFFFFFFF);
    for (int i = 0; i < 10; ++i)
        hall->AddSorted(v[i].get(), std::to_string(i));
    locations->AddSorted(v[10].get(), "3");
    auto again = locations->AddTypedElement_ptr("Again", "Location", "Room", -1, "e", "", 0xFFFFFFFF);
    // v0 already has its number from the hall, so this second link must neither change it nor use
    // one up.
    again->AddSorted(v[0].get(), "1");
    auto trades = top->AddTypedElement_ptr("TradeCollection", "Collection", "x", -1, "e", "", 0xFFFFFFFF);
    auto light = trades->AddTypedElement_ptr("Light", "Trade", "x", -1, "e", "", 0xFFFFFFFF);
    // These indexes are replaced: afterwards the trade carries the numbers that the locations gave
    // to its views.
    light->AddSorted(v[10].get(), "a");
    light->AddSorted(v[11].get(), "b");
    auto nested = trades->AddTypedElement_ptr("Nested", "Trade", "x", -1, "e", "", 0xFFFFFFFF);
    nested->AddTypedElement_ptr("Below", "Trade", "x", -1, "e", "", 0xFFFFFFFF)->AddSorted(v[5].get(), "z");

    // This call has to come first, since the trades take over the sort indexes that it gives to
    // the views.
    config.SortChannelViewsByLocation();
    config.SortTradeChannelViews();

    // Depth first from "0"; a view met twice keeps its first number.
    std::vector<std::string> order;
    for (std::size_t i = 0; i < views->GetSize(); ++i)
        order.push_back(views->GetObjectAt_ptr(i)->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"v11", "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10"}));
    // v11 gets 0, v0 to v9 in the hall get 1 to 10, and v10 after the hall gets 11.
    EXPECT_EQ(views->GetSortIndexByID(v[9]->GetObjectID()), "10");
    EXPECT_EQ(light->GetSortIndexByID(v[10]->GetObjectID()), "11");
    EXPECT_EQ(light->GetSortIndexByID(v[11]->GetObjectID()), "0");
    // The trade still holds just its child trade; the view below that one is not moved up.
    EXPECT_EQ(nested->GetSize(), 1u);
    EXPECT_TRUE(messages.Entries().empty()) << messages.ToString();

    // Without the collections both report and change nothing.
    top->Delete(locations->GetObjectID());
    top->Delete(trades->GetObjectID());
    config.SortChannelViewsByLocation();
    config.SortTradeChannelViews();
    EXPECT_TRUE(HasMessage(messages, "LocationCollection not found in DOM."));
    EXPECT_TRUE(HasMessage(messages, "TradeCollection not found in DOM."));
}

} // namespace

namespace {

TEST_F(ChannelViews, ProfilesWithoutViewsGetTheHomeScreenViews)
{
    auto root = platform.GetDomRoot();
    auto views = root->GetChannelViews_ptr();
    std::vector<std::shared_ptr<AmoChannelView>> v;
    // The views v0 to v6, one for each value. "TRUE", "True" and "true" count, so v0, v1 and v6
    // are chosen. "1", "yes" and an empty value do not count, nor does a view without the
    // parameter, which is what nullptr stands for.
    for (const char* show : std::initializer_list<const char*>{"TRUE", "True", "1", "yes", "", nullptr, "true"}) {
        v.push_back(views->AddChannelView_ptr("v" + std::to_string(v.size()), 0xFFFFFFFF, "Lamp", "u", -1, "e", "",
                                              0xFFFFFFFF));
        if (show)
            v.back()->SetParameter("Visu", "ShowOnHomeScreen", show);
    }
    // Indexes that differ from the order of creation, so the checks can tell that a profile takes
    // over the view's own index.
    views->UpdateSortIndices({{v[0]->GetObjectID(), "30"}, {v[1]->GetObjectID(), "10"}, {v[6]->GetObjectID(), "20"}});
    auto top = root->GetTypedElementRoot_ptr();
    auto anna = top->AddTypedElement_ptr("anna", "Profile", "User", -1, "e", "", 0xFFFFFFFF);
    auto bert = top->AddTypedElement_ptr("bert", "profile", "user", -1, "e", "", 0xFFFFFFFF);

    // The views and anna filed in the project "p1" of the active directory
    // under GUIDs, as a load files them, and a saver that writes there.
    const std::string projectId = "p1";
    const std::string none;
    const fs::path projectRoot = Active();
    const std::map<std::uint32_t, std::string> noSubDevices;
    const Lurn::EboUsers noUsers;
    // config takes ownership of the saver, which works on config's own GUID and parent-child maps.
    // The entries made below are therefore visible to it.
    config.SetSaver(std::make_unique<Lurn::Ebo::EboSave>(Lurn::Ebo::EboDom{
        platform, platform.GetUserManager(), platform.GetDom().get(), config.GetGuidIdMap(), config.GetParentChildMap(),
        config.GetProjectSettings(), projectId, projectRoot, none, none, noSubDevices, none, none, noUsers,
        config.GetProjectMapsLock()}));
    // Gives an object the two entries under which a load would file it: from its GUID to its ID
    // and from its parent to it.
    const auto file = [&](const AmoObject& object, const AmoObject& parent, unsigned n) {
        EXPECT_TRUE(config.GetGuidIdMap().Insert(TestSupport::Guid(n), object.GetObjectID()));
        EXPECT_TRUE(config.GetParentChildMap().Insert(parent.GetObjectID(), object.GetObjectID()));
    };
    for (unsigned i = 0; i < v.size(); ++i)
        file(*v[i], *views, i);
    // The number 10 keeps clear of the views' GUIDs, which use 0 to 6. bert is not entered at all.
    file(*anna, *top, 10);
    // As a load of the active directory asks for the mark of writes.
    fs::create_directories(Active());
    const fs::path mark = Active() / Lurn::TempFile::writesMark;
    auto& writes = config.GetFileModificationAccess().Writes();
    writes.Directory(Active());

    // No profile without views: nothing changes and the saver is not asked.
    ASSERT_TRUE(config.GetTypedElements().empty());
    // Both profiles are in the model already, but not in the list of typed elements, and this call
    // works from that list.
    config.AddDefaultChannelViewsToProfiles();
    EXPECT_EQ(anna->GetSize(), 0u);
    EXPECT_FALSE(Logged("Updating associations for"));
    EXPECT_FALSE(fs::exists(mark));

    config.AddTypedElement(anna);
    config.AddTypedElement(bert);
    config.AddDefaultChannelViewsToProfiles();
    for (const auto& profile : {anna, bert}) {
        // bert gets the same three views in the model as anna. The difference between them shows
        // in the saver's log lines below.
        ASSERT_EQ(profile->GetSize(), 3u);
        EXPECT_EQ(profile->GetSortIndexByID(v[0]->GetObjectID()), "30");
        EXPECT_EQ(profile->GetSortIndexByID(v[1]->GetObjectID()), "10");
        EXPECT_EQ(profile->GetSortIndexByID(v[6]->GetObjectID()), "20");
    }
    EXPECT_TRUE(Logged("Updating associations for TypedElement 'anna' with data 'prf2chv'."));
    EXPECT_TRUE(Logged("No associations supported for object bert with data 'prf2chv'"));
    // The files were written: the mark stays for the next start.
    EXPECT_TRUE(fs::is_regular_file(mark));

    // anna's association files name the three views with their sort
    // indexes; each view holds the twin.
    const auto assocFiles = [](const fs::path& dir) {
        std::vector<fs::path> files;
        boost::system::error_code ec;
        // If the folder does not exist, the error code is set and the loop does not start. The
        // result is then an empty list and no exception.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".assoc")
                files.push_back(it->path());
        return files;
    };
    const fs::path annaFolder = Active() / "projects" / "$p1" / "typedelements" / ("$" + TestSupport::Guid(10));
    std::map<std::string, std::string> named; // view GUID -> sort index
    for (const fs::path& path : assocFiles(annaFolder / "profilechannelviews")) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(path.c_str())) << path;
        // The second End is the one that names the view. If it were missing, pugixml would give
        // empty strings and the comparison of the maps would fail, without a crash here.
        const auto far = document.child("Association").child("End").next_sibling("End");
        named[far.attribute("uid").value()] = far.attribute("sortindex").value();
    }
    // Comparing the whole map also rules out files for views that were not chosen.
    EXPECT_EQ(named, (std::map<std::string, std::string>{
                         {TestSupport::Guid(0), "30"}, {TestSupport::Guid(1), "10"}, {TestSupport::Guid(6), "20"}}));
    for (unsigned i : {0u, 1u, 6u})
        EXPECT_EQ(assocFiles(Views() / ("$" + TestSupport::Guid(i)) / "profiles").size(), 1u) << i;

    // The next start swept and the next load finds the files written: it
    // writes nothing and leaves no mark, so the start after it walks nothing.
    fs::remove(mark);
    // Asks for the mark again, as at the start of the test, so its absence at the end means that
    // the second call wrote nothing.
    writes.Directory(Active());
    // Both profiles have their views by now, so none is left to be filled and the count of files
    // stays at three.
    config.AddDefaultChannelViewsToProfiles();
    EXPECT_EQ(assocFiles(annaFolder / "profilechannelviews").size(), 3u);
    EXPECT_FALSE(fs::exists(mark));
}

} // namespace
