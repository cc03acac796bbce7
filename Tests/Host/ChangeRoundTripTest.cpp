// Changes of every kind that the host's change command takes, made on the
// shipped sample through the host program, then exported and imported on a
// fresh device: the fresh device shows the same object model.

#include "HostDevice.h"
#include "MaskIds.h"
#include "StandInFixture.h"

#include <boost/filesystem/operations.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using HostTest::Device;
using HostTest::project;
using nlohmann::json;

const std::string alarmPart = "ed3b94e7-7622-5283-9c6d-b2aa2792650d";
const std::string hallView = "c2e8a4f6-1b3d-4e7a-9f5c-6d2b8e0a4c17";
const std::string blindView = "e9b5d1a3-7c4f-4a2e-8b6d-0f3a9c5e1b28";
const std::string livingRoom = "2f9a6c3e-8d1b-4e5f-9c7a-3b0e6d9f4c6c";
const std::string lighting = "a5c2f7e1-4d9b-4c8e-a3f6-9d1b5e8a2f8e";
const std::string anna = "3c6f1d2e-7a4b-4e59-8b1c-2d9e5f0a7b61";
const std::string ben = "8e2a5c7d-1f3b-4a6e-9c0d-4b7f2e8a1c92";
const std::string residents = "b41d7e2f-5c8a-4d3b-a6e9-1f0c2b7d9e53";
const std::string garage = "1c7e4a9d-6b2f-4d8c-a5e3-8f0b2d6c9a6f";
const std::string garageSwitch = "7a4d1f6c-3b8e-4c2a-9d5f-2e6b0a8d4c8b";
const std::string brightnessDefault = "37ee1d2e-3866-5f8c-99d3-069443a4b3ee";
const std::string powerMeter = "a71da6d1-beb2-51c9-87aa-c558c9b8eefd";
const std::string powerMeterPower = "a3e285e8-edb1-568f-88a6-7311d78fc732";
const std::string gardenTimer = "3b1f6c2a-8e4d-4f7a-9c21-5d0e7a6b4f11";
const std::string eveningSwitchTimes = "a4d8e3b7-6c1a-4e9f-b2d5-8e3f1a7c9b33";
const std::string livingScenes = "d9b3f6e1-2a7c-4b8d-9e4f-1c6a3b5d8e44";
const std::string windowSequence = "e6a1c4d9-5f2b-4a3e-8d7c-9b2e4f1a6c55";

// One kind of change. The entries of a stage run as one change command
// after those of the stage before; "{user}", "{view}" and "{profile}" stand
// for the GUIDs of the objects that creations of earlier stages made.
// Each text of "shown" is in the changed device's model (compact JSON), or,
// after a "!", is not: the change took effect, so the comparison covers it.
struct Row {
    const char* kind;
    int stage;
    std::string entries; // JSON objects, separated by commas
    std::vector<std::string> shown;
};

std::string On(const std::string& object, const std::string& change)
{
    return R"({"object": ")" + object + R"(", )" + change + "}";
}

const Row rows[] = {
    {"create user", 1,
     R"({"create": {"kind": "user", "name": "carol", "displayName": "Carol Weber",
         "passwordHash": "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"}})",
     {R"("displayName":"Carol Weber")"}},
    {"create channel view", 1,
     R"({"create": {"kind": "channelView", "channel": "urn:vak:chn:SmartServer.SmartServer:Light Kitchen",
         "name": "Light Kitchen", "entityName": "Kitchen light", "urn": "de.lurn.schema.functions.Light", "icon": 7,
         "parameters": {"Visu": {"ShowTimer": "false"}, "Alarm": {"Level": "2"}},
         "dataPointViews": [{"dataPoint": "Switch", "entityName": "Kitchen light switch",
                             "dataPointType": "de.lurn.schema.datapoints.Bool"}]}})",
     {R"("entityName":"Kitchen light switch")", R"("Alarm":{"Level":"2"})"}},
    {"create object reference", 1,
     R"({"create": {"kind": "objectRef", "urn": "urn:lurn:obj:touchpanel.frontdoor",
         "knx": {"readGroupAddress": 2563, "dataType": "1.001", "sizeInBit": 1, "listenerGroupAddresses": [7]}}})",
     {R"("name":"urn:lurn:obj:touchpanel.frontdoor")", R"("listeners":[7],"read":2563)"}},
    // A KNX data point of the device stack gets its file back.
    // Its creation below gives the data point a new file.
    {"delete KNX data point", 1, On(powerMeterPower, R"("delete": true)"), {}},
    {"create KNX data point", 2,
     R"({"create": {"kind": "knxDataPoint", "channel": ")" + powerMeter + R"(", "name": "Power", "valueType": "Float",
         "dataPointType": "de.lurn.schema.datapoints.Power", "operations": {"read": true, "event": true},
         "knx": {"readGroupAddress": 2570, "dataType": "9.024"}}})",
     {R"("read":2570)"}},
    // The profile needs its user in the model, made by an earlier command.
    {"create profile", 2, R"({"create": {"kind": "profile", "user": "carol", "entityName": "Carol's home", "icon": 4}})",
     {R"("entityName":"Carol's home")"}},
    {"metadata", 1, On(alarmPart, R"("metadata": {"key": "VdsConformity", "value": "true"})"),
     {R"("VdsConformity":"true")"}},
    // The device's settings are not part of the model that show prints.
    {"device", 1,
     R"({"device": {"latitude": 48.5, "longitude": 9.25, "timeZoneId": 1, "ntpActive": true,
                    "ntpServer": "pool.example"}})",
     {}},
    // The hall view goes onto the home screen: a profile without channel
    // views of its own gets it at the next load. A user's parameters are
    // not printed.
    {"parameters", 1,
     On(hallView, R"("parameter": {"set": "Visu", "key": "ShowOnHomeScreen", "value": "true"})") + "," +
         On(livingRoom, R"("parameter": {"set": "Visu", "key": "ShowOnHomeScreen", "value": "true"})") + "," +
         On(anna, R"("parameter": {"set": "WEX", "key": "EmailAddress", "value": "anna@example.org"})") + "," +
         On(garage, R"("parameter": {"set": "Zone", "key": "Level", "value": "3"})"),
     {R"("Visu":{"ShowOnHomeScreen":"true","ShowTimer":"true"})", R"("Zone":{"Level":"3"})"}},
    {"entityName", 1,
     On(hallView, R"("entityName": "Hall light")") + "," + On(livingRoom, R"("entityName": "Lounge")") + "," +
         On(anna, R"("entityName": "Anna W.")"),
     {R"("entityName":"Hall light")", R"("entityName":"Lounge")", R"("displayName":"Anna W.")"}},
    {"icon", 1, On(hallView, R"("icon": 14)") + "," + On(livingRoom, R"("icon": 19)"),
     {R"("iconId":14)", R"("iconId":19)"}},
    {"restricted", 2, On("{view}", R"("restricted": true)"),
     {R"("userRestricted":true,"viewUrn":"de.lurn.schema.functions.Light")"}},
    // The model that show prints holds no typed element's place in its parent.
    {"sortIndex", 1, On(livingRoom, R"("sortIndex": "5")"), {}},
    {"passwordChange", 1, On(anna, R"("passwordChange": true)"), {R"("displayName":"Anna W.","groups":[],"passwordNeedsChangeByUser":true)"}},
    {"associate", 1,
     On(blindView, R"("associate": {"kind": "chv2usr", "with": ")" + ben + R"("})") + "," +
         On(ben, R"("associate": {"kind": "usr2grp", "with": ")" + residents + R"("})"),
     {R"("//ben":{"allowed":7,"denied":0})"}},
    {"dissociate", 1,
     On(livingRoom, R"("dissociate": {"kind": "loc2chv", "with": ")" + blindView + R"("})") + "," +
         On(blindView, R"("dissociate": {"kind": "chv2usr", "with": ")" + anna + R"("})") + "," +
         On(anna, R"("dissociate": {"kind": "usr2grp", "with": ")" + residents + R"("})"),
     {R"("displayName":"Anna W.","groups":[])", R"(!"//anna":{"allowed":7)"}},
    {"changeTracking", 1,
     On(garage, R"("changeTracking": {"changeId": "c-7", "state": "Success", "timestamp": "2026-01-02T03:04:05Z",
                                       "successConfigurationId": "s-1"})"),
     {R"("changeId":"c-7")"}},
    {"operations", 1, On(garageSwitch, R"("operations": {"read": true, "write": false, "event": true})"),
     {R"("operations":5)"}},
    {"value", 1, On(brightnessDefault, R"("value": "65")"), {R"("value":"65")"}},
    {"knx", 1,
     On(garageSwitch, R"("knx": {"readGroupAddress": 2562, "writeGroupAddress": 65535, "dataType": "1.002",
                                  "listenerGroupAddresses": [10, 20, 30]})"),
     {R"("read":2562,"readGroupAddress":"1/2/2","sizeInBit":0,"write":65535)"}},
    {"timer", 1,
     On(gardenTimer, R"("timer": {"number": 1, "timePart": {"type": "dawn", "offset": "00:20:00", "direction": "before",
         "atEarliest": "06:30"}, "recurrence": {"type": "weekly", "weekDays": "M-W-F--", "weekPeriodic": 2},
         "validity": {"beginDate": "2026-05-01", "endDate": "2026-08-31"}, "enabled": false, "triggerValue": 5})"),
     {R"("offset":-1200)"}},
    {"scene", 1,
     On(livingScenes, R"("scene": {"number": 2, "values": [
         {"dataPoint": "urn:lurn:dp:light-living.switch", "value": "true", "delay": 4, "exitValue": null},
         {"dataPoint": "urn:lurn:dp:blind-living.position", "exitValue": "40", "exitDelay": 9, "enabled": false}]})"),
     {R"("exitDelay":9,"exitValue":"40")"}},
    {"conditions", 1,
     On(eveningSwitchTimes, R"("conditions": {"operator": "or", "conditions": [
         {"watched": "urn:lurn:dp:presence.present", "type": "equal", "value": "false"},
         {"watched": "urn:lurn:dp:dimmer-dining.brightness", "type": "between", "value": "10", "value2": "50"}]})"),
     {R"("value2":"50")"}},
    {"sequence", 1,
     On(windowSequence, R"("sequence": {"restart": false, "operator": "or", "expressions": [
         {"operator": "or", "relations": [{"object": "urn:lurn:dp:window-kitchen.state", "trigger": "changedTo",
                                           "condition": "equal", "value": "false"}]}],
         "actions": [{"target": "urn:lurn:dp:light-kitchen.switch", "value": "false", "delay": 0}]})"),
     {R"("trigger":"changedTo")"}},
    {"changes of new objects", 2,
     On("{view}", R"("entityName": "Kitchen")") + "," + On("{user}", R"("passwordChange": true)") + "," +
         On(livingRoom, R"("associate": {"kind": "loc2chv", "with": "{view}", "sortIndex": "3"})"),
     {R"("entityName":"Kitchen")", R"("displayName":"Carol Weber","groups":[],"passwordNeedsChangeByUser":true)"}},
    // The load before this stage gave the new profile the hall view by
    // default; without it the profile keeps an empty channel-view folder,
    // which says that it shows no views.
    {"profile without views", 3,
     On("{profile}", R"("dissociate": {"kind": "prf2chv", "with": ")" + hallView + R"("})"),
     {R"("elementType":"Profile","iconId":4,"subtype":"User"})"}},
    {"delete", 3, On(lighting, R"("delete": true)"), {R"(!"name":"Lighting")"}},
};

std::string Replaced(std::string text, const std::map<std::string, std::string>& names)
{
    for (const auto& [name, guid] : names)
        for (std::size_t at; (at = text.find(name)) != std::string::npos;)
            text.replace(at, name.size(), guid);
    return text;
}

// What differs between two masked models, as a JSON patch.
std::string Difference(const std::string& from, const std::string& to)
{
    const auto parse = [](const std::string& text) { return json::parse(std::regex_replace(text, std::regex("#"), "0")); };
    return json::diff(parse(from), parse(to)).dump(1);
}

// Imports the sample on one device, applies the rows stage by stage and
// shows the model, then exports it as each archive kind and imports the
// export on a fresh device, which must show the same model.
void ExpectTheSameModelAfterTheRoundTrip(const std::vector<const Row*>& selected)
{
    TestSupport::TempDir work;
    // The garage's file holds a change tracking, as the planning tool
    // writes it, for the device to replace.
    auto files = HostTest::SampleFiles();
    std::string& garageFile = files.at("projects/$" + project + "/projectparts/$a7792f35-60d4-5036-b43d-54c576d35e53/"
                                       "devices/$95a8f598-d4c0-590a-a2ce-8948d7db8804/subdevices/"
                                       "$6ca6eb2f-f8d4-568f-9b5a-f5e18ac29101/genericcomponents/$" + garage + ".xml");
    garageFile.insert(garageFile.rfind("</conf:"),
                      "<conf:ConfigurationChangeTracking><conf:EboChangeId>old</conf:EboChangeId>"
                      "<conf:ConfigurationResult><conf:State>Pending</conf:State><conf:Timestamp/>"
                      "<conf:SuccessConfigurationId/></conf:ConfigurationResult></conf:ConfigurationChangeTracking>");
    HostTest::SaveProjectArchive(work / "sample.zip", files);
    const Device device(work.Path(), "device");
    device.Run("import sample.zip");

    const std::string folder = "projects/\\$" + project;
    std::map<std::string, std::string> names;
    for (int stage = 1; stage <= 3; ++stage) {
        std::string list;
        for (const Row* row : selected)
            if (row->stage == stage)
                list += (list.empty() ? "" : ",") + Replaced(row->entries, names);
        if (list.empty())
            continue;
        TestSupport::WriteFile(work / "changes.json", "[" + list + "]");
        const std::string output = device.Run("change changes.json");
        for (const auto& [name, kind] : {std::pair{"{user}", "users"}, {"{view}", "channelviews"},
                                         {"{profile}", "typedelements"}})
            if (const auto created = HostTest::Created(output, folder + "/" + kind); !created.empty()) {
                EXPECT_EQ(created.size(), 1u) << output;
                names[name] = fs::path(created[0]).stem().string().substr(1);
            }
    }
    const std::string model = device.Run("show");
    EXPECT_EQ(device.Log().find("[ERROR]"), std::string::npos) << device.Log();
    const std::string compact = json::parse(model).dump();
    for (const Row* row : selected)
        for (const std::string& text : row->shown) {
            SCOPED_TRACE(row->kind);
            if (text.front() == '!')
                EXPECT_EQ(compact.find(text.substr(1)), std::string::npos) << text;
            else
                EXPECT_NE(compact.find(text), std::string::npos) << text;
        }

    const std::string shown = TestSupport::OrderFreeModel(json::parse(model));
    for (const char* type : {"zip", "tar.gz"}) {
        SCOPED_TRACE(type);
        device.Run(std::string("export export --type ") + type);
        const Device fresh(work.Path(), std::string("fresh-") + type);
        fresh.Run("import export");
        const std::string again = TestSupport::OrderFreeModel(json::parse(fresh.Run("show")));
        EXPECT_TRUE(again == shown) << Difference(shown, again); // the patch, not two long dumps
    }
}

TEST(ChangeRoundTrip, ChangesOfEveryKindTravelWithTheExport)
{
    std::vector<const Row*> selected;
    for (const Row& row : rows)
        selected.push_back(&row);
    ExpectTheSameModelAfterTheRoundTrip(selected);
}

} // namespace
