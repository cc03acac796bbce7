// Objects made on the device through the host program's change command:
// their new files load at the next start without a message, a save of such
// a file finds its object again, and an export imported on a fresh device
// gives the same object model.

#include "HostDevice.h"
#include "MaskIds.h"
#include "StandInFixture.h"

#include <boost/filesystem/operations.hpp>
#include <nlohmann/json.hpp>

namespace {

namespace fs = boost::filesystem;
using HostTest::Created;
using HostTest::Device;
using HostTest::project;
using nlohmann::json;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

TEST(CreatedObjects, LoadAfterARestartAndTravelWithTheExport)
{
    TestSupport::TempDir work;
    HostTest::SaveProjectArchive(work / "sample.zip", HostTest::SampleFiles());

    const Device device(work.Path(), "device");
    device.Run("import sample.zip");
    const std::string folder = "projects/\\$" + project;
    WriteFile(work / "create.json", R"([
        {"create": {"kind": "user", "name": "carol", "displayName": "Carol Weber",
                    "passwordHash": "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
                    "passwordChange": true}},
        {"create": {"kind": "channelView", "channel": "urn:vak:chn:SmartServer.SmartServer:Light Kitchen",
                    "name": "Light Kitchen", "entityName": "Kitchen light", "urn": "de.lurn.schema.functions.Light",
                    "icon": 7, "parameters": {"Visu": {"ShowTimer": "false"}, "Alarm": {"Level": "2"}},
                    "dataPointViews": [{"dataPoint": "Switch", "entityName": "Kitchen light switch",
                                        "dataPointType": "de.lurn.schema.datapoints.Bool"}]}},
        {"create": {"kind": "objectRef", "urn": "urn:lurn:obj:touchpanel.frontdoor",
                    "knx": {"readGroupAddress": 2563, "dataType": "1.001", "sizeInBit": 1,
                            "listenerGroupAddresses": [7]}}}])");
    const std::string created = device.Run("change create.json");
    const auto users = Created(created, folder + "/users");
    const auto views = Created(created, folder + "/channelviews");
    const auto dpViews = Created(created, folder + "/channelviews/\\$[0-9a-f-]{36}/datapointviews");
    const auto references = Created(created, "objectrefs");
    ASSERT_EQ(users.size(), 1u) << created;
    ASSERT_EQ(views.size(), 1u) << created;
    ASSERT_EQ(dpViews.size(), 1u) << created;
    ASSERT_EQ(references.size(), 1u) << created;
    EXPECT_NE(created.find("changed projects/$" + project + ".xml"), std::string::npos) << created;
    // The hash, never a password in clear, is what the project holds.
    EXPECT_NE(ReadFile(device.Active() / users[0]).find("<conf:Password>9f86d0818"), std::string::npos);

    // The profile needs its user in the model; a later change of the new
    // view is a rewrite of its file, no second creation.
    const std::string viewGuid = fs::path(views[0]).stem().string().substr(1);
    WriteFile(work / "more.json", R"([
        {"create": {"kind": "profile", "user": "carol", "entityName": "Carol's home", "icon": 4}},
        {"object": ")" + viewGuid + R"(", "entityName": "Kitchen"}])");
    const std::string more = device.Run("change more.json");
    const auto profiles = Created(more, folder + "/typedelements");
    ASSERT_EQ(profiles.size(), 1u) << more;
    EXPECT_NE(more.find("changed " + views[0]), std::string::npos) << more;
    EXPECT_EQ(Created(more, folder + "/channelviews").size(), 0u) << more;

    // A fresh start reads every new file without an error.
    const std::string shown = device.Run("show");
    EXPECT_EQ(device.Log().find("[ERROR]"), std::string::npos) << device.Log();
    const json model = json::parse(shown);
    const auto find = [&model](const std::string& type, const std::string& name) {
        for (const auto& object : model["objects"])
            if (object["type"] == type && object["name"] == name)
                return object;
        return json();
    };
    const json view = find("ChannelView", "Light Kitchen");
    EXPECT_EQ(view["entityName"], "Kitchen");
    EXPECT_EQ(view["project"]["iconId"], 7);
    EXPECT_EQ(view["project"]["parameterSets"]["Alarm"]["Level"], "2");
    EXPECT_EQ(view["project"]["parameterSets"]["Visu"]["ShowTimer"], "false");
    // From the function's definition, with its default value.
    EXPECT_EQ(view["project"]["parameterSets"]["Visu"]["ShowOnHomeScreen"], "false");
    ASSERT_EQ(view["children"].size(), 1u) << view.dump();
    const json user = find("User", "carol");
    EXPECT_EQ(user["project"]["displayName"], "Carol Weber");
    EXPECT_EQ(user["project"]["passwordNeedsChangeByUser"], true);
    EXPECT_EQ(find("TypedElement", "carol")["entityName"], "Carol's home");
    const json reference = find("ObjectRef", "urn:lurn:obj:touchpanel.frontdoor");
    ASSERT_FALSE(reference.is_null());
    const json knx = model["knxAddresses"][std::to_string(reference["id"].get<int>())];
    EXPECT_EQ(knx["dpt"], "1.1");
    EXPECT_EQ(knx["read"], 2563);
    EXPECT_EQ(knx["listeners"], json::array({7}));
    // Each new file names its object again.
    for (const auto& file : {users[0], views[0], dpViews[0], references[0], profiles[0]})
        device.Run("save '" + (device.Active() / file).string() + "'");

    device.Run("export export.zip");
    const Device other(work.Path(), "other");
    other.Run("import export.zip");
    EXPECT_EQ(TestSupport::OrderFreeModel(json::parse(other.Run("show"))),
              TestSupport::OrderFreeModel(json::parse(device.Run("show"))));
}

} // namespace
