// What the host's change and save commands tell about the project files:
// a save hook that fails is named with its entry and file and fails the
// command; a file that no object has is refused; an entry is checked
// against what the entries before it do; and each change kind is kept,
// named as not kept by this file, or refused, as a fresh start shows.

#include "DomJson.h"
#include "MaskIds.h"
#include "SampleChangeFixture.h"

#include <boost/filesystem/operations.hpp>
#include <regex>

namespace {

namespace fs = boost::filesystem;
using nlohmann::json;

const std::string folder = "projects/$5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34";
const std::string alarmPart = "ed3b94e7-7622-5283-9c6d-b2aa2792650d";
const std::string location = "2f9a6c3e-8d1b-4e5f-9c7a-3b0e6d9f4c6c";
const std::string hallView = "c2e8a4f6-1b3d-4e7a-9f5c-6d2b8e0a4c17";
const std::string blindView = "e9b5d1a3-7c4f-4a2e-8b6d-0f3a9c5e1b28";
const std::string residents = "b41d7e2f-5c8a-4d3b-a6e9-1f0c2b7d9e53";
const std::string brightness = "37ee1d2e-3866-5f8c-99d3-069443a4b3ee";
const std::string livingSwitch = "31677474-abe3-5178-ad6c-55b78e451b76";
const std::string livingChannel = "29cb4700-76e9-5329-be08-c401e1416f9e";
const std::string gardenTimer = "3b1f6c2a-8e4d-4f7a-9c21-5d0e7a6b4f11";
const std::string ben = "8e2a5c7d-1f3b-4a6e-9c0d-4b7f2e8a1c92";

class ChangeReport : public TestSupport::SampleChangeTest {
protected:
    int Save(const std::string& file)
    {
        out.str(""), err.str("");
        return Host::SaveFiles(device->platform, device->config, file, active, out, err);
    }
    // The object of the model with the type and name, as JSON text.
    std::string Shown(const std::string& type, const std::string& name) const
    {
        const json model = Host::DomToJson(*device->platform.GetDom());
        for (const auto& object : model["objects"])
            if (object["type"] == type && object["name"] == name)
                return TestSupport::MaskIds(object.dump());
        return "none";
    }
    fs::path File(const std::string& relative) const { return active / relative; }
};

std::string Entry(const std::string& object, const std::string& field, const std::string& value)
{
    return R"({"object": ")" + object + R"(", ")" + field + R"(": )" + value + "}";
}

// A file that the rewriter cannot read stands for any file that cannot be
// rewritten (the tests run with every right, so a read-only folder would not do).
TEST_F(ChangeReport, AFailedSaveHookNamesItsEntryAndFileAndFailsTheCommand)
{
    const std::string timer = folder + "/projectparts/$a7792f35-60d4-5036-b43d-54c576d35e53/devices/"
                                       "$95a8f598-d4c0-590a-a2ce-8948d7db8804/subdevices/"
                                       "$f115008f-1d70-5d52-be2f-521cdf4af87c/channels/$" + gardenTimer + ".xml";
    const std::string project = folder + ".xml";
    TestSupport::WriteFile(File(timer), "<conf:Channel");
    TestSupport::WriteFile(File(project), "no XML");
    EXPECT_EQ(Change("[" + Entry(blindView, "entityName", "\"Blind\"") + "," +
                     Entry(gardenTimer, "timer", R"({"number": 1, "enabled": false})") + "]"),
              1);
    const std::string report = err.str();
    // The first entry's own file is saved; the project file that it asks for is not.
    EXPECT_NE(out.str().find("changed " + folder + "/channelviews/$" + blindView + ".xml"), std::string::npos)
        << out.str();
    // Each names the errors that the hook logged.
    EXPECT_TRUE(std::regex_search(report, std::regex("Change 1: the save of the project file failed: [^\n]*Failed to "
                                                     "save file \"projects/\\$[-0-9a-f]+\\.xml\"")))
        << report;
    EXPECT_NE(report.find("Change 2: the save of Channel \"Garden Timer\" (" + timer + ") failed: "), std::string::npos)
        << report;

    // The save command reports the same way.
    EXPECT_EQ(Save(File(timer).string()), 1);
    EXPECT_NE(err.str().find("The save of Channel \"Garden Timer\" (" + timer + ") failed"), std::string::npos)
        << err.str();
    EXPECT_EQ(Save(""), 1);
    EXPECT_NE(err.str().find("The save of the project file failed"), std::string::npos) << err.str();
}

TEST_F(ChangeReport, SaveRefusesAFileThatNoObjectHas)
{
    const auto files = Files();
    for (const fs::path& file : {File(folder + "/$missing.xml"), File(folder), File(folder + "/"), active,
                                 File(folder + "/channelviews/$" + hallView + "/missing.xml")}) {
        EXPECT_EQ(Save(file.string()), 1) << file;
        EXPECT_NE(err.str().find("No object of the project has the file " + file.string()), std::string::npos)
            << file << ": " << err.str();
    }
    EXPECT_EQ(Files(), files);
    // The project file itself is one to save.
    EXPECT_EQ(Save(File(folder + ".xml").string()), 0) << err.str();
}

// Each entry is checked against what the entries before it do.
TEST_F(ChangeReport, AnEntryThatClashesWithAnEarlierOneIsRefused)
{
    const std::string carol = R"({"create": {"kind": "user", "name": "carol", "displayName": "Carol",
                                              "passwordHash": "9f86d081884c7d659a2feaa0c55ad015"}})";
    const std::pair<std::string, std::string> cases[] = {
        {"[" + Entry(hallView, "delete", "true") + "," + Entry(hallView, "entityName", "\"Back\"") + "]",
         "Change 2: object \"" + hallView + "\" is deleted by change 1"},
        {"[" + Entry(hallView, "delete", "true") + "," + Entry(hallView, "delete", "true") + "]",
         "Change 2: object \"" + hallView + "\" is deleted by change 1"},
        {"[" + Entry(hallView, "delete", "true") + "," +
             Entry(location, "associate", R"({"kind": "loc2chv", "with": ")" + hallView + R"("})") + "]",
         "Change 2: object \"" + hallView + "\" is deleted by change 1"},
        {"[" + carol + "," + Entry(hallView, "icon", "3") + "," + carol + "]",
         "Change 3: the user \"carol\" is created by change 1 already"},
    };
    const auto files = Files();
    for (const auto& [list, message] : cases) {
        EXPECT_EQ(Change(list), 1) << list;
        EXPECT_NE(err.str().find(message + ". Nothing was changed."), std::string::npos) << err.str();
    }
    EXPECT_EQ(Files(), files);
    EXPECT_NE(Shown("ChannelView", "Light Living"), "none");
}

// A user whose store entry cannot be written is not created: the command
// names the store and fails, and neither the model nor a file has the user.
TEST_F(ChangeReport, AUserIsNotCreatedWhenTheStoreCannotBeWritten)
{
    TestSupport::FailStoreWrites(device->platform.GetUserManager());
    const auto files = Files();
    EXPECT_EQ(Change(R"([{"create": {"kind": "user", "name": "carol", "displayName": "Carol",
                                      "passwordHash": "9f86d081884c7d659a2feaa0c55ad015"}}])"),
              1);
    EXPECT_NE(err.str().find("Change 1: the user store \"" + Auth::UserManager::StoreFile().string() +
                             "\" could not be written; user \"carol\" was not created.\n"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(Shown("User", "carol"), "none");
    EXPECT_EQ(Files(), files);
}

// Every change kind on the sample: kept (a fresh start has it), made but
// named as not kept by its file (a fresh start has the old state), or
// refused with nothing changed.
TEST_F(ChangeReport, EachChangeIsKeptNamedAsNotKeptOrRefused)
{
    enum Outcome { Kept, NotKept, Refused };
    struct Row {
        std::string list;
        Outcome outcome;
        std::string message;      // in the report
        std::string type = "", object = "", shown = ""; // the object's JSON after a fresh start holds this
    };
    const std::vector<Row> rows{
        {Entry(hallView, "entityName", "\"Hall\""), Kept, "", "ChannelView", "Light Living", R"("entityName":"Hall")"},
        {Entry(hallView, "parameter", R"({"set": "Visu", "key": "ShowTimer", "value": "false"})"), Kept, "",
         "ChannelView", "Light Living", R"("ShowTimer":"false")"},
        {Entry(alarmPart, "metadata", R"({"key": "VdsConformity", "value": "true"})"), Kept, "", "ProjectPart", "Alarm",
         R"("VdsConformity":"true")"},
        {Entry(ben, "associate", R"({"kind": "usr2grp", "with": ")" + residents + R"("})"), Kept, "", "User", "ben",
         R"("groups":[#])"},
        {Entry(hallView, "restricted", "true"), NotKept,
         "Change 1: \"restricted\" of \"" + hallView + "\" is not kept in the project file " + folder +
             "/channelviews/$" + hallView + ".xml: it has no element conf:UserRestricted",
         "ChannelView", "Light Living", R"("userRestricted":false)"},
        {Entry(hallView, "associate", R"({"kind": "chv2usr", "with": ")" + ben + R"("})"), NotKept,
         "restricts \"" + hallView + "\" to users, which is not kept", "ChannelView", "Light Living",
         R"("userRestricted":false)"},
        {Entry(blindView, "parameter", R"({"set": "Visu", "key": "ShowTimer", "value": "false"})"), NotKept,
         "keeps the set \"Visu\" only in the elements of conf:FunctionParameters, which has no element \"ShowTimer\"",
         "ChannelView", "Blind Living", R"("name":"Blind Living")"},
        {Entry(alarmPart, "metadata", R"({"key": "IsWexActive", "value": "true"})"), NotKept,
         "it has no element conf:IsWexActive", "ProjectPart", "Alarm", R"("metadata":{)"},
        {Entry(brightness, "knx", R"({"readGroupAddress": 10, "dataType": "5.001"})"), NotKept,
         "it has no element conf:KnxIntegration", "DeviceDP", "Brightness Default", R"("saveValue":true)"},
        {Entry(livingSwitch, "value", "\"true\""), NotKept, "the data point does not save its value"},
        {Entry(hallView, "rename", "\"Hall\""), Refused, "Change 1: no project file keeps an object's name", "", ""},
        {Entry(hallView, "visible", "false"), Refused, "no project file keeps \"visible\" of a", "", ""},
        {Entry(livingSwitch, "enabled", "false"), Refused, "no project file keeps \"enabled\" of a", "", ""},
        {Entry(brightness, "saveValue", "false"), Refused, "no project file keeps \"saveValue\" of a", "", ""},
        {Entry(brightness, "operations", R"({"write": false})"), Refused, "no project file keeps \"operations\" of a",
         "", ""},
        {Entry(alarmPart, "metadata", R"({"key": "Colour", "value": "red"})"), Refused,
         "no project file keeps the metadata \"Colour\" of a project part", "", ""},
        {Entry(hallView, "dissociate", R"({"kind": "chv2chn", "with": ")" + livingChannel + R"("})"), Refused,
         "no project file keeps a new channel of a channel view", "", ""},
        {Entry(location, "associate", R"({"kind": "prf2chv", "with": ")" + hallView + R"("})"), Refused,
         "association \"prf2chv\" does not fit these objects", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.list);
        const auto files = Files();
        const std::string before = row.object.empty() ? "" : Shown(row.type, row.object);
        const int status = Change("[" + row.list + "]");
        EXPECT_EQ(status, row.outcome == Refused ? 1 : 0) << err.str();
        if (row.outcome == Kept) {
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
        }
        if (row.outcome == NotKept) {
            EXPECT_NE(err.str().find("is not kept in the project file"), std::string::npos) << err.str();
        }
        if (row.outcome == Refused) {
            EXPECT_EQ(Files(), files);
        }
        Start();
        if (!row.object.empty()) {
            EXPECT_NE(Shown(row.type, row.object).find(row.shown), std::string::npos) << Shown(row.type, row.object);
            if (row.outcome == NotKept) {
                EXPECT_EQ(Shown(row.type, row.object), before);
            }
        }
    }
}

// An unrestricted view keeps no user pairs: they go on both sides, and a
// fresh start gives the view no user rights.
TEST_F(ChangeReport, AnUnrestrictedViewDropsItsUserPairs)
{
    const fs::path users = File(folder + "/channelviews/$" + blindView + "/users");
    ASSERT_FALSE(fs::is_empty(users));
    ASSERT_EQ(Change("[" + Entry(blindView, "restricted", "false") + "]"), 0) << err.str();
    EXPECT_TRUE(!fs::exists(users) || fs::is_empty(users));
    Start();
    const std::string view = Shown("ChannelView", "Blind Living");
    EXPECT_NE(view.find(R"("userRestricted":false)"), std::string::npos) << view;
}

} // namespace
