// Round trips on the shipped sample through the host's change and save
// commands: the configuration object loads the sample, the changes go
// through the platform's save hooks, and a reload reads what was written.

#include "Lifecycle/EboConfigLib.h"

#include "ChangeList.h"
#include "PathText.h"
#include "DirectorySnapshot.h"
#include "DomJson.h"
#include "MaskIds.h"
#include "SampleProject.h"
#include "StandInFixture.h"
#include "TempFile.h"
#include "TextOrder.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "AmoCondition.h"
#include "AmoSequences.h"
#include "AmoTimer.h"
#include "BasePlatform.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <csignal>
#include <functional>
#include <pugixml.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using nlohmann::json;
using Lurn::Quoted;

// The GUID that names the project's file and its folder, as in "projects/$" + project + ".xml".
// The other GUIDs below name objects of the same sample, both as file names and as targets in
// change lists.
const std::string project = "5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34";
const std::string alarmPart = "ed3b94e7-7622-5283-9c6d-b2aa2792650d";
const std::string location = "2f9a6c3e-8d1b-4e5f-9c7a-3b0e6d9f4c6c";
const std::string hallView = "c2e8a4f6-1b3d-4e7a-9f5c-6d2b8e0a4c17";
const std::string otherView = "e9b5d1a3-7c4f-4a2e-8b6d-0f3a9c5e1b28";
const std::string knxPoint = "7a4d1f6c-3b8e-4c2a-9d5f-2e6b0a8d4c8b";

// Gives each test its own copy of the sample in a temporary folder, already loaded. Tests change
// the project through Change() or the object model, write it with Save(), and then look at the
// files through Files() and Changed() or at a reload through Model(). A new test should compare
// values from these helpers, because they leave out what differs from load to load.
class SampleRoundTrip : public TestSupport::StandInTest {
protected:
    // The members exist before this body runs, so sample already knows base, but the project's
    // files are there only after InstallSample(). Load() therefore has to come second.
    SampleRoundTrip()
    {
        // A failed load is only recorded here: a constructor cannot use the ASSERT macros, and a
        // non-fatal failure does not stop the test body from running. Later failures in the same
        // test may just follow from this one.
        TestSupport::InstallSample(base);
        EXPECT_TRUE(sample.Load());
    }

    TestSupport::Snapshot Files() const { return TestSupport::TakeSnapshot(active); }
    // The files whose bytes differ, were created or were removed, sorted;
    // every other file but the rewritten ones keeps its time stamp too. The
    // mark of writes that the first save after a load leaves is no project
    // file (the transfer tests check it).
    static std::vector<std::string> Changed(const TestSupport::Snapshot& before, const TestSupport::Snapshot& after,
                                            const std::vector<std::string>& rewritten = {})
    {
        // A removed file is listed with a leading "-", a changed or created one by its plain path.
        // Since "-" sorts before letters, removals come first in the result.
        std::vector<std::string> changed;
        for (const auto& [path, content] : after.contents) {
            if (path == Lurn::TempFile::writesMark)
                continue;
            // A path without an old entry is a created file. It takes the same branch as one with
            // other bytes, so callers cannot tell the two apart from the result.
            const auto old = before.contents.find(path);
            if (old == before.contents.end() || old->second != content)
                changed.push_back(path);
            else if (std::find(rewritten.begin(), rewritten.end(), path) == rewritten.end()) {
                // The stamp check records its failure here and does not add the path to the
                // result. A test can thus fail inside this helper although the returned list is as
                // expected. Files the save may replace with equal bytes belong in rewritten.
                EXPECT_EQ(before.stamps.at(path), after.stamps.at(path)) << path << " was touched";
            }
        }
        for (const auto& [path, content] : before.contents)
            if (!after.contents.count(path) && path != Lurn::TempFile::writesMark)
                changed.push_back("-" + path);
        // Sorting lets a caller compare the result with a literal list by ==, provided that list
        // is in the same order.
        std::sort(changed.begin(), changed.end());
        return changed;
    }
    // Applies a JSON list of changes and saves what it touches. The tests expect 0 on success and
    // 1 when the list is refused.
    int Change(const json& changes)
    {
        // Both streams are emptied first, so that out and err hold the text of the latest Change()
        // or Save() alone. Read them before the next call.
        out.str(""), err.str("");
        return Host::ApplyChanges(platform, config, changes, active, out, err);
    }
    // Without an argument the whole project is saved; with the path of a file, that file.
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
        // The reload replaces what the object model held by what the files say, so a change that
        // was not saved does not show in the result. The side effect matters as much as the
        // returned text: some tests call Model() for the reload alone.
        EXPECT_TRUE(config.Refresh(&platform));
        const std::string text = TestSupport::MaskIds(Host::DomToJson(*platform.GetDom()).dump());
        // The pattern stops at the first "]", so it fits a list of users without nested arrays.
        // What remains is no longer valid JSON, which is why Difference() has to put a value back
        // before it parses.
        return std::regex_replace(text, std::regex("\"project\":\\{\"users\":\\[[^\\]]*\\]\\}"), "members");
    }
    // What differs between two masked models, as a JSON patch.
    static std::string Difference(const std::string& from, const std::string& to)
    {
        // Turns masked text into JSON again: "#" becomes 0 and the bare word becomes a pair, so
        // {members} reads as {"project":0}. Both models go through the same replacement, so it
        // adds no difference of its own.
        const auto parse = [](const std::string& text) {
            return json::parse(std::regex_replace(std::regex_replace(text, std::regex("#"), "0"),
                                                  std::regex("members"), "\"project\":0"));
        };
        // The patch lists the steps that lead from the first text to the second, so callers pass
        // the expected model first. As the tests stream it into an assertion, it is computed only
        // when that assertion fails.
        return json::diff(parse(from), parse(to)).dump(1);
    }
    // The path is relative to active and uses "/", the form of the snapshot's keys and of the
    // "changed ..." lines in out. Prepend active to open the file.
    std::string Part(const std::string& guid) const
    {
        return "projects/$" + project + "/projectparts/$" + guid + ".xml";
    }
    // A channel file of the own device's logic sub-device.
    std::string LogicChannel(const std::string& guid) const
    {
        return "projects/$" + project + "/projectparts/$a7792f35-60d4-5036-b43d-54c576d35e53/devices/"
               "$95a8f598-d4c0-590a-a2ce-8948d7db8804/subdevices/$f115008f-1d70-5d52-be2f-521cdf4af87c/channels/$" +
               guid + ".xml";
    }
    // Finds the channel by walking all objects and returns the first one with this name. The
    // object model owns it, so look it up again after a reload, as the loop over the cases does,
    // and do not keep the reference.
    AmoChannel& ChannelNamed(const std::string& name)
    {
        for (const auto& object : platform.GetDom()->GetObjectMap().All())
            if (auto* found = dynamic_cast<AmoChannel*>(object.get()); found && found->GetName() == name)
                return *found;
        // A missing name throws, which the test framework reports as a failure of the running
        // test. Callers can therefore use the reference without a check.
        throw std::runtime_error("no channel " + name);
    }

    // The order of these members matters, as C++ initializes them in the order of declaration:
    // base needs dir, active and sample need base, and the two references need sample. On the way
    // out sample is destroyed before dir.
    TestSupport::TempDir dir;
    fs::path base = dir.path / "base";
    // The folder the tests read the project's files from. A second device started on base sees the
    // same files, which the tests on deletion use.
    fs::path active = base / "0";
    TestSupport::SampleDevice sample{base};
    Lurn::BasePlatform& platform = sample.platform;
    Lurn::EboConfigLib& config = sample.config;
    std::ostringstream out, err;
};

TEST_F(SampleRoundTrip, WholeSaveWithoutChangeKeepsTheModel)
{
    // The starting model comes from a reload as well, so the comparison below sets one reload
    // against another and shows just what the save altered.
    const std::string before = Model();
    // A copy, taken before the save: the whole save has to give the project another commissioning
    // GUID even though nothing else was changed.
    const std::string guid = config.GetProjectSettings().GetCommissioningGuid();
    ASSERT_EQ(Save(), 0) << err.str();
    EXPECT_NE(config.GetProjectSettings().GetCommissioningGuid(), guid);
    const std::string after = Model();
    EXPECT_EQ(after, before) << Difference(before, after);
    // A second whole save changes nothing but what the first one rewrote.
    std::vector<std::string> rewritten{"eboproject.vak", "projects/$" + project + ".xml",
                                       Part("a7792f35-60d4-5036-b43d-54c576d35e53"), Part(alarmPart)};
    // Taken after the save and the reload, so whatever those two wrote belongs to the starting
    // state of the second save.
    const auto files = Files();
    // The files of every other rewritten kind are replaced too, with the
    // same bytes (their time stamps may move on to the next second).
    for (const auto& [path, content] : files.contents)
        for (const char* folder : {"genericcomponents", "genericsubcomponents", "channelrefs", "knxdatapoints",
                                   "devicedatapoints", "internaldatapoints", "channels", "users", "typedelements",
                                   "channelviews", "objectrefs"})
            if (fs::path(path).extension() == ".xml" && fs::path(path).parent_path().filename() == folder)
                rewritten.push_back(path);
    // No reload or change lies between the snapshot and this save, so each difference found below
    // comes from the save itself.
    ASSERT_EQ(Save(), 0) << err.str();
    // Changed() checks the stamps of the files not listed in rewritten; the loop then checks the
    // paths it returns. A removed file fails here, because its "-" keeps it from matching a listed
    // path, and so does a created one, because the list was filled from files that were already
    // there.
    for (const auto& path : Changed(files, Files(), rewritten))
        EXPECT_NE(std::find(rewritten.begin(), rewritten.end(), path), rewritten.end()) << path;
}

// The function channels of the sample changed on the device, as its user
// interface does, then saved whole and reloaded: the reload holds the change.
TEST_F(SampleRoundTrip, FunctionChannelChangesSurviveSaveAndReload)
{
    // Starts the first case from a reloaded model, as the later cases do through the Model() call
    // at the end of the loop.
    Model();
    // Picks the first map data point with mapType 4, the one the cases below use as the scene
    // controller. Data points of other types give a null pointer and are passed over.
    const auto controller = [](AmoChannel& c) {
        for (std::size_t i = 0; i < c.DataPoints().GetCount(); ++i)
            if (auto map = c.DataPoints().GetObjectAt_ptr<AmoMapDP>(i); map && map->mapType == 4)
                return map;
        // The empty pointer is spelled with its full type because both returns of the lambda must
        // have the same one. The cases use the result without a check, so they need a channel that
        // has such a data point.
        return std::shared_ptr<AmoMapDP>();
    };
    // The nesting has two levels of the same type: the destinations of the controller are scenes,
    // and the destinations of a scene are the data points it sets.
    const auto firstScene = [](AmoMapDP& sceneController) {
        return sceneController.destinations.GetObjectAt_ptr<AmoMapDP>(0);
    };
    // Each change returns void, since ASSERT_TRUE can only leave such a function. A failed
    // ASSERT_TRUE ends the lambda and not the test, so the save and the comparison still run for
    // that channel.
    const struct {
        const char* channel;
        std::function<void(AmoChannel&)> change;
    } cases[] = {
        {"Garden Timer",
         [](AmoChannel& c) {
             auto calendar = c.DataPoints().GetObjectAt_ptr<AmoCalendarDP>(0);
             auto timers = calendar->GetTimerSettings();
             // This is a copy, so the edits below do nothing to the calendar until
             // SetTimerSettings() hands them back under the timer's own index.
             auto settings = timers.at(0).settings;
             settings.offset = -600;
             // Covers an optional value that goes away: the save has to drop it from the file, or
             // the reload would bring it back.
             settings.atLatest.reset();
             settings.enabled = false;
             ASSERT_TRUE(calendar->SetTimerSettings(timers[0].index, settings));
         }},
        {"Bath Switch Time",
         [](AmoChannel& c) {
             auto calendar = c.DataPoints().GetObjectAt_ptr<AmoCalendarDP>(0);
             auto timers = calendar->GetTimerSettings();
             // The copy again takes effect only through SetTimerSettings(). This case edits the
             // fields the first one leaves alone: duration, weekdays, number of occurrences and
             // begin date.
             auto settings = timers.at(0).settings;
             settings.rangeDuration = 7200;
             settings.weekDays = WeekdayMask(WeekdayMask::Saturday);
             settings.occurrences = 3;
             settings.beginDate = AMO::Time::ParseDate("2026-06-01");
             ASSERT_TRUE(calendar->SetTimerSettings(timers[0].index, settings));
         }},
        {"Living Scenes",
         [&](AmoChannel& c) {
             auto scene = firstScene(*controller(c));
             // The destination is addressed by its object id from here on, because
             // FindDestination() and FindOpposite() look up by id and not by position.
             const std::uint32_t id = scene->destinations.GetObjectIDAt(0);
             scene->FindDestination(id)->delay = 12;
             // The opposite value is the destination's own value, so it surely has a type that
             // fits. It must be set before the two lines that follow it, which use the result of
             // FindOpposite() unchecked.
             AMOVALUE exit = scene->FindDestination(id)->value;
             ASSERT_TRUE(scene->SetDestinationOppositeValue(id, exit));
             scene->FindOpposite(id)->delay = 3;
             scene->FindOpposite(id)->enabled = true;
         }},
        {"Evening Switch Times",
         [&](AmoChannel& c) {
             // The operator is stored in two places, the group and its single conditions. Setting
             // both keeps the changed model consistent, so that it can equal what the reload
             // builds from the file.
             auto sceneController = controller(c);
             // The group's operator, as each of its conditions holds it too.
             AmoCondition& group = *sceneController->GetCondition();
             group.SetOperator(AmoSingleCondition::OR);
             for (std::size_t i = 0; i < group.GetSingleConditionCount(); ++i)
                 group.GetSingleCondition(i)->op = AmoSingleCondition::OR;
             auto scene = firstScene(*sceneController);
             scene->FindDestination(scene->destinations.GetObjectIDAt(0))->enabled = false;
         }},
        {"Window Sequence",
         [](AmoChannel& c) {
             auto program = c.DataPoints().GetObjectAt_ptr<AmoDOMPrg>(0);
             // Flipping the flag makes this a real change whichever value the sample holds.
             program->restart = !program->restart;
             // The action is edited in place through the reference. value() and at() throw if the
             // sequence, its if statement or the action is missing, so a sample that lost them
             // fails the test rather than passing it with nothing changed.
             auto& actions = program->sequence.value().ifStatement.value().actions;
             actions.at(0).delay = 45;
         }},
    };
    // The cases build on each other: each starts from the reload that ended the one before, so
    // earlier changes must survive the later saves too.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.channel);
        entry.change(ChannelNamed(entry.channel));
        // Taken before the save, so that it shows what the device holds and not what the save may
        // have made of it.
        const std::string changed = TestSupport::MaskIds(Host::DomToJson(*platform.GetDom()).dump());
        ASSERT_EQ(Save(), 0) << err.str();
        const std::string reloaded = Model();
        // changed was dumped without Model(), so the users list is replaced here by the same
        // pattern; otherwise the texts would differ in that place alone.
        const std::string expected =
            std::regex_replace(changed, std::regex("\"project\":\\{\"users\":\\[[^\\]]*\\]\\}"), "members");
        EXPECT_EQ(reloaded, expected) << Difference(expected, reloaded);
    }
}

// Function channels whose timer, scene controller or program is gone from
// the object model lose those elements as the rewriter's rules say, and
// the save of every other file goes on.
TEST_F(SampleRoundTrip, ChannelsWithoutTheirFunctionDataPointsDoNotStopTheSave)
{
    Model();
    // The space in "<conf:Timer " matters: without it the text would also be found in
    // "<conf:Timers/>", which has to stay. "<conf:Scene " is kept apart from "<conf:SceneSet/>" in
    // the same way. "conf:Rule" has no "<", so it finds end tags as well.
    const struct {
        const char* channel;
        std::string guid;
        std::vector<std::string> gone;
        std::vector<std::string> kept;
    } rows[] = {
        {"Garden Timer", "3b1f6c2a-8e4d-4f7a-9c21-5d0e7a6b4f11", {"<conf:Timer "}, {"<conf:Timers/>"}},
        {"Living Scenes", "d9b3f6e1-2a7c-4b8d-9e4f-1c6a3b5d8e44", {"<conf:SceneDataPoint ", "<conf:Scene "},
         {"<conf:SceneSet/>", "<conf:SceneDataPoints/>"}},
        {"Window Sequence", "e6a1c4d9-5f2b-4a3e-8d7c-9b2e4f1a6c55", {"conf:Rule", "conf:Action"}, {"<conf:Configuration>"}},
    };
    for (const auto& row : rows) {
        AmoChannel& c = ChannelNamed(row.channel);
        // Runs from the last data point to the first, so that removing one does not move those
        // still to be visited. With three points i takes the values 2, 1 and 0, and with none the
        // body is skipped.
        for (std::size_t i = c.DataPoints().GetCount(); i-- > 0;) {
            auto point = c.DataPoints().GetObjectAt_ptr(i);
            auto map = std::dynamic_pointer_cast<AmoMapDP>(point);
            // Removes calendars, programs and map data points with mapType 4; the channel's other
            // data points stay. Remove() takes an object id, so the position is turned into one
            // first.
            if (dynamic_cast<AmoCalendarDP*>(point.get()) || dynamic_cast<AmoDOMPrg*>(point.get()) ||
                (map && map->mapType == 4))
                c.DataPoints().Remove(c.DataPoints().GetObjectIDAt(i));
        }
    }
    // A single save covers all three emptied channels, so trouble with one would show in the files
    // of the others.
    ASSERT_EQ(Save(), 0) << err.str();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.channel);
        // out still holds the output of that one save, as nothing in this loop calls Change() or
        // Save().
        EXPECT_NE(out.str().find("changed " + LogicChannel(row.guid)), std::string::npos) << out.str();
        const std::string text = TestSupport::ReadFile(active / LogicChannel(row.guid));
        for (const auto& gone : row.gone)
            EXPECT_EQ(text.find(gone), std::string::npos) << gone << "\n" << text;
        for (const auto& kept : row.kept)
            EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
    }
    // The channels that kept their data points are written as before.
    EXPECT_NE(TestSupport::ReadFile(active / LogicChannel("7c2e9a41-1b5f-4d3e-8a6c-2f9b0d4e7a22"))
                  .find("<conf:StartTime>06:00:00</conf:StartTime>"),
              std::string::npos);
}

TEST_F(SampleRoundTrip, OneChangeTouchesOnlyItsFiles)
{
    const auto files = Files();
    // A single change renews the commissioning GUID just as a whole save does, which the
    // comparison further down relies on.
    const std::string guid = config.GetProjectSettings().GetCommissioningGuid();
    ASSERT_EQ(Change(json::parse(R"([{"object": ")" + alarmPart +
                                 R"(", "metadata": {"key": "VdsConformity", "value": "true"}}])")),
              0)
        << err.str();
    // The order has to match the sorting in Changed(). The project file precedes the project part
    // because "." sorts before "/" where their paths first differ, right after the project's GUID.
    const std::vector<std::string> expected{"eboproject.vak", "projects/$" + project + ".xml", Part(alarmPart)};
    // The list serves twice. As the third argument it exempts these files from the stamp check,
    // and as the expected result it demands that the bytes of each one differ and that no other
    // file does.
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
    // The user is addressed by GUID in the changes. Its name "anna" is another thing and is what
    // the search after the loop goes by.
    const std::string anna = "3c6f1d2e-7a4b-4e59-8b1c-2d9e5f0a7b61";
    const std::string folder = "projects/$" + project;
    struct Case {
        std::string changes;
        std::string file;
        // These texts must occur in the given order, so a row also fixes where an element lands in
        // its file.
        std::vector<std::string> texts;
        // Texts looked for in the reloaded model, in no set order. They can differ in form from
        // the file: the view's "False" there is false here.
        std::vector<std::string> model;
    };
    // The rows show how kinds of files store a parameter. A view writes Key and Value attributes,
    // while a typed element and a user write an element named after the key. The icon values -1
    // and 0 must be written like others and not dropped. The user row also lists its PinCode and
    // Password elements, which none of its changes touches, so rewriting the file must leave them
    // as they are.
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
        // A failure here ends the test, since the remaining checks of the row would read a file
        // that was not written.
        ASSERT_EQ(Change(json::parse(c.changes)), 0) << err.str();
        EXPECT_NE(out.str().find("changed " + c.file), std::string::npos) << out.str();
        const std::string text = TestSupport::ReadFile(active / c.file);
        TestSupport::ExpectInOrder(text, c.texts);
        // The user row asks for the start tag of this element without its value. Together with
        // this line it shows that the value written is not "false". Files of the other kinds just
        // pass.
        EXPECT_EQ(text.find("<conf:PasswordNeedsChangeByUser>false"), std::string::npos);
        const std::string model = Model();
        for (const auto& expected : c.model)
            EXPECT_NE(model.find(expected), std::string::npos) << expected;
    }
    // Looks at the model left by the last row's reload, the one for the user. The flag stays false
    // if no such user is found, so a missing user fails the test too.
    bool alarm = false;
    // GetName() still gives "anna" after the change of entityName to "Anna W.", which went to the
    // display name instead.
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
    // Coordinates are written with six decimals, so 48.5 becomes 48.500000 and -9.25 becomes
    // -9.250000. The longitude and the time zone cover negative numbers.
    const std::string text = TestSupport::ReadFile(active / ("projects/$" + project + ".xml"));
    for (const char* element : {"<conf:Latitude>48.500000</conf:Latitude>", "<conf:Longitude>-9.250000</conf:Longitude>",
                                "<conf:TimeZoneId>-1</conf:TimeZoneId>"})
        EXPECT_NE(text.find(element), std::string::npos) << element << "\n" << text;
    // The device configuration is one shared instance that still holds the value from the change.
    // Emptying it first means the 48.5 checked below must have been read from the file; an empty
    // optional would compare unequal.
    Lurn::DeviceConfig::GetInstance().latitude.reset();
    Model();
    EXPECT_EQ(Lurn::DeviceConfig::GetInstance().latitude, 48.5);
}

TEST_F(SampleRoundTrip, AssociationsOnBothSides)
{
    // An association is kept as two files, one below each of its objects. These are the two
    // folders in which both sides of location and hallView are looked for.
    const fs::path locationFolder = active / ("projects/$" + project + "/typedelements/$0e4b7d2a-9c6f-4d3b-8a1e-5f2c9b6d3a5b/typedelements/$" + location + "/locationchannelviews");
    const fs::path viewFolder = active / ("projects/$" + project + "/channelviews/$" + hallView + "/locations");
    // A folder that does not exist counts as empty, because the iterator would throw on it, and a
    // side without associations need not have a folder.
    const auto count = [](const fs::path& dir) {
        return fs::is_directory(dir) ? std::distance(fs::directory_iterator(dir), fs::directory_iterator()) : 0;
    };
    ASSERT_EQ(count(locationFolder), 2);
    ASSERT_EQ(Change(json::parse(R"([{"object": ")" + location + R"(", "dissociate": {"kind": "loc2chv", "with": ")" +
                                 hallView + R"("}}])")),
              0)
        << err.str();
    // Only the pair with hallView may go. The one file left on the location's side has to name the
    // other view, and on hallView's side nothing is left.
    EXPECT_EQ(count(locationFolder), 1);
    EXPECT_NE(TestSupport::ReadFile(fs::directory_iterator(locationFolder)->path()).find(otherView), std::string::npos);
    EXPECT_EQ(count(viewFolder), 0);

    ASSERT_EQ(Change(json::parse(R"([{"object": ")" + location + R"(", "associate": {"kind": "loc2chv", "with": ")" +
                                 hallView + R"(", "sortIndex": "7"}}])")),
              0)
        << err.str();
    EXPECT_EQ(count(locationFolder), 2);
    // Must hold before the next line, which takes the first entry of the folder without a check.
    ASSERT_EQ(count(viewFolder), 1);
    // Both sides use the same file name, so the file found under the view is looked for by that
    // name under the location.
    const fs::path twin = fs::directory_iterator(viewFolder)->path();
    EXPECT_TRUE(fs::exists(locationFolder / twin.filename()));
    // The file marks the kind as "l2cv", while change lists call it "loc2chv". Do not search the
    // files for the name used in a change.
    EXPECT_NE(TestSupport::ReadFile(twin).find("uaid=\"l2cv\""), std::string::npos);
    Model();
    // Fetched after Model(), so the list holds the reloaded objects. The sort index "7" from the
    // change is what identifies the new association among them; it is compared as text.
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

// One change on the device per file kind of a generic component and of a
// channel's data points: the element texts that the save must leave in
// the file, in file order, and what a reload must read back. Where the
// sample's file lacks an element that the rewriter never creates, the row
// first puts it into the file (before the root's end tag) and reloads.
// The last save of each row, with no change, renews the time stamp only.
TEST_F(SampleRoundTrip, ComponentAndDataPointFilesFollowTheDevice)
{
    // Common start of the paths in the rows. The component and system paths built on it are
    // relative to active, as the save reports them in out.
    const std::string device = "projects/$" + project + "/projectparts/$a7792f35-60d4-5036-b43d-54c576d35e53/devices/"
                               "$95a8f598-d4c0-590a-a2ce-8948d7db8804/subdevices/";
    // The generic component lies in one sub-device, the channels below in
    // the other: the saver finds each in its own sub-device's folder.
    const std::string component = device + "$6ca6eb2f-f8d4-568f-9b5a-f5e18ac29101/genericcomponents/"
                                           "$1c7e4a9d-6b2f-4d8c-a5e3-8f0b2d6c9a6f";
    const std::string system = device + "$f115008f-1d70-5d52-be2f-521cdf4af87c/channels/";
    // component carries no extension because it serves as a file, with ".xml" added, and as the
    // folder that holds the component's channelrefs and channels.
    struct Row {
        const char* name;
        std::string file;
        std::string added; // elements put into the file first, or ""
        std::string changes;
        // Order matters here: the set "Zone" is expected before "Alpha", as they were added. The
        // JSON library sorts its keys, so the model of the same row has "Alpha" first.
        std::vector<std::string> texts; // in this order in the rewritten file
        // Mostly old values and elements that the save has to take away, such as the listener
        // address 5 that the new list 10, 20, 30 replaces.
        std::vector<std::string> absent;
        // Plain texts are searched as they stand, since their braces and brackets would mean
        // something else in a pattern. The "re:" form serves where other fields lie between two
        // parts that belong together.
        std::vector<std::string> model; // in the reloaded model's JSON; "re:" for a pattern
    };
    // Some values change form on the way. Group address 2562 is 1*2048 + 2*256 + 2 and reads
    // "1/2/2"; 65535 is 31*2048 + 7*256 + 255 and reads "31/7/255". Datapoint type "1.002" is kept
    // in the file but shown as "1.2" in the model. Reading and events on with writing off appears
    // as operations 5. "x&y" is escaped as "x&amp;y" in the file and comes back unescaped.
    const Row rows[] = {
        {"component parameters: sets kept in file order, own set by element name, unknown child removed",
         component + ".xml",
         "<conf:Parameters><conf:Gone>1</conf:Gone><conf:Mode ParameterSet=\"Component\">a</conf:Mode></conf:Parameters>",
         R"([{"object": "1c7e4a9d-6b2f-4d8c-a5e3-8f0b2d6c9a6f", "parameter": {"set": "Zone", "key": "Level", "value": "3"}},
             {"object": "1c7e4a9d-6b2f-4d8c-a5e3-8f0b2d6c9a6f", "parameter": {"set": "Alpha", "key": "K", "value": "x&y"}},
             {"object": "1c7e4a9d-6b2f-4d8c-a5e3-8f0b2d6c9a6f", "parameter": {"set": "Component", "key": "Mode", "value": "b"}}])",
         {"<conf:TypeUrn>", "<conf:Mode ParameterSet=\"Component\">b</conf:Mode>", "<conf:ParameterSets>",
          "<conf:ParameterSet Set=\"Zone\">", "<conf:Parameter Key=\"Level\" Value=\"3\"/>",
          "<conf:ParameterSet Set=\"Alpha\">", "<conf:Parameter Key=\"K\" Value=\"x&amp;y\"/>"},
         {"Gone", "<conf:ParameterSet Set=\"Component\""},
         {R"("parameterSets":{"Alpha":{"K":"x&y"},"Component":{"Mode":"b"},"Zone":{"Level":"3"}})"}},
        {"component change tracking",
         component + ".xml",
         "<conf:ConfigurationChangeTracking><conf:EboChangeId>old</conf:EboChangeId><conf:ConfigurationResult>"
         "<conf:State>Pending</conf:State><conf:Timestamp/><conf:SuccessConfigurationId/></conf:ConfigurationResult>"
         "</conf:ConfigurationChangeTracking>",
         R"([{"object": "1c7e4a9d-6b2f-4d8c-a5e3-8f0b2d6c9a6f", "changeTracking":
              {"changeId": "c-7", "state": "Success", "timestamp": "2026-01-02T03:04:05Z", "successConfigurationId": "s-1"}}])",
         {"<conf:EboChangeId>c-7</conf:EboChangeId>", "<conf:State>Success</conf:State>",
          "<conf:Timestamp>2026-01-02T03:04:05Z</conf:Timestamp>", "<conf:SuccessConfigurationId>s-1</conf:SuccessConfigurationId>"},
         {},
         {R"("changeTracking":{"changeId":"c-7","state":"Success","successConfigurationId":"s-1","timestamp":"2026-01-02T03:04:05Z"})"}},
        {"channel reference: flags, and the parameter elements created in their places",
         component + "/channelrefs/$9d6f3b8e-5a1c-4e4d-8b7a-3f9c1e6a5d9c.xml",
         "",
         R"([{"object": "9d6f3b8e-5a1c-4e4d-8b7a-3f9c1e6a5d9c", "visible": false},
             {"object": "9d6f3b8e-5a1c-4e4d-8b7a-3f9c1e6a5d9c", "parameter": {"set": "Visu", "key": "Icon", "value": "12"}}])",
         {"<conf:EntityId>", "<conf:LogicalName>", "<conf:Enabled>true</conf:Enabled>",
          "<conf:Visible>false</conf:Visible>", "<conf:Parameters/>", "<conf:ParameterSets>",
          "<conf:ParameterSet Set=\"Visu\">", "<conf:Parameter Key=\"Icon\" Value=\"12\"/>"},
         {"<conf:ParameterSet Set=\"Channel\""},
         {R"("parameterSets":{"Visu":{"Icon":"12"}})", R"(re:"name":"Garden Light".*?"visible":false)"}},
        {"KNX data point: operations, group addresses and a listener list refilled",
         component + "/channels/$4e1b8d3a-9c5f-4a7e-b2d6-0c3f8a5e1b7a/knxdatapoints/$7a4d1f6c-3b8e-4c2a-9d5f-2e6b0a8d4c8b.xml",
         "<conf:ListenerGroupAddresses><conf:GroupAddress>5</conf:GroupAddress></conf:ListenerGroupAddresses>"
         "<conf:SizeInBit>1</conf:SizeInBit>",
         R"([{"object": "7a4d1f6c-3b8e-4c2a-9d5f-2e6b0a8d4c8b", "operations": {"write": false}},
             {"object": "7a4d1f6c-3b8e-4c2a-9d5f-2e6b0a8d4c8b", "knx": {"readGroupAddress": 2562, "writeGroupAddress": 65535,
               "dataType": "1.002", "listenerGroupAddresses": [10, 20, 30]}}])",
         {"<conf:ReadOperation>true</conf:ReadOperation>", "<conf:WriteOperation>false</conf:WriteOperation>",
          "<conf:EventOperation>true</conf:EventOperation>", "<conf:SizeInBit>1</conf:SizeInBit>",
          "<conf:ReadGroupAddress>2562</conf:ReadGroupAddress>", "<conf:WriteGroupAddress>65535</conf:WriteGroupAddress>",
          "<conf:DataTypeKnx>1.002</conf:DataTypeKnx>", "<conf:GroupAddress>10</conf:GroupAddress>",
          "<conf:GroupAddress>20</conf:GroupAddress>", "<conf:GroupAddress>30</conf:GroupAddress>"},
         {">5<", "1/2/1"},
         {R"("knx":{"dpt":"1.2","listeners":[10,20,30],"read":2562,"readGroupAddress":"1/2/2","sizeInBit":1,"write":65535)",
          R"("writeGroupAddress":"31/7/255"},"operations":5)"}},
        {"device data point: saved value and KNX integration without listeners",
         system + "$bef624ab-fbd5-57b3-8db7-e8ba3943d7de/devicedatapoints/$37ee1d2e-3866-5f8c-99d3-069443a4b3ee.xml",
         "<conf:KnxIntegration>false</conf:KnxIntegration><conf:ReadGroupAddress/><conf:DataTypeKnx/>"
         "<conf:DataTypeKnxString>keep</conf:DataTypeKnxString><conf:Enabled>true</conf:Enabled>",
         R"([{"object": "37ee1d2e-3866-5f8c-99d3-069443a4b3ee", "knx": {"readGroupAddress": 10, "dataType": "5.001"}},
             {"object": "37ee1d2e-3866-5f8c-99d3-069443a4b3ee", "value": "65"},
             {"object": "37ee1d2e-3866-5f8c-99d3-069443a4b3ee", "enabled": false}])",
         {"<conf:Enabled>false</conf:Enabled>", "<conf:Value>65</conf:Value>", "<conf:SaveValue>true</conf:SaveValue>",
          "<conf:KnxIntegration>true</conf:KnxIntegration>", "<conf:ReadGroupAddress>10</conf:ReadGroupAddress>",
          "<conf:DataTypeKnx>5.001</conf:DataTypeKnx>", "<conf:DataTypeKnxString>keep</conf:DataTypeKnxString>",
          "<conf:ListenerGroupAddresses/>"},
         {"<conf:Value>80</conf:Value>"},
         {R"("dpt":"5.1","listeners":[],"read":10)", R"("saveValue":true,"value":"65")"}},
        {"internal data point: the current value, saved or not",
         system + "$2776813a-2142-592a-9d14-ac02bd4cc0b7/internaldatapoints/$15526a51-0e4a-5b49-aeca-cfdac0d2fdbf.xml",
         "<conf:Value>false</conf:Value>",
         R"([{"object": "15526a51-0e4a-5b49-aeca-cfdac0d2fdbf", "value": "true"}])",
         {"<conf:ValueTypeUrn>", "<conf:Value>true</conf:Value>"},
         {"<conf:Value>false"},
         {R"("saveValue":false,"value":"true")"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = active / row.file;
        ASSERT_TRUE(fs::exists(file)) << file;
        // Used to build the extended file. Rows run one after another on the same folder, so the
        // second component row finds the file as the first one left it.
        const std::string original = TestSupport::ReadFile(file);
        if (!row.added.empty()) {
            std::string text = original;
            // The last "</conf:" in the text starts the root's end tag, so the added elements
            // become the last children of the root.
            text.insert(text.rfind("</conf:"), row.added);
            TestSupport::WriteFile(file, text);
            // The object model must know the added elements before the change is applied, because
            // the save writes from the model.
            Model();
        }
        ASSERT_EQ(Change(json::parse(row.changes)), 0) << err.str();
        EXPECT_NE(out.str().find("changed " + row.file), std::string::npos) << out.str();
        // Kept for two uses: the checks on this row's texts, and the comparison with the file
        // after the last save.
        const std::string text = TestSupport::ReadFile(file);
        TestSupport::ExpectInOrder(text, row.texts);
        for (const std::string& gone : row.absent)
            EXPECT_EQ(text.find(gone), std::string::npos) << gone << "\n" << text;
        const std::string model = Model();
        // rfind() from position 0 tests whether the text begins with "re:", and substr(3) cuts
        // those three characters off before the rest is used as a pattern.
        for (const std::string& expected : row.model)
            EXPECT_TRUE(expected.rfind("re:", 0) == 0 ? std::regex_search(model, std::regex(expected.substr(3)))
                                                      : model.find(expected) != std::string::npos)
                << expected;
        // The model was just reloaded from this file, so the save writes back what was read. Equal
        // text shows that reading and writing lose nothing, and nothing is added on each pass.
        ASSERT_EQ(Save(file.string()), 0) << err.str();
        // The content of LastModified is cut from both texts up to the next "<", as it is the one
        // part that may differ.
        EXPECT_EQ(std::regex_replace(TestSupport::ReadFile(file), std::regex("<conf:LastModified>[^<]*"), ""),
                  std::regex_replace(text, std::regex("<conf:LastModified>[^<]*"), ""));
    }
}

TEST_F(SampleRoundTrip, DeletingAnObjectRemovesItsFilesOnly)
{
    const auto files = Files();
    ASSERT_EQ(Change(json::parse(R"([{"object": ")" + hallView + R"(", "delete": true}])")), 0) << err.str();
    // No file is exempted here, so a file whose bytes stayed the same must also have kept its time
    // stamp.
    const auto changed = Changed(files, Files());
    const std::string view = "projects/$" + project + "/channelviews/$" + hallView;
    for (const auto& path : changed) {
        // The prefix fits the view's own ".xml" file and whatever lay in its folder. The leading
        // "-" admits removals only; a rewritten file of the view would fail.
        const bool ownFile = path.rfind("-" + view, 0) == 0;
        // The other side of the view's associations: files removed below the typed elements.
        // "channelviews/" also matches inside the folder name "locationchannelviews/".
        const bool twin = path.rfind("-projects/$" + project + "/typedelements/", 0) == 0 &&
                          path.find("channelviews/") != std::string::npos;
        // These two may change but must not vanish, so they are compared without a leading "-".
        const bool projectFile = path == "eboproject.vak" || path == "projects/$" + project + ".xml";
        EXPECT_TRUE(ownFile || twin || projectFile) << path;
    }
    EXPECT_FALSE(fs::exists(active / (view + ".xml")));
    EXPECT_FALSE(fs::exists(active / view));
    EXPECT_TRUE(fs::exists(active / ("projects/$" + project + "/channelviews/$" + otherView + ".xml")));
}

// Deletions that the device refuses keep every file as it was, and the
// next start loads the same project: the project part of the own device,
// and a KNX channel whose data point a scene names.
TEST_F(SampleRoundTrip, RefusedDeletionsKeepTheProjectLoadable)
{
    const std::string ownPart = "a7792f35-60d4-5036-b43d-54c576d35e53";
    const std::string livingLight = "29cb4700-76e9-5329-be08-c401e1416f9e";
    const std::string scenes = "d9b3f6e1-2a7c-4b8d-9e4f-1c6a3b5d8e44";
    // A start of a device of its own shows what the files hold.
    const auto start = [this] {
        // A separate device reads the files from nothing, whereas the fixture's own would start
        // from its loaded state. Having loaded just once, it has not gathered users from several
        // loads, so masking the ids is enough to compare two starts.
        TestSupport::SampleDevice device(base);
        EXPECT_TRUE(device.Load());
        return TestSupport::MaskIds(Host::DomToJson(*device.platform.GetDom()).dump());
    };
    // Taken before the first start, so the checks below would also notice a start that rewrites
    // the project's files.
    const auto files = Files();
    const std::string model = start();
    // Pairs the object to delete with the reason expected in the log. The first is refused for
    // what it is, the second because another channel's file still names its data point.
    const std::pair<std::string, std::string> cases[] = {
        {ownPart, "holds the project's or the own device's files"},
        {livingLight, Quoted(LogicChannel(scenes)) + " names urn:lurn:dp:light-living.switch"},
    };
    for (const auto& [guid, reason] : cases) {
        EXPECT_EQ(Change(json::parse(R"([{"object": ")" + guid + R"(", "delete": true}])")), 1) << guid;
        EXPECT_NE(err.str().find("Change 1: the removal of the files of"), std::string::npos) << err.str();
        // The model keeps what the files keep.
        const auto found = config.GetGuidIdMap().FindId(guid);
        // Has to end the test if the id is missing, as the next line dereferences it.
        ASSERT_TRUE(found) << guid;
        EXPECT_TRUE(platform.GetDom()->GetObjectMap().GetObject_ptr(*found)) << guid;
        // Runs for each case against the first snapshot, so neither refusal may leave a trace, not
        // even a new time stamp.
        EXPECT_TRUE(Changed(files, Files()).empty()) << guid;
        EXPECT_TRUE(TestSupport::LoggedError(reason)) << guid << "\n" << err.str();
        EXPECT_EQ(start(), model) << guid;
    }
}

// A user without a folder has its associations only on the other side (a
// right's user list): they go with the user, and the next start loads.
TEST_F(SampleRoundTrip, ADeletedUserTakesTheAssociationsElsewhereAlong)
{
    const std::string ben = "8e2a5c7d-1f3b-4a6e-9c0d-4b7f2e8a1c92";
    const auto files = Files();
    ASSERT_EQ(Change(json::parse(R"([{"object": ")" + ben + R"(", "delete": true}])")), 0) << err.str();
    const auto changed = Changed(files, Files());
    // The user's own file is expected as a removal, hence the leading "-".
    const std::string file = "-projects/$" + TestSupport::SampleProjectId + "/users/$" + ben + ".xml";
    EXPECT_NE(std::find(changed.begin(), changed.end(), file), changed.end());
    bool rightsAssociation = false;
    // One removed ".assoc" file below a rights folder is enough. The user has no folder of its
    // own, so this is the only place where its association can be seen to go.
    for (const auto& path : changed)
        rightsAssociation = rightsAssociation || (path.rfind("-projects/", 0) == 0 &&
                                                  path.find("/rights/") != std::string::npos &&
                                                  path.find(".assoc") != std::string::npos);
    EXPECT_TRUE(rightsAssociation);
    // A new device on the same files shows that no right still refers to the deleted user in a way
    // that stops the load.
    TestSupport::SampleDevice device(base);
    EXPECT_TRUE(device.Load());
    EXPECT_FALSE(device.platform.GetDomRoot()->GetUsers_ptr()->GetObjectByName_ptr("ben", AmoType::User));
}

// A user profile that gets the default channel views at start, but whose
// folder cannot be made: the start goes on without them.
TEST_F(SampleRoundTrip, DefaultProfileViewsThatCannotBeWrittenLeaveTheStartWhole)
{
    ASSERT_EQ(Change(json::parse(R"([{"object": ")" + hallView +
                                 R"(", "parameter": {"set": "Visu", "key": "ShowOnHomeScreen", "value": "true"}},
                                 {"create": {"kind": "profile", "user": "anna", "entityName": "Anna's home"}}])")),
              0)
        << err.str();
    // The match results point into this string, so it must be a named copy that outlives them; the
    // temporary from out.str() would be gone.
    const std::string output = out.str();
    std::smatch created;
    ASSERT_TRUE(std::regex_search(output, created,
                                  std::regex("created (projects/\\$[0-9a-f-]{36}/typedelements/\\$[0-9a-f-]{36})\\.xml")))
        << output;
    // The GUID of the new profile is not known in advance, so its path is taken from the output.
    // The group leaves out ".xml", which makes it the path of the folder that belongs to the
    // profile.
    const fs::path profileFolder = active / created[1].str();
    // The default views must still be missing here; otherwise the reload would have nothing to
    // write and the test would show nothing.
    ASSERT_FALSE(fs::exists(profileFolder / "profilechannelviews"));
    // A plain file at the folder's path makes creating the folder fail whatever rights the test
    // runs with, which taking away write permission would not do for root.
    TestSupport::WriteFile(profileFolder, "a file where the profile's folder must be");
    EXPECT_TRUE(config.Refresh(&platform));
    // Proves that the reload did try to write the views and failed, and did not simply skip them.
    EXPECT_TRUE(Logged("Failed to write association file"));
}

TEST_F(SampleRoundTrip, BadListChangesNothing)
{
    const auto files = Files();
    // Messages count changes from 1. In the rows that expect "Change 2" the first change is valid,
    // so they also show that a list is refused as a whole. The numbers lie just past a limit:
    // 65536 after 65535, 256 after 255, and 4294967296, which is 2 to the power of 32.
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
        {R"([{"object": ")" + knxPoint + R"(", "value": "true"},
             {"object": ")" + knxPoint + R"(", "knx": {"writeGroupAddress": 65536}}])",
         "Change 2: group address 65536 in field \"writeGroupAddress\" is out of range (0 to 65535)"},
        {R"([{"object": ")" + knxPoint + R"(", "knx": {"listenerGroupAddresses": [1, -2]}}])",
         "Change 1: field \"listenerGroupAddresses\" must be a group address from 0 to 65535"},
        {R"([{"object": ")" + knxPoint + R"(", "value": "maybe"}])",
         "Change 1: value \"maybe\" does not convert to the data point's type Boolean"},
        {R"([{"object": ")" + knxPoint + R"(", "knx": {"dataType": "9.001"}}])",
         "Change 1: datapoint type \"9.001\" does not fit the data point's value type"},
        {R"([{"object": ")" + knxPoint + R"(", "knx": {"dataType": "0.000"}}])",
         "Change 1: datapoint type \"0.000\" is not a KNX datapoint type with a main number"},
        {R"([{"object": ")" + knxPoint + R"(", "knx": {"sizeInBit": 256}}])",
         "Change 1: size in bits 256 is out of range (0 to 255)"},
        {R"([{"object": ")" + alarmPart + R"(", "operations": {"read": true}}])",
         "Change 1: object \"" + alarmPart + "\" is no data point"},
        {R"([{"object": ")" + knxPoint + R"(", "changeTracking": {"state": "x"}}])",
         "Change 1: object \"" + knxPoint + "\" is no component"},
    };
    for (const auto& [list, message] : cases) {
        EXPECT_EQ(Change(json::parse(list)), 1) << list;
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
    }
    // One check after all cases is enough, since a file touched by any of them would still differ
    // from the snapshot or carry a new stamp.
    EXPECT_TRUE(Changed(files, Files()).empty());
}

TEST_F(SampleRoundTrip, KilledWholeSaveLeavesEveryFileWhole)
{
    // The seed differs from run to run, so over time the kills hit different moments of a save. A
    // failure may therefore not repeat on the next run.
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 5; ++round) {
        // The child gets a copy of the loaded project, so its saves reach the parent only through
        // the files on disk.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves without end, so that the kill falls into a save or between two. The child must
            // not leave this loop, or it would go on running the tests as a second process.
            for (;;)
                Host::SaveFiles(platform, config, "", active, out, err);
        }
        // Waits between 1 and 60 milliseconds, given in microseconds.
        usleep(std::uniform_int_distribution<int>(1000, 60000)(random));
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up, much as in a
        // loss of power to the process.
        kill(child, SIGKILL);
        // Only after this is the child surely gone, so the files read below are no longer being
        // written.
        waitpid(child, nullptr, 0);
        for (const auto& [path, content] : Files().contents) {
            // Files of other kinds, such as eboproject.vak, are not parsed here.
            if (fs::path(path).extension() != ".xml")
                continue;
            pugi::xml_document document;
            // A file cut off in the middle leaves its root element open, which the parser reports
            // as an error.
            EXPECT_TRUE(document.load_string(content.c_str())) << path << " is torn";
        }
    }
    // The parent reloads after all rounds, from files that may stem from a save cut short between
    // two of them. The project has to load even then.
    EXPECT_TRUE(config.Refresh(&platform));
    // The start after the kills removed what they cut short, and the mark
    // of writes that the killed saves left.
    for (const auto& [path, content] : Files().contents)
        EXPECT_FALSE(Lurn::TempFile::IsTempName(fs::path(path))) << path;
}

} // namespace
