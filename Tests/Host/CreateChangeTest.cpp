// The host's "create" entries: refused entries change nothing, and a KNX
// data point of the device gets a file that the next load binds again.

#include "Lifecycle/EboConfigLib.h"

#include "ChangeList.h"
#include "DirectorySnapshot.h"
#include "ProjectSkeleton.h"
#include "SampleProject.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"
#include "DeviceStack.h"

#include <boost/filesystem/operations.hpp>
#include <sstream>

namespace {

namespace fs = boost::filesystem;
using nlohmann::json;
using TestSupport::Child;

class CreateEntries : public TestSupport::StandInTest {
protected:
    CreateEntries() : sample(dir.path / "base")
    {
        TestSupport::InstallSample(sample.base);
        EXPECT_TRUE(sample.Load());
    }
    int Change(const std::string& list)
    {
        out.str(""), err.str("");
        return Host::ApplyChanges(sample.platform, sample.config, json::parse(list), sample.base / "0", out, err);
    }

    TestSupport::TempDir dir;
    TestSupport::SampleDevice sample;
    std::ostringstream out, err;
};

TEST_F(CreateEntries, RefusedEntriesChangeNothing)
{
    const std::string kitchen = "urn:vak:chn:SmartServer.SmartServer:Light Kitchen";
    const std::string view = R"([{"create": {"kind": "channelView", "channel": ")" + kitchen +
                             R"(", "name": "V", "entityName": "V", "urn": "u")";
    const std::pair<std::string, std::string> cases[] = {
        {R"([{"create": {"kind": "tree"}}])", "Change 1: unknown kind \"tree\" to create"},
        {R"([{"create": {"kind": "user"}, "object": "x"}])", "Change 1: a \"create\" entry holds nothing else"},
        {R"([{"create": {"kind": "user", "name": "anna", "displayName": "A", "passwordHash": "h"}}])",
         "Change 1: a user \"anna\" exists already"},
        {R"([{"create": {"kind": "user", "name": "x", "displayName": "X", "password": "secret"}}])",
         "Change 1: unknown field \"password\" for a user"},
        {R"([{"create": {"kind": "user", "name": "x", "displayName": "X", "passwordHash": ""}}])",
         "Change 1: \"passwordHash\" must not be empty"},
        {R"([{"create": {"kind": "profile", "user": "nobody", "entityName": "N"}}])",
         "Change 1: no user \"nobody\" for the profile"},
        {R"([{"create": {"kind": "channelView", "channel": "no-such", "name": "V", "entityName": "V", "urn": "u"}}])",
         "Change 1: no channel with GUID or URN \"no-such\""},
        {view + R"(, "dataPointViews": [{"dataPoint": "Dim", "entityName": "D", "dataPointType": "t"}]}}])",
         "Change 1: channel \"Light Kitchen\" has no data point \"Dim\""},
        {view + R"(, "dataPointViews": [{"dataPoint": "Switch", "entityName": "D"}]}}])",
         "Change 1: missing field \"dataPointType\""},
        {view + R"(, "icon": 4294967296}}])", "Change 1: \"icon\" is out of range"},
        {R"([{"create": {"kind": "channelView", "channel": "urn:lurn:obj:touchpanel.frontdoor", "name": "V",
                         "entityName": "V", "urn": "u"}}])",
         "Change 1: no channel with GUID or URN \"urn:lurn:obj:touchpanel.frontdoor\""},
        {R"([{"create": {"kind": "objectRef", "urn": "urn:lurn:obj:unknown"}}])",
         "Change 1: \"urn:lurn:obj:unknown\" names no object outside the device"},
        {R"([{"create": {"kind": "objectRef", "urn": "urn:lurn:obj:touchpanel.doorbell"}}])",
         "Change 1: \"urn:lurn:obj:touchpanel.doorbell\" has a project file already"},
        {R"([{"create": {"kind": "objectRef", "urn": "urn:lurn:obj:touchpanel.frontdoor",
                         "knx": {"dataType": "0.000"}}}])",
         "is not a KNX datapoint type with a main number"},
        {R"([{"create": {"kind": "knxDataPoint", "channel": ")" + kitchen +
             R"(", "name": "Switch", "valueType": "Boolean", "dataPointType": "t", "knx": {"dataType": "1.001"}}}])",
         "Change 1: \"Switch\" has a project file already"},
        {R"([{"create": {"kind": "knxDataPoint", "channel": ")" + kitchen +
             R"(", "name": "Dim", "valueType": "Boolean", "dataPointType": "t", "knx": {"dataType": "1.001"}}}])",
         "Change 1: channel \"Light Kitchen\" has no KNX data point \"Dim\""},
        {R"([{"create": {"kind": "user", "name": "x", "displayName": "X", "passwordHash": "h"}},
             {"create": {"kind": "objectRef", "urn": "urn:lurn:obj:touchpanel.frontdoor", "colour": 1}}])",
         "Change 2: unknown field \"colour\" for a objectRef"},
    };
    const auto before = TestSupport::TakeSnapshot(sample.base, TestSupport::Folders::Listed).contents;
    const auto users = sample.platform.GetUserManager().GetUsers(Auth::Project).size();
    for (const auto& [list, message] : cases) {
        EXPECT_EQ(Change(list), 1) << list;
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
    }
    EXPECT_EQ(TestSupport::TakeSnapshot(sample.base, TestSupport::Folders::Listed).contents, before);
    EXPECT_EQ(sample.platform.GetUserManager().GetUsers(Auth::Project).size(), users);
    // Not even the reference of the object outside the device is made.
    EXPECT_EQ(sample.platform.GetDom()->Urns().GetId("urn:lurn:obj:touchpanel.frontdoor"), AMO_INVALID_ID);
}

// The sample's objects made on the device: the reload reads their files
// without a message beyond those the sample gives anyway, and each object
// is bound to its file again.
TEST_F(CreateEntries, TheReloadReadsTheNewFilesWithoutAMessage)
{
    fs::copy(fs::path(EBO_SOURCE_DIR) / "Samples" / "SmallHouse.root" / "opt", root.path / "opt",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const auto reload = [this] {
        Lurn::ErrorMessageContainer messages;
        sample.config.SetErrorContainer(&messages);
        EXPECT_TRUE(sample.config.Refresh(&sample.platform));
        sample.config.SetErrorContainer(nullptr);
        std::vector<std::string> texts;
        for (const auto& entry : messages.Entries())
            texts.push_back(entry.text);
        return texts;
    };
    const auto baseline = reload();
    ASSERT_EQ(Change(R"([
        {"create": {"kind": "user", "name": "carol", "displayName": "Carol", "passwordHash": "h-carol"}},
        {"create": {"kind": "channelView", "channel": "urn:vak:chn:SmartServer.SmartServer:Light Kitchen",
                    "name": "Light Kitchen", "entityName": "Kitchen light", "urn": "de.lurn.schema.functions.Light",
                    "parameters": {"Visu": {"ShowOnHomeScreen": "true"}},
                    "dataPointViews": [{"dataPoint": "Switch", "entityName": "Switch", "dataPointType": "Bool"}]}},
        {"create": {"kind": "objectRef", "urn": "urn:lurn:obj:touchpanel.frontdoor"}}])"),
              0)
        << err.str();
    ASSERT_EQ(Change(R"([{"create": {"kind": "profile", "user": "carol", "entityName": "Carol's"}}])"), 0) << err.str();
    EXPECT_EQ(reload(), baseline);
    // The hash reached the store and the project, and neither the log nor the journal.
    EXPECT_TRUE(sample.platform.GetUserManager().GetUserByName("carol").CheckPasswordAsHash("h-carol", Auth::Password));
    EXPECT_FALSE(Logged("h-carol"));
    for (const std::string& text : StandIn::Journal::Instance().Texts())
        EXPECT_EQ(text.find("h-carol"), std::string::npos) << text;

    const auto root = sample.platform.GetDomRoot();
    const auto view = std::dynamic_pointer_cast<AmoChannelView>(
        root->GetChannelViews_ptr()->GetObjectByName_ptr("Light Kitchen", AmoType::ChannelView));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->DPViews().GetSize(), 1u);
    EXPECT_EQ(view->GetParameter("Visu", "ShowTimer"), "true"); // the definition's default
    EXPECT_EQ(view->GetParameter("Visu", "ShowOnHomeScreen"), "true");
    const AmoObject* objects[] = {view.get(), view->DPViews().GetObjectAt_ptr(0, AmoType::DPView).get(),
                                  root->GetUsers_ptr()->GetObjectByName_ptr("carol", AmoType::User).get(),
                                  root->GetTypedElementRoot_ptr()->GetObjectByName_ptr("carol", AmoType::TypedElement).get(),
                                  sample.platform.GetObjectByUrn_ptr("urn:lurn:obj:touchpanel.frontdoor").get()};
    for (const AmoObject* object : objects) {
        ASSERT_TRUE(object);
        const fs::path file = sample.config.GetObjectPath(object);
        EXPECT_TRUE(fs::is_regular_file(file)) << object->GetName() << ": " << file;
    }
}

// The file of a view on a channel whose type the device stack does not
// give would fail the next load: no view is made.
TEST(ChannelWithoutType, GetsNoView)
{
    TestSupport::TempDir dir;
    Lurn::BasePlatform platform;
    StandIn::BuildDeviceStack(platform, json::parse(R"({"subDevices": [{"name": "Sub", "channels": [
        {"name": "Plain", "urn": "urn:vak:chn:Own.Server:Plain"}]}]})"));
    Lurn::EboConfigLib config;
    std::ostringstream out, err;
    const json change = json::parse(R"([{"create": {"kind": "channelView", "channel": "urn:vak:chn:Own.Server:Plain",
                                                    "name": "V", "entityName": "V", "urn": "u"}}])");
    EXPECT_EQ(Host::ApplyChanges(platform, config, change, dir.path, out, err), 1);
    EXPECT_NE(err.str().find("Change 1: channel \"Plain\" has no channel type for a view"), std::string::npos)
        << err.str();
    EXPECT_EQ(platform.GetDomRoot()->GetChannelViews_ptr()->GetSize(), 0u);
}

// The platform does not save the project file after a new object
// reference; the commissioning GUID is renewed all the same, and stored, so
// that the next export sends the new file.
TEST_F(CreateEntries, ANewReferenceRenewsTheCommissioningGuid)
{
    const std::string before = sample.config.GetProjectSettings().GetCommissioningGuid();
    ASSERT_EQ(Change(R"([{"create": {"kind": "objectRef", "urn": "urn:lurn:obj:touchpanel.frontdoor"}}])"), 0)
        << err.str();
    EXPECT_NE(out.str().find("created objectrefs/$"), std::string::npos) << out.str();
    Lurn::EboProjectSettings stored;
    ASSERT_TRUE(stored.Load(sample.base / "0"));
    EXPECT_NE(stored.GetCommissioningGuid(), before);
    EXPECT_EQ(stored.GetCommissioningGuid(), sample.config.GetProjectSettings().GetCommissioningGuid());
}

// A small project whose sub-device has one channel with two KNX data
// points that the device stack predefines and the project has no file for.
class KnxDataPointCreation : public TestSupport::StandInTest {
protected:
    KnxDataPointCreation()
    {
        Lurn::DeviceConfig::GetInstance().relatedProjectId = "p1";
        Lurn::DeviceConfig::GetInstance().relatedDeviceId = "Own";
        StandIn::BuildDeviceStack(platform, json::parse(R"({"subDevices": [{"name": "Sub", "channels": [
            {"name": "Light", "type": "de.lurn.schema.channels.Switch", "urn": "urn:vak:chn:Own.Server:Light",
             "dataPoints": [{"name": "Switch", "kind": "knx"}, {"name": "Status", "kind": "knx"}]}]}]})"));
        skeleton.Write();
        skeleton.WriteChannel(channelGuid, "Light", "de.lurn.schema.channels.Switch");
        config.Init(base.string().c_str());
        EXPECT_TRUE(config.Create(&platform, ""));
    }
    std::shared_ptr<AmoKnxDP> Switch() { return DataPoint("Switch"); }
    std::shared_ptr<AmoKnxDP> DataPoint(const std::string& name)
    {
        return std::dynamic_pointer_cast<AmoKnxDP>(
            std::dynamic_pointer_cast<AmoChannel>(platform.GetObjectByUrn_ptr("urn:vak:chn:Own.Server:Light"))
                ->DataPoints()
                .Get_ptr(name));
    }
    // Gives the data point its file, with the write group address.
    void Create(const std::string& name, int writeAddress)
    {
        std::ostringstream out, err;
        const json change = json::parse(R"([{"create": {"kind": "knxDataPoint", "channel": ")" + channelGuid +
                                        R"(", "name": ")" + name + R"(", "valueType": "Boolean",
            "dataPointType": "de.lurn.schema.datapoints.Bool",
            "knx": {"writeGroupAddress": )" + std::to_string(writeAddress) + R"(, "dataType": "1.001"}}}])");
        EXPECT_EQ(Host::ApplyChanges(platform, config, change, base / "0", out, err), 0) << err.str();
    }
    // A restart; the messages of its load.
    std::string Reload()
    {
        Lurn::ErrorMessageContainer messages;
        config.SetErrorContainer(&messages);
        EXPECT_TRUE(config.Refresh(&platform));
        config.SetErrorContainer(nullptr);
        return messages.ToString();
    }

    const std::string channelGuid = "3b1f6c2a-8e4d-4f7a-9c21-5d0e7a6b4f11";
    TestSupport::TempDir dir;
    fs::path base = dir.path / "base";
    TestSupport::ProjectSkeleton skeleton{base / "0"};
    Lurn::BasePlatform platform;
    Lurn::EboConfigLib config;
};

TEST_F(KnxDataPointCreation, TheNextLoadBindsTheNewFile)
{
    ASSERT_TRUE(config.GetObjectPath(Switch().get()).empty());
    std::ostringstream out, err;
    const json change = json::parse(R"([{"create": {"kind": "knxDataPoint", "channel": ")" + channelGuid + R"(",
        "name": "Switch", "valueType": "Boolean", "dataPointType": "de.lurn.schema.datapoints.Bool",
        "operations": {"read": true, "write": true},
        "knx": {"readGroupAddress": 2561, "writeGroupAddress": 2562, "dataType": "1.001", "sizeInBit": 1,
                "listenerGroupAddresses": [10]}}}])");
    ASSERT_EQ(Host::ApplyChanges(platform, config, change, base / "0", out, err), 0) << err.str();
    const fs::path file = config.GetObjectPath(Switch().get());
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.parent_path(), skeleton.SubDevice() / "channels" / ("$" + channelGuid) / "knxdatapoints");
    EXPECT_NE(out.str().find("created " + fs::path(file).lexically_relative(base / "0").string()), std::string::npos)
        << out.str();

    // The reload starts from a cleared data point and reads it from the file.
    Lurn::ErrorMessageContainer messages;
    config.SetErrorContainer(&messages);
    ASSERT_TRUE(config.Refresh(&platform));
    config.SetErrorContainer(nullptr);
    EXPECT_TRUE(messages.Entries().empty()) << messages.ToString();
    const auto dataPoint = Switch();
    EXPECT_EQ(config.GetObjectPath(dataPoint.get()), file.string());
    EXPECT_EQ(dataPoint->GetValueType(), AmoValueType_Boolean);
    EXPECT_EQ(dataPoint->GetOperations(), 3);
    EXPECT_EQ(dataPoint->address, (KNXADR{2561, 2562, KNXDPT{1, 1, 1}, {10}}));
    EXPECT_EQ(dataPoint->GetExtras().extendedTypeUrn, "de.lurn.schema.datapoints.Bool");
}

// The names of new files are random and the file system lists them in an
// order of its own: after every restart each file configures the data
// point it was made for, whichever was made first.
TEST_F(KnxDataPointCreation, EachNewFileConfiguresItsOwnDataPointAfterARestart)
{
    const fs::path folder = skeleton.SubDevice() / "channels" / ("$" + channelGuid) / "knxdatapoints";
    const std::map<std::string, int> addresses{{"Switch", 2561}, {"Status", 2562}};
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::string> order{"Switch", "Status"};
        if (round % 2)
            std::swap(order[0], order[1]);
        for (const std::string& name : order)
            Create(name, addresses.at(name));
        EXPECT_EQ(Reload(), "");
        for (const auto& [name, address] : addresses) {
            const auto dataPoint = DataPoint(name);
            EXPECT_EQ(dataPoint->address.write, address) << name;
            const std::string file = config.GetObjectPath(dataPoint.get());
            EXPECT_NE(TestSupport::ReadFile(file).find("<conf:LogicalName>" + name + "<"), std::string::npos) << name;
        }
        fs::remove_all(folder);
        EXPECT_EQ(Reload(), "");
    }
}

} // namespace
