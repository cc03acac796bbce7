// Round trips on the shipped sample through the host's change and save
// commands: the configuration object loads the sample, the changes go
// through the platform's save hooks, and a reload reads what was written.

#include "Lifecycle/EboConfigLib.h"

#include "ChangeList.h"
#include "DomJson.h"
#include "StandInFixture.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"
#include "DeviceConfig.h"
#include "DeviceStack.h"

#include <boost/filesystem/operations.hpp>
#include <csignal>
#include <map>
#include <pugixml.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using nlohmann::json;

const std::string project = "5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34";
const std::string alarmPart = "ed3b94e7-7622-5283-9c6d-b2aa2792650d";
const std::string location = "2f9a6c3e-8d1b-4e5f-9c7a-3b0e6d9f4c6c";
const std::string hallView = "c2e8a4f6-1b3d-4e7a-9f5c-6d2b8e0a4c17";
const std::string otherView = "e9b5d1a3-7c4f-4a2e-8b6d-0f3a9c5e1b28";

struct FileState {
    std::string content;
    std::time_t modified;
};

class SampleRoundTrip : public TestSupport::StandInTest {
protected:
    SampleRoundTrip()
    {
        const fs::path samples = fs::path(EBO_SOURCE_DIR) / "Samples";
        EXPECT_TRUE(StandIn::LoadDeviceStack(platform, samples / "SmallHouse.devicestack.json"));
        fs::create_directories(base);
        fs::copy(samples / "SmallHouse", active, fs::copy_options::recursive);
        auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
        deviceConfig.relatedProjectId = project;
        deviceConfig.relatedDeviceId = "SmartServer";
        config.Init(base.string().c_str());
        EXPECT_TRUE(config.Create(&platform, ""));
    }

    std::map<fs::path, FileState> Files() const
    {
        std::map<fs::path, FileState> files;
        for (fs::recursive_directory_iterator it(active), end; it != end; ++it)
            if (fs::is_regular_file(it->path()))
                files[it->path().lexically_relative(active)] = {TestSupport::ReadFile(it->path()),
                                                               fs::last_write_time(it->path())};
        return files;
    }
    // The files whose bytes differ, were created or were removed, sorted;
    // every other file but the rewritten ones keeps its time stamp too.
    static std::vector<std::string> Changed(const std::map<fs::path, FileState>& before,
                                            const std::map<fs::path, FileState>& after,
                                            const std::vector<std::string>& rewritten = {})
    {
        std::vector<std::string> changed;
        for (const auto& [path, state] : after) {
            const auto old = before.find(path);
            if (old == before.end() || old->second.content != state.content)
                changed.push_back(path.string());
            else if (std::find(rewritten.begin(), rewritten.end(), path.string()) == rewritten.end()) {
                EXPECT_EQ(old->second.modified, state.modified) << path << " was touched";
            }
        }
        for (const auto& [path, state] : before)
            if (!after.count(path))
                changed.push_back("-" + path.string());
        std::sort(changed.begin(), changed.end());
        return changed;
    }
    int Change(const json& changes)
    {
        out.str(""), err.str("");
        return Host::ApplyChanges(platform, config, changes, active, out, err);
    }
    int Save(const std::string& file = "")
    {
        out.str(""), err.str("");
        return Host::SaveFiles(platform, config, file, active, out, err);
    }
    // The object model after a reload, with the ids that the reload hands
    // out masked, and the member lists of groups, which gather the users
    // of every load so far.
    std::string Model()
    {
        EXPECT_TRUE(config.Refresh(&platform));
        const std::string text =
            std::regex_replace(Host::DomToJson(*platform.GetDom()).dump(), std::regex("\\b1[0-9]{6}\\b"), "#");
        return std::regex_replace(text, std::regex("\"project\":\\{\"users\":\\[[^\\]]*\\]\\}"), "members");
    }
    std::string Part(const std::string& guid) const
    {
        return "projects/$" + project + "/projectparts/$" + guid + ".xml";
    }

    TestSupport::TempDir dir;
    fs::path base = dir.path / "base";
    fs::path active = base / "0";
    Lurn::BasePlatform platform;
    Lurn::EboConfigLib config;
    std::ostringstream out, err;
};

TEST_F(SampleRoundTrip, WholeSaveWithoutChangeKeepsTheModel)
{
    const std::string before = Model();
    const std::string guid = config.GetProjectSettings().GetCommissioningGuid();
    ASSERT_EQ(Save(), 0) << err.str();
    EXPECT_NE(config.GetProjectSettings().GetCommissioningGuid(), guid);
    EXPECT_EQ(Model(), before);
    // A second whole save changes nothing but what the first one rewrote.
    const std::vector<std::string> rewritten{"eboproject.vak", "projects/$" + project + ".xml",
                                             Part("a7792f35-60d4-5036-b43d-54c576d35e53"), Part(alarmPart)};
    const auto files = Files();
    ASSERT_EQ(Save(), 0) << err.str();
    for (const auto& path : Changed(files, Files(), rewritten))
        EXPECT_NE(std::find(rewritten.begin(), rewritten.end(), path), rewritten.end()) << path;
}

TEST_F(SampleRoundTrip, OneChangeTouchesOnlyItsFiles)
{
    const auto files = Files();
    const std::string guid = config.GetProjectSettings().GetCommissioningGuid();
    ASSERT_EQ(Change(json::parse(R"([{"object": ")" + alarmPart +
                                 R"(", "metadata": {"key": "VdsConformity", "value": "true"}}])")),
              0)
        << err.str();
    const std::vector<std::string> expected{"eboproject.vak", "projects/$" + project + ".xml", Part(alarmPart)};
    EXPECT_EQ(Changed(files, Files(), expected), expected);
    EXPECT_NE(out.str().find("changed " + Part(alarmPart)), std::string::npos) << out.str();
    EXPECT_NE(config.GetProjectSettings().GetCommissioningGuid(), guid);
    EXPECT_NE(TestSupport::ReadFile(active / Part(alarmPart)).find("<conf:VdsConformity>true</conf:VdsConformity>"),
              std::string::npos);
    EXPECT_NE(Model().find("\"VdsConformity\":\"true\""), std::string::npos);
}

// One change per file kind on the device: the texts its file holds after
// the save, and what the reload reads back.
TEST_F(SampleRoundTrip, ViewTypedElementAndUserChangesReload)
{
    const std::string anna = "3c6f1d2e-7a4b-4e59-8b1c-2d9e5f0a7b61";
    const std::string folder = "projects/$" + project;
    struct Case {
        std::string changes;
        std::string file;
        std::vector<std::string> texts;
        std::vector<std::string> model;
    };
    const std::vector<Case> cases{
        {R"([{"object": ")" + hallView + R"(", "entityName": "Hall light"}, {"object": ")" + hallView +
             R"(", "icon": -1}, {"object": ")" + hallView +
             R"(", "parameter": {"set": "Visu", "key": "ShowTimer", "value": "false"}}])",
         folder + "/channelviews/$" + hallView + ".xml",
         {"<conf:EntityName>Hall light</conf:EntityName>", "<conf:IconId>-1</conf:IconId>",
          "<conf:FunctionParameters ParameterSet=\"Visu\"/>", "<conf:ParameterSet Set=\"Visu\">",
          "<conf:Parameter Key=\"ShowTimer\" Value=\"false\"/>"},
         {"\"entityName\":\"Hall light\"", "\"iconId\":-1", "\"ShowTimer\":\"false\""}},
        {R"([{"object": ")" + otherView + R"(", "restricted": false}])", folder + "/channelviews/$" + otherView + ".xml",
         {"<conf:UserRestricted>False</conf:UserRestricted>"},
         {"\"userRestricted\":false"}},
        {R"([{"object": ")" + location + R"(", "entityName": "Lounge"}, {"object": ")" + location +
             R"(", "icon": 0}, {"object": ")" + location +
             R"(", "parameter": {"set": "Visu", "key": "ShowOnHomeScreen", "value": "true"}}])",
         folder + "/typedelements/$0e4b7d2a-9c6f-4d3b-8a1e-5f2c9b6d3a5b/typedelements/$" + location + ".xml",
         {"<conf:EntityName>Lounge</conf:EntityName>", "<conf:IconId>0</conf:IconId>",
          "<conf:TypedElementParameters ParameterSet=\"Visu\">",
          "<ShowOnHomeScreen ParameterSet=\"Visu\">true</ShowOnHomeScreen>"},
         {"\"entityName\":\"Lounge\"", "\"ShowOnHomeScreen\":\"true\""}},
        {R"([{"object": ")" + anna + R"(", "entityName": "Anna W."}, {"object": ")" + anna +
             R"(", "passwordChange": true}, {"object": ")" + anna +
             R"(", "parameter": {"set": "Alarm", "key": "UserId", "value": "7"}}, {"object": ")" + anna +
             R"(", "parameter": {"set": "WEX", "key": "EmailAddress", "value": "anna@example.org"}}])",
         folder + "/users/$" + anna + ".xml",
         {"<conf:EntityName>Anna W.</conf:EntityName>",
          "<conf:PinCode>e4413bf14e430a6f614791db55ebdbf793205fab4568fa498576935c14b49b0e</conf:PinCode>",
          "<conf:UserId ParameterSet=\"Alarm\">7</conf:UserId>",
          "<conf:Password>f01d6a59f8eec042e7e49ba314c79ccacc4a41b9f9c0192d4ca0967fb6dc2f70</conf:Password>",
          "<conf:PasswordNeedsChangeByUser>", "<conf:EmailAddress ParameterSet=\"WEX\">anna@example.org</conf:EmailAddress>"},
         {"\"displayName\":\"Anna W.\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(Change(json::parse(c.changes)), 0) << err.str();
        EXPECT_NE(out.str().find("changed " + c.file), std::string::npos) << out.str();
        const std::string text = TestSupport::ReadFile(active / c.file);
        std::size_t at = 0;
        for (const auto& expected : c.texts) {
            const auto found = text.find(expected, at);
            EXPECT_NE(found, std::string::npos) << expected << "\n" << text;
            at = found == std::string::npos ? at : found + expected.size();
        }
        EXPECT_EQ(text.find("<conf:PasswordNeedsChangeByUser>false"), std::string::npos);
        const std::string model = Model();
        for (const auto& expected : c.model)
            EXPECT_NE(model.find(expected), std::string::npos) << expected;
    }
    bool alarm = false;
    for (const auto& object : platform.GetDom()->GetObjectMap().All())
        if (auto* user = dynamic_cast<AmoUser*>(object.get()); user && user->GetName() == "anna")
            alarm = user->GetPasswordNeedsChangeByUser() && user->GetParameter("Alarm", "UserId") == "7" &&
                    user->GetParameter("WEX", "EmailAddress") == "anna@example.org";
    EXPECT_TRUE(alarm) << "the reload reads the user's parameters";
}

TEST_F(SampleRoundTrip, DeviceSettingsLandInTheProjectFile)
{
    ASSERT_EQ(Change(json::parse(R"([{"device": {"latitude": 48.5, "longitude": -9.25, "timeZoneId": -1,
                                                 "ntpActive": true, "ntpServer": "pool.example"}}])")),
              0)
        << err.str();
    const std::string text = TestSupport::ReadFile(active / ("projects/$" + project + ".xml"));
    for (const char* element : {"<conf:Latitude>48.500000</conf:Latitude>", "<conf:Longitude>-9.250000</conf:Longitude>",
                                "<conf:TimeZoneId>-1</conf:TimeZoneId>"})
        EXPECT_NE(text.find(element), std::string::npos) << element << "\n" << text;
    Lurn::DeviceConfig::GetInstance().latitude.reset();
    Model();
    EXPECT_EQ(Lurn::DeviceConfig::GetInstance().latitude, 48.5);
}

TEST_F(SampleRoundTrip, AssociationsOnBothSides)
{
    const fs::path locationFolder = active / ("projects/$" + project + "/typedelements/$0e4b7d2a-9c6f-4d3b-8a1e-5f2c9b6d3a5b/typedelements/$" + location + "/locationchannelviews");
    const fs::path viewFolder = active / ("projects/$" + project + "/channelviews/$" + hallView + "/locations");
    const auto count = [](const fs::path& dir) {
        return fs::is_directory(dir) ? std::distance(fs::directory_iterator(dir), fs::directory_iterator()) : 0;
    };
    ASSERT_EQ(count(locationFolder), 2);
    ASSERT_EQ(Change(json::parse(R"([{"object": ")" + location + R"(", "dissociate": {"kind": "loc2chv", "with": ")" +
                                 hallView + R"("}}])")),
              0)
        << err.str();
    EXPECT_EQ(count(locationFolder), 1);
    EXPECT_NE(TestSupport::ReadFile(fs::directory_iterator(locationFolder)->path()).find(otherView), std::string::npos);
    EXPECT_EQ(count(viewFolder), 0);

    ASSERT_EQ(Change(json::parse(R"([{"object": ")" + location + R"(", "associate": {"kind": "loc2chv", "with": ")" +
                                 hallView + R"(", "sortIndex": "7"}}])")),
              0)
        << err.str();
    EXPECT_EQ(count(locationFolder), 2);
    ASSERT_EQ(count(viewFolder), 1);
    const fs::path twin = fs::directory_iterator(viewFolder)->path();
    EXPECT_TRUE(fs::exists(locationFolder / twin.filename()));
    EXPECT_NE(TestSupport::ReadFile(twin).find("uaid=\"l2cv\""), std::string::npos);
    Model();
    auto loc = platform.GetDom()->GetObjectMap().All();
    bool found = false;
    for (const auto& object : loc)
        if (auto* element = dynamic_cast<AmoTypedElement*>(object.get()))
            for (std::size_t i = 0; i < element->GetSize(); ++i)
                if (auto member = element->GetObjectAt_ptr(i, AmoType::ChannelView);
                    member && element->GetSortIndexByID(member->GetObjectID()) == "7")
                    found = true;
    EXPECT_TRUE(found) << "the reload reads the new association";
}

TEST_F(SampleRoundTrip, DeletingAnObjectRemovesItsFilesOnly)
{
    const auto files = Files();
    ASSERT_EQ(Change(json::parse(R"([{"object": ")" + hallView + R"(", "delete": true}])")), 0) << err.str();
    const auto changed = Changed(files, Files());
    const std::string view = "projects/$" + project + "/channelviews/$" + hallView;
    for (const auto& path : changed) {
        const bool ownFile = path.rfind("-" + view, 0) == 0;
        const bool twin = path.rfind("-projects/$" + project + "/typedelements/", 0) == 0 &&
                          path.find("channelviews/") != std::string::npos;
        const bool projectFile = path == "eboproject.vak" || path == "projects/$" + project + ".xml";
        EXPECT_TRUE(ownFile || twin || projectFile) << path;
    }
    EXPECT_FALSE(fs::exists(active / (view + ".xml")));
    EXPECT_FALSE(fs::exists(active / view));
    EXPECT_TRUE(fs::exists(active / ("projects/$" + project + "/channelviews/$" + otherView + ".xml")));
}

TEST_F(SampleRoundTrip, BadListChangesNothing)
{
    const auto files = Files();
    const std::pair<std::string, std::string> cases[] = {
        {R"({"object": "x"})", "must be a JSON array"},
        {R"([{"object": "no-such-object", "rename": "x"}])", "Change 1: no object with GUID or URN \"no-such-object\""},
        {R"([{"object": ")" + alarmPart + R"(", "colour": "red"}])", "Change 1: unknown field \"colour\""},
        {R"([{"object": ")" + alarmPart + R"(", "enabled": "yes"}])", "Change 1: field \"enabled\" has a value of the wrong type"},
        {R"([{"object": ")" + alarmPart + R"(", "metadata": {"key": "UseKnx", "value": "false"}},
             {"device": {"latitude": "north"}}])", "Change 2: field \"latitude\" has a value of the wrong type"},
        {R"([{"object": ")" + alarmPart + R"(", "associate": {"kind": "loc2chv", "with": ")" + hallView + R"("}}])",
         "Change 1: association \"loc2chv\" does not fit these objects"},
        {R"([{"object": ")" + hallView + R"(", "entityName": ""}])", "Change 1: \"entityName\" must not be empty"},
        {R"([{"object": ")" + hallView + R"(", "icon": 4294967296}])", "Change 1: \"icon\" is out of range"},
        {R"([{"object": ")" + alarmPart + R"(", "icon": 3}])", "Change 1: object \"" + alarmPart + "\" has no icon"},
        {R"([{"object": ")" + hallView + R"(", "sortIndex": "2"}])", "has no parent to be ordered in"},
        {R"([{"object": ")" + location + R"(", "parameter": {"set": "Visu", "key": "two words", "value": "1"}}])",
         "Change 1: parameter name \"two words\" is no valid element name"},
        {R"([{"object": ")" + location + R"(", "parameter": {"set": "Other", "key": "A", "value": "1"}}])",
         "keeps only parameters of the set \"Visu\""},
        {R"([{"object": "3c6f1d2e-7a4b-4e59-8b1c-2d9e5f0a7b61", "parameter": {"set": "Alarm", "key": "Colour", "value": "1"}}])",
         "has no parameter \"Colour\" in the set \"Alarm\""},
        {R"([{"object": ")" + hallView + R"(", "passwordChange": true}])", "has no password"},
    };
    for (const auto& [list, message] : cases) {
        EXPECT_EQ(Change(json::parse(list)), 1) << list;
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
    }
    EXPECT_TRUE(Changed(files, Files()).empty());
}

TEST_F(SampleRoundTrip, KilledWholeSaveLeavesEveryFileWhole)
{
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                Host::SaveFiles(platform, config, "", active, out, err);
        }
        usleep(std::uniform_int_distribution<int>(1000, 60000)(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        for (const auto& [path, state] : Files()) {
            if (path.extension() != ".xml")
                continue;
            pugi::xml_document document;
            EXPECT_TRUE(document.load_string(state.content.c_str())) << path << " is torn";
        }
    }
    EXPECT_TRUE(config.Refresh(&platform));
}

} // namespace
