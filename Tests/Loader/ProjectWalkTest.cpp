/*
 * Loads whole projects from disk and checks what arrives in the object model, the device
 * configuration, the GUID map, the messages and the log. The fixture pairs a temporary directory
 * with a platform and a loader; a test writes a complete project, changes a file or two, loads and
 * compares. Messages are cleared on every load, whereas the log sink and the shared device
 * configuration outlast it, so table tests reset what they compare. Tests of the sample project
 * use a platform and loader of their own, and the final test checks two path functions without
 * loading anything.
 */
#include "Lifecycle/EboConfigLib.h"
#include "Loader/WalkSupport.h"

#include "FileModesApply.h"
#include "ProjectSkeleton.h"
#include "SampleProject.h"

#include "AmoCondition.h"
#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "AmoSequences.h"
#include "AmoTimer.h"
#include "BasePlatform.h"
#include "DeviceStack.h"

#include <functional>
#include <map>

using Lurn::EboConfigLib;
using Lurn::ErrorMessageContainer;
using TestSupport::StandInTest;
using TestSupport::WriteFile;
namespace fs = boost::filesystem;

namespace {

using TestSupport::Child;
using TestSupport::Element;
using TestSupport::HasMessage;

// A small project written into a configuration directory: one project with
// one KNX part, the own device "Own" and a peer, one sub-device "Sub" with
// channels.
class ProjectWalk : public StandInTest {
protected:
    // Unlike a test's Load, this runs while no project has been written. Init names the base
    // directory and Create hands over the platform, in that order; the project itself is expected
    // in the subfolder "0".
    ProjectWalk()
    {
        Lurn::DeviceConfig::GetInstance().relatedProjectId = "p1";
        // "Own" is the device's logical name, while its EntityId is "d1".
        // LoadsTheProjectPartsDevicesAndChannels checks that the match leads to that id.
        Lurn::DeviceConfig::GetInstance().relatedDeviceId = "Own";
        // The stack has the two channels that WriteComplete configures. A channel file with
        // another name meets no predefined channel, which ChannelCases makes use of.
        StandIn::BuildDeviceStack(platform, nlohmann::json::parse(R"({"subDevices": [{"name": "Sub", "channels": [
            {"name": "Light", "type": "de.lurn.schema.channels.Switch", "dataPoints": [{"name": "Switch", "kind": "knx"}]},
            {"name": "Clock", "type": "de.lurn.schema.channels.Timer", "dataPoints": [{"name": "Calendar"}]}]}]})"));
        config.Init(base.string().c_str());
        EXPECT_TRUE(config.Create(&platform, ""));
    }

    // Writes every file of a valid project under fixed names. A second call restores files that a
    // test has overwritten but deletes nothing, so tests that add files remove the folder first.
    void WriteComplete()
    {
        skeleton.WriteProject("p1",
                              Child("Latitude", "52.5") + Child("NtpActive", "true") + Child("NtpServerAddress", "ntp"));
        skeleton.WriteDevices();
        // UseKnx "false" on the sub-device already settles the state of the KNX stack; a test that
        // wants the project part to decide has to write this file again.
        skeleton.WriteSubDevice("Sub", Child("ApplicationTypes", "Logic VISU") + Child("UseKnx", "false"));
        skeleton.WriteChannel("c1", "Light", "de.lurn.schema.channels.Switch",
                              Child("Enabled", "true") + Child("Visible", "True") + Child("FieldHandlerName", "knx;a;b"));
        skeleton.WriteChannel("c2", "Clock", "de.lurn.schema.channels.Timer");
    }

    bool Load()
    {
        messages.Clear();
        return config.LoadConfigurationFromDirectory(base / "0", messages);
    }
    // A message that holds every one of the texts.
    bool HasMessageWith(const std::vector<std::string>& parts) const
    {
        // All the texts have to occur in one and the same entry, since parts spread over several
        // messages would prove nothing. An empty list matches the first entry there is.
        for (const auto& e : messages.Entries()) {
            bool all = true;
            for (const auto& part : parts)
                all = all && e.text.find(part) != std::string::npos;
            if (all)
                return true;
        }
        return false;
    }
    // Replaces the path by a link to itself: every look at it that follows
    // links fails with a filesystem error.
    static void MakeLoop(const fs::path& path)
    {
        // Creating a link fails where something already exists, so the path is cleared first and
        // its parent folder is made sure of.
        fs::remove_all(path);
        fs::create_directories(path.parent_path());
        // The link's content is the bare file name, which is resolved relative to the folder the
        // link lies in. It therefore leads to itself.
        fs::create_symlink(path.filename(), path);
    }
    void WritePart(const std::string& children)
    {
        // Replaces the part's file and leaves its folder with the devices alone. A SystemType has
        // to come from the caller; a part without one is refused.
        WriteFile(skeleton.Part().string() + ".xml", Element("ProjectPart", Child("EntityId", "pp1") + children));
    }
    std::shared_ptr<AmoDevice> Sub()
    {
        return std::dynamic_pointer_cast<AmoDevice>(
            platform.GetRootDevices()->GetObjectByName_ptr("Sub", AmoType::Device));
    }

    // The declaration order carries weight here as well: the paths build on dir, and config is
    // destroyed before the platform it works on.
    TestSupport::TempDir dir;
    fs::path base = dir.path / "base";
    TestSupport::ProjectSkeleton skeleton{base / "0"};
    Lurn::BasePlatform platform;
    EboConfigLib config;
    ErrorMessageContainer messages;
};

TEST_F(ProjectWalk, LoadsTheProjectPartsDevicesAndChannels)
{
    WriteComplete();
    ASSERT_TRUE(Load()) << messages.ToString();

    auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
    EXPECT_EQ(deviceConfig.latitude, 52.5);
    EXPECT_EQ(deviceConfig.ntpServer, "ntp");
    EXPECT_EQ(deviceConfig.EboConfig().firmwareVersion, "2.0");
    // The id comes from the device's file and not from the configured name "Own".
    EXPECT_EQ(deviceConfig.EboConfig().entityId, "d1");
    // "Logic VISU" is split at the space, and each word keeps its letter case.
    EXPECT_EQ(deviceConfig.EboConfig().capabilities, (std::vector<std::string>{"Logic", "VISU"}));
    EXPECT_TRUE(deviceConfig.EboConfig().isVisuMaster);
    EXPECT_EQ(deviceConfig.portal.at("user"), "001a2b3c4d5e");

    // The map holds the project's devices, the own one and its peer. The sub-device is not in it;
    // its GUID is in the GUID map.
    EXPECT_EQ(config.GetDeviceMap().size(), 2u);
    EXPECT_EQ(config.GetDeviceMap().at("d2").deviceType, "Panel");
    EXPECT_EQ(config.GetProjectId(), "p1");
    // Both paths are relative and without ".xml": the device path starts below "0", and the
    // sub-device path below the device's own folder.
    EXPECT_EQ(config.GetDevicePath(), "projects/$p1/projectparts/$pp1/devices/$d1");
    EXPECT_EQ(config.GetSubDevicePath(), "subdevices/$s1");
    // This follows from the sub-device's UseKnx "false", as the project part is not asked once the
    // sub-device has decided.
    EXPECT_EQ(config.GetKnxStackState(), EboConfigLib::KnxStackDisabled);

    auto parts = platform.GetDomRoot()->GetProjectParts_ptr();
    ASSERT_EQ(parts->GetSize(), 1u);
    EXPECT_EQ(parts->GetObjectAt_ptr(0)->GetName(), "KNX");
    EXPECT_EQ(parts->GetObjectAt_ptr(0)->GetMetaData("GroupAddressStyle"), "ThreeLevel");

    auto light = std::dynamic_pointer_cast<AmoChannel>(Sub()->Channels().Get_ptr("Light"));
    ASSERT_TRUE(light);
    EXPECT_EQ(light->entityName, "Light entity");
    EXPECT_TRUE(light->IsEnabled());
    EXPECT_TRUE(light->IsVisible());
    EXPECT_EQ(light->GetFieldHandler(), "knx");
    // "knx;a;b" is cut at the first semicolon only, so the rest stays together as "a;b". The call
    // at() throws if no call was recorded, which fails the test instead of reading past the end.
    EXPECT_EQ(StandIn::Journal::Instance().Calls("IBasePlatform::SetFieldHandlerParameters").at(0).args, "Light, a;b");
    EXPECT_EQ(config.GetGuidIdMap().FindId("c1"), light->GetObjectID());
    EXPECT_EQ(config.GetGuidIdMap().FindId("s1"), Sub()->GetObjectID());
    // The project and its two devices have EntityIds too but are not counted, because this map
    // leads to object ids in the model.
    EXPECT_EQ(config.GetGuidIdMap().size(), 4u); // part, sub-device, two channels
    // The function channel lists are handed on and emptied by the load.
    EXPECT_FALSE(config.HasPendingFunctionChannels());
}

TEST_F(ProjectWalk, RelatedProjectSelection)
{
    struct Case {
        const char* related;
        const char* otherLogicalName;
        bool loads;
    } cases[] = {
        {"p1", "x", true},
        {"Holiday home", "Holiday home", true}, // by logical name
        {"p9", "x", false},
    };
    for (const auto& c : cases) {
        // Every row starts without project files, so neither the renamed project nor a failed load
        // of the row before has a say.
        fs::remove_all(skeleton.Projects());
        WriteComplete();
        // Overwrites the project file that WriteComplete has just written, this time with the
        // row's logical name. In the second row "Holiday home" finds the project by that name, and
        // in the third "p9" fits neither the id nor the name.
        skeleton.WriteProject("p1", Child("LogicalName", c.otherLogicalName));
        Lurn::DeviceConfig::GetInstance().relatedProjectId = c.related;
        EXPECT_EQ(Load(), c.loads) << c.related;
        if (!c.loads) {
            EXPECT_TRUE(HasMessage(messages, std::string("Related project ") + c.related + " not found in EBO Download."));
        } else {
            // Whichever way the project was found, its EntityId is what the loader keeps.
            EXPECT_EQ(config.GetProjectId(), "p1");
        }
    }
}

TEST_F(ProjectWalk, ABrokenProjectFileBeforeTheRelatedOneIsReported)
{
    WriteComplete();
    // "$broken" and "$other" come before "$p1" in the alphabet. One cannot be parsed and the other
    // has an empty id, and neither keeps the related project from being found.
    WriteFile(skeleton.Projects() / "$broken.xml", "<conf:Project");
    WriteFile(skeleton.Projects() / "$other.xml", Element("Project", Child("EntityId", "") + Child("EntityName", "x")));
    WriteFile(skeleton.Projects() / "$upper.XML", "not read");
    // Success and messages are independent: the load returns true although two files were
    // reported.
    EXPECT_TRUE(Load());
    EXPECT_TRUE(HasMessage(messages, "Failed to load XML file: $broken.xml"));
    EXPECT_TRUE(HasMessage(messages, "ID is empty! File:$other.xml"));
}

TEST_F(ProjectWalk, ProjectFailures)
{
    struct Case {
        const char* extra;
        const char* version;
        const char* message;
    } cases[] = {
        {"", "", "$p1.xml: DataModelVersion is empty!"},
        {"", "three", "$p1.xml: DataModelVersion is invalid!"},
        {"<conf:UseLurnPortal>True</conf:UseLurnPortal><conf:PortalServer>s</conf:PortalServer>", "3",
         "Lurn Portal is enabled but server or password is empty."},
    };
    for (const auto& c : cases) {
        fs::remove_all(skeleton.Projects());
        WriteComplete();
        // Written after WriteComplete, because that would put the valid project file back.
        WriteFile(skeleton.Project().string() + ".xml",
                  Element("Project", Child("EntityId", "p1") + Child("EntityName", "P") + Child("DataModelVersion", c.version) +
                                         c.extra));
        EXPECT_FALSE(Load()) << c.message;
        EXPECT_TRUE(HasMessage(messages, c.message)) << messages.ToString();
        // A failed load leaves neither devices nor the loaded mark behind, so a caller cannot take
        // half a project for a complete one.
        EXPECT_TRUE(config.GetDeviceMap().empty());
        EXPECT_FALSE(Lurn::DeviceConfig::GetInstance().EboConfig().loaded);
    }
}

// A broken project, part, device or channel file is reported with the
// reader's text and the file's name.
TEST_F(ProjectWalk, BrokenObjectFilesNameTheirFile)
{
    // One path for each kind of file the table spoils. The channel is "$c2", so the valid "$c1"
    // stays beside it.
    const auto channel = skeleton.SubDevice() / "channels" / "$c2.xml";
    const auto subDevice = skeleton.SubDevice().string() + ".xml";
    const auto peer = skeleton.Part() / "devices" / "$d2.xml";
    const auto part = skeleton.Part().string() + ".xml";
    // Most rows leave out one required element and give those that are checked before it, so each
    // message can be traced to one cause. A root element of another name counts as an empty
    // configuration, even though the file parses.
    const struct Case {
        fs::path file;
        std::string content;
        const char* message;
    } cases[] = {
        {channel, Element("Other", ""), "$c2.xml: Channel without configuration!"},
        {channel, Element("Channel", Child("ChannelTypeUrn", "t") + Child("LogicalName", "Clock")),
         "$c2.xml: ID is empty! File: "},
        {channel, Element("Channel", Child("EntityId", "c2") + Child("LogicalName", "Clock")),
         "$c2.xml: ChannelTypeUrn is empty! File: "},
        {subDevice, Element("Other", ""), "$s1.xml: Sub-device configuration is empty!"},
        {subDevice, Element("Device", Child("LogicalName", "Sub")), "$s1.xml: ID is empty!"},
        {subDevice, Element("Device", Child("EntityId", "s1")), "$s1.xml: LogicalName is empty!"},
        {peer, Element("Other", ""), "$d2.xml has an empty configuration!"},
        {peer, Element("Device", Child("LogicalName", "Peer")), "$d2.xml: EntityID is empty!"},
        {part, Element("ProjectPart", ""), "Project part is empty! File: $pp1.xml"},
        {part, Element("ProjectPart", Child("SystemType", "KNX")), "ID is empty! File: $pp1.xml"},
        {part, Element("ProjectPart", Child("EntityId", "pp1")), "SystemType is empty! File: $pp1.xml"},
        {skeleton.Project().string() + ".xml", Element("Other", ""), "Empty project XML file: $p1.xml"},
    };
    for (const auto& c : cases) {
        fs::remove_all(skeleton.Projects());
        WriteComplete();
        // The spoiled file has to be written last, over the valid one. The result of the load is
        // ignored here, since this test is about the texts and not about which mistakes stop the
        // walk.
        WriteFile(c.file, c.content);
        (void)Load();
        EXPECT_TRUE(HasMessage(messages, c.message)) << c.message << "\n" << messages.ToString();
    }
}

TEST_F(ProjectWalk, OwnDeviceAndSubDeviceFailures)
{
    WriteComplete();
    // The own device now has another name, so the search for "Own" ends without a match.
    skeleton.WriteDevices("Somebody");
    EXPECT_FALSE(Load());
    EXPECT_TRUE(HasMessage(messages, "Can't find related device \"Own\" in the project."));

    // Puts the own device back, so that the missing sub-device is the only cause of the second
    // failure.
    skeleton.WriteDevices();
    // The project names a sub-device that the device stack lacks. Sub-devices are matched to
    // existing ones and not created from the file.
    skeleton.WriteSubDevice("Missing");
    EXPECT_FALSE(Load());
    EXPECT_TRUE(
        HasMessage(messages, "Device stack does not contain sub device! Missing which shall be configured via EBO."));
    // The project part is filed before its sub-device is reached, so an empty map shows a cleanup
    // and not merely an early end.
    EXPECT_TRUE(config.GetGuidIdMap().empty()); // the failed load cleared what it had filed
}

// A filesystem error anywhere in the own device, its channels or the object
// references fails the load, and the failed load cleans up after itself.
// The load runs with the file modes applied (as for the device's own user,
// also when the tests run as root): a folder without search permission lets
// nothing in it be looked up, one without any permission cannot be listed.
// Entries take their type from the listing and are not looked up, and a link
// is not followed, so the rows for an entry spoil the listing of its folder,
// which fails in the same guard.
TEST_F(ProjectWalk, FilesystemErrorsFailTheLoad)
{
    // The folder of the own device, which holds its sub-devices. Without search permission on it
    // nothing below can be looked up.
    const fs::path own = skeleton.Part() / "devices" / "$d1";
    const fs::path objectRefs = base / "0" / "objectrefs";
    // Three ways to make a folder fail: it can be listed but its entries not looked up, it cannot
    // be listed either, or it is a link that leads to itself.
    enum Spoil { unsearchable, unlistable, loop };
    const struct Case {
        const char* what;
        fs::path folder;
        Spoil spoil;
        const char* guard;
    } cases[] = {
        {"the own device's sub-device folder", own, unsearchable, "ProcessDevice"},
        {"an entry of the sub-device folder", own / "subdevices", unlistable, "ProcessSubDevices"},
        {"a sub-device's channel folder", skeleton.SubDevice(), unsearchable, "ProcessSubDevice"},
        {"an entry of a channel folder", skeleton.SubDevice() / "channels", unlistable, "ProcessChannels"},
        {"a channel's data point folder", skeleton.SubDevice() / "channels" / "$c1", unsearchable, "ProcessChannel"},
        {"an entry of the object references", objectRefs, unlistable, "ProcessObjectRefs"},
        // The folder is looked up by the configuration directory's own
        // check, which follows links: a link to itself cannot be resolved.
        {"the object reference folder", objectRefs, loop, "LoadConfigurationFromDirectory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes everything below the configuration folder, because the rows spoil places both
        // inside and outside the project.
        fs::remove_all(base / "0");
        WriteComplete();
        // WriteComplete creates neither this data point folder nor the object reference folder,
        // and the rows need both to exist before they take the permissions away.
        fs::create_directories(skeleton.SubDevice() / "channels" / "$c1" / "knxdatapoints");
        fs::create_directories(objectRefs);
        // Permissions are of no use for the loop row: a link has to replace the folder itself.
        if (c.spoil == loop)
            MakeLoop(c.folder);
        else
            fs::permissions(c.folder, c.spoil == unsearchable ? fs::perms::owner_read : fs::perms::no_perms);
        // Starts as true, so the check below passes only when Load really returned false.
        bool loaded = true;
        {
            // The block limits the applied modes to the load. They have to be gone before the
            // permissions are given back and the results are read.
            const TestSupport::FileModesApply modes;
            loaded = Load();
        }
        // Without its permissions the folder could not be emptied by the next row or by the
        // temporary directory. The loop row is left out because changing the permissions of a link
        // follows it, which fails here.
        if (c.spoil != loop)
            fs::permissions(c.folder, fs::perms::owner_all);
        EXPECT_FALSE(loaded);
        // The text in brackets names the method whose guard caught the error, so the row also
        // checks where the error was stopped.
        EXPECT_TRUE(HasMessageWith({std::string("[EboConfigLib::") + c.guard + "] Exception occurred: "}))
            << messages.ToString();
        EXPECT_TRUE(config.GetGuidIdMap().empty());
        EXPECT_FALSE(Lurn::DeviceConfig::GetInstance().EboConfig().loaded);
    }
}

// Two object files that give one GUID to two objects fail the load with a
// message naming both files; the same object met twice is no conflict.
TEST_F(ProjectWalk, AGuidGivenToTwoObjectsFailsTheLoad)
{
    const fs::path channels = skeleton.SubDevice() / "channels";
    // The expected result is not a column of its own: a row with texts has to fail, and one
    // without has to load.
    const struct Case {
        const char* what;
        std::function<void()> write;
        std::vector<std::string> message; // empty: the project loads
    } cases[] = {
        {"two channels",
         [&] {
             // "$c9" configures "Clock" but gives the GUID that "$c1" has given to "Light", so one
             // GUID would lead to two objects.
             WriteFile(channels / "$c9.xml", Element("Channel", Child("EntityId", "c1") +
                                                                    Child("ChannelTypeUrn", "de.lurn.schema.channels.Switch") +
                                                                    Child("LogicalName", "Clock")));
         },
         {"$c1.xml", "$c9.xml", " have the same EntityId c1."}},
        {"a project part and a channel",
         [&] {
             // The same conflict between different kinds of object: "pp1" already belongs to the
             // project part, so the GUIDs have to be unique across kinds and not only among
             // channels.
             WriteFile(channels / "$c9.xml", Element("Channel", Child("EntityId", "pp1") +
                                                                    Child("ChannelTypeUrn", "de.lurn.schema.channels.Switch") +
                                                                    Child("LogicalName", "Clock")));
         },
         {"$pp1.xml and $pp1/devices/$d1/subdevices/$s1/channels/$c9.xml have the same EntityId pp1."}},
        // The walk goes on after a failed part; the load fails all the same.
        {"two project parts",
         [&] { WriteFile(skeleton.Part().parent_path() / "$pp2.xml", Element("ProjectPart", Child("EntityId", "pp1") + Child("SystemType", "WEX"))); },
         {"$pp1.xml", "$pp2.xml", " have the same EntityId pp1."}},
        // A device that two parts list has its files in both, with the same GUIDs.
        {"the own device in two parts",
         [&] {
             const fs::path second = skeleton.Part().parent_path() / "$pp2";
             // The copy has to be recursive, as it is the sub-device and channel files below that
             // repeat their GUIDs. They lead to the same objects as before, so nothing collides.
             fs::copy(skeleton.Part(), second, fs::copy_options::recursive);
             // The second part gets an id of its own. With "pp1" it would be the conflict of the
             // row above.
             WriteFile(second.string() + ".xml", Element("ProjectPart", Child("EntityId", "pp2") + Child("SystemType", "KNX")));
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(base / "0");
        WriteComplete();
        c.write();
        EXPECT_EQ(Load(), c.message.empty()) << messages.ToString();
        if (!c.message.empty()) {
            // All texts are looked for in a single message, because naming just one of the two
            // files would not show where the conflict lies.
            EXPECT_TRUE(HasMessageWith(c.message)) << messages.ToString();
            EXPECT_TRUE(config.GetGuidIdMap().empty());
        }
    }
}

// The metadata a project part gets for its system type.
TEST_F(ProjectWalk, ProjectPartMetadataBySystemType)
{
    using Meta = std::map<std::string, std::string, std::less<>>;
    // Each system type takes its own list of elements and leaves the others aside: "Alarm" gets no
    // GroupAddressStyle although the file has one, and "TKVIP" drops the UseKnx that "TKV" keeps.
    // An element that is present but empty is kept with an empty value, as SecurityGuard shows.
    const struct Case {
        const char* systemType;
        std::string children;
        Meta metadata;
    } cases[] = {
        {"Alarm", Child("VdsConformity", "true") + Child("SecurityGuard", "") + Child("UseKnx", "false") +
                      Child("GroupAddressStyle", "ThreeLevel"),
         {{"SecurityGuard", ""}, {"UseKnx", "false"}, {"VdsConformity", "true"}}},
        {"TKVIP", Child("IsMassObjectsProject", "1") + Child("UseKnx", "true"), {{"IsMassObjectsProject", "1"}}},
        {"TKV", Child("UseKnx", "true"), {{"UseKnx", "true"}}},
        {"KNX", Child("GroupAddressStyle", "TwoLevel"), {{"GroupAddressStyle", "TwoLevel"}}},
        // a missing element leaves its key out
        {"KNX", Child("Enabled", "true"), {}},
        {"WEX",
         Child("IsWexActive", "true") + Child("WexAuthorizationKey", "k") + Child("WexAuthorizationKeyName", "n") +
             Child("WexAutoConnect", "false") + Child("WexDeviceName", "d") + Child("WexShortConnectorId", "7"),
         {{"IsWexActive", "true"}, {"WexAuthorizationKey", "k"}, {"WexAuthorizationKeyName", "n"},
          {"WexAutoConnect", "false"}, {"WexDeviceName", "d"}, {"WexShortConnectorId", "7"}}},
        // the system type is compared exactly
        {"knx", Child("GroupAddressStyle", "TwoLevel"), {}},
    };
    for (const auto& c : cases) {
        // Two rows share the type "KNX", so the children are added to tell them apart in a
        // failure.
        SCOPED_TRACE(std::string(c.systemType) + c.children);
        fs::remove_all(base / "0");
        // The check at the end of the loop also expects the record to be absent, which works only
        // if the sink holds this row alone.
        StandIn::LogSink::Instance().Clear();
        WriteComplete();
        // Has to follow WriteComplete, which writes a part file of its own.
        WritePart(Child("SystemType", c.systemType) + c.children);
        ASSERT_TRUE(Load()) << messages.ToString();
        auto parts = platform.GetDomRoot()->GetProjectParts_ptr();
        ASSERT_EQ(parts->GetSize(), 1u);
        EXPECT_EQ(parts->GetObjectAt_ptr(0)->GetName(), c.systemType);
        // Comparing the whole map catches a key too many as well as one that is missing.
        EXPECT_EQ(parts->GetObjectAt_ptr(0)->MetaData(), c.metadata);
        // The record is expected for "knx" and for no other row. The conversion to std::string
        // makes this a comparison of text and not of pointers.
        EXPECT_EQ(Logged(std::string("Parameters for system type ") + c.systemType + " not supported."),
                  std::string(c.systemType) == "knx");
    }
}

// The own sub-device's UseKnx decides first; the part's counts only when
// nothing decided, and an empty one decides nothing.
TEST_F(ProjectWalk, KnxSwitchOfThePartHoldingTheOwnDevice)
{
    // An empty element means different things in the two files. An empty UseKnx in the part leaves
    // the state at KnxStackNotGiven, whereas an empty one in the sub-device counts as a decision
    // for false and wins over the "true" of the part. The sub-device's "yes" counts as true.
    const struct Case {
        const char* what;
        std::string subDevice;
        std::string part;
        EboConfigLib::KnxStackState state;
        const char* log; // nullptr: the stack is left alone
    } cases[] = {
        {"part true", "", Child("UseKnx", "true"), EboConfigLib::KnxStackEnabled, "Setting KnxStack enabled state to true"},
        {"part false", "", Child("UseKnx", "false"), EboConfigLib::KnxStackDisabled,
         "Setting KnxStack enabled state to false"},
        {"part empty", "", Child("UseKnx", ""), EboConfigLib::KnxStackNotGiven, nullptr},
        {"part without", "", "", EboConfigLib::KnxStackNotGiven, nullptr},
        {"sub-device first", Child("UseKnx", "yes"), Child("UseKnx", "false"), EboConfigLib::KnxStackEnabled,
         "Setting KnxStack enabled state to true"},
        {"empty sub-device", Child("UseKnx", ""), Child("UseKnx", "true"), EboConfigLib::KnxStackDisabled,
         "Setting KnxStack enabled state to false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(base / "0");
        StandIn::LogSink::Instance().Clear();
        WriteComplete();
        // Replaces the sub-device file of WriteComplete. Its UseKnx "false" would otherwise decide
        // every row and the part would not be asked.
        skeleton.WriteSubDevice("Sub", c.subDevice);
        WritePart(Child("SystemType", "TKV") + c.part);
        ASSERT_TRUE(Load()) << messages.ToString();
        EXPECT_EQ(config.GetKnxStackState(), c.state);
        // The common start of both texts is looked for, so a row without an expected record proves
        // that neither was written.
        EXPECT_EQ(Logged("Setting KnxStack enabled state to "), c.log != nullptr);
        if (c.log) {
            EXPECT_TRUE(Logged(c.log));
        }
    }
}

// Three stages share one set of files: channels the device lacks, a channel with an empty name,
// and a name with broken encoding. The files of the first stage stay for the later ones.
TEST_F(ProjectWalk, ChannelCases)
{
    WriteComplete();
    // A channel the device does not have: created from its object id, or skipped.
    skeleton.WriteChannel("c3", "Extra", "de.lurn.schema.channels.Switch", Child("ObjectId", "300"));
    // Without an ObjectId there is nothing to create the channel from. It is left out with a
    // warning, and the load still succeeds.
    skeleton.WriteChannel("c4", "Ghost", "de.lurn.schema.channels.SceneSet");
    ASSERT_TRUE(Load()) << messages.ToString();

    const auto created = StandIn::Journal::Instance().Calls("IDomAccess::CreateChannel_ptr");
    ASSERT_EQ(created.size(), 1u);
    // The last two values come from the file: ObjectId 300 for the channel, and the next number,
    // 301, after it.
    EXPECT_EQ(created[0].args, "de.lurn.schema.channels.Switch, 5242945, 61440, 300, 301");
    auto extra = Sub()->Channels().Get_ptr("Extra");
    ASSERT_TRUE(extra);
    // The same mark that created components get. It tells the channel apart from those the device
    // stack brought along.
    EXPECT_EQ(extra->GetMetaData("DeleteOnEboCommisioning"), "true");
    EXPECT_TRUE(
        HasMessage(messages, "$c4.xml: Unable to find channel Ghost in sub device: Sub", Lurn::SyslogSeverity::Warning));

    // A function channel is filed even when its file fails later on.
    skeleton.WriteChannel("c5", "", "de.lurn.schema.channels.Timer");
    // An empty name ends the load, unlike a name the device does not know.
    EXPECT_FALSE(Load());
    EXPECT_TRUE(HasMessage(messages, "$c5.xml: LogicalName is empty!"));

    // Names must be valid UTF-8: they reach the object model's JSON.
    fs::remove(skeleton.SubDevice() / "channels" / "$c5.xml");
    // "$c5.xml" had to go first, because its empty name would fail this load as well. The byte C3
    // starts a two-byte UTF-8 sequence, and nothing follows it here.
    skeleton.WriteChannel("c6", "Light\xC3", "de.lurn.schema.channels.Switch");
    EXPECT_FALSE(Load());
    EXPECT_TRUE(HasMessage(messages, "$c6.xml: LogicalName is not valid UTF-8.")) << messages.ToString();
}

// Inside a lambda the compiler's name for the current function is "operator()". A record that took
// its method from there would be useless to a reader of the log, so the method name has to be
// passed in from outside.
TEST_F(ProjectWalk, RecordsFromTheWalksLambdasNameTheirMethod)
{
    WriteComplete();
    ASSERT_TRUE(Load()) << messages.ToString();
    // The order of the failures matters: the search for the own device runs only once the project
    // is found, so the project id is changed last.
    skeleton.WriteDevices("Somebody");
    EXPECT_FALSE(Load());
    Lurn::DeviceConfig::GetInstance().relatedProjectId = "p9";
    EXPECT_FALSE(Load());

    // Each is written from inside a lambda of its method.
    const struct {
        std::string text;
        const char* method;
    } cases[] = {
        {"Directory '" + skeleton.Projects().string() + "'", "ProcessProjects"},
        {"Setting KnxStack enabled state to false", "ProcessProjectPart"},
        {"Can't find related device \"Own\" in the project.", "ProcessProjectParts"},
        {"Related project p9 not found in EBO Download.", "ProcessProjects"},
    };
    const auto& sink = StandIn::LogSink::Instance();
    for (const auto& c : cases) {
        const auto found = sink.Find(c.text);
        // Stops the test before front() is called on an empty result.
        ASSERT_FALSE(found.empty()) << c.text;
        EXPECT_EQ(found.front().function, c.method) << c.text;
    }
    // The table covers four records, and this loop covers all the others that the three loads
    // wrote.
    for (const auto& record : sink.Records())
        EXPECT_NE(record.function, "operator()") << record.message;
}

TEST_F(ProjectWalk, TheShippedSampleLoads)
{
    // The source directory is a macro from the build, so the sample is found wherever the test is
    // started.
    const fs::path sample = fs::path(EBO_SOURCE_DIR) / "Samples";
    // The sample needs its own device stack, so it gets a platform of its own beside the
    // fixture's.
    Lurn::BasePlatform samplePlatform;
    ASSERT_TRUE(StandIn::LoadDeviceStack(samplePlatform, sample / "SmallHouse.devicestack.json"));
    fs::create_directories(dir.path / "sample");
    // The loader expects the project in a folder "0". Copying it there also keeps the load away
    // from the shipped files.
    fs::copy(sample / "SmallHouse", dir.path / "sample" / "0", fs::copy_options::recursive);
    auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
    // Project and device have to be named before Create, since Create already loads the project.
    deviceConfig.relatedProjectId = "5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34";
    deviceConfig.relatedDeviceId = "SmartServer";

    EboConfigLib sampleConfig;
    sampleConfig.Init((dir.path / "sample").string().c_str());
    // No load is called separately. The directory holds a project by now, and Create reads it.
    ASSERT_TRUE(sampleConfig.Create(&samplePlatform, ""));
    EXPECT_TRUE(deviceConfig.EboConfig().loaded);
    EXPECT_EQ(sampleConfig.GetDeviceMap().size(), 3u);
    EXPECT_EQ(samplePlatform.GetDomRoot()->GetProjectParts_ptr()->GetSize(), 2u);
    // What the files hold, by the kind of object their GUIDs name.
    std::map<std::uint32_t, std::size_t> kinds;
    // Turns each GUID into its object and counts by type. A type not met before starts at 0, and
    // the lookups below likewise give 0 for a kind that is missing, so they fail by comparison.
    for (const auto& [guid, id] : sampleConfig.GetGuidIdMap())
        ++kinds[samplePlatform.GetDom()->GetObjectMap().GetObject_ptr(id)->GetType()];
    EXPECT_EQ(kinds[AmoType::ProjectPart], 2u);
    EXPECT_EQ(kinds[AmoType::Device], 2u); // the two sub-devices
    EXPECT_EQ(kinds[AmoType::Channel], 18u); // one of them a generic component's
    EXPECT_EQ(kinds[AmoType::KnxDP], 10u);
    EXPECT_EQ(kinds[AmoType::VarDP], 2u);
    EXPECT_EQ(kinds[AmoType::DeviceDP], 2u);
    EXPECT_EQ(kinds[AmoType::User], 2u);
    EXPECT_EQ(kinds[AmoType::Group], 1u);
    EXPECT_EQ(kinds[AmoType::ChannelView], 2u);
    EXPECT_EQ(kinds[AmoType::DPView], 2u);
    EXPECT_EQ(kinds[AmoType::TypedElement], 4u);
    EXPECT_EQ(kinds[AmoType::Component], 2u); // one claimed, one generic
    EXPECT_EQ(kinds[AmoType::ChannelRef], 1u);
    EXPECT_EQ(kinds[AmoType::ObjectRef], 1u);
    EXPECT_EQ(kinds[AmoType::Application], 1u);

    // The users reached the user store with the sample's hash texts only
    // (also where a clear password could stand), and the group membership
    // reached the store and the object model.
    auto& store = samplePlatform.GetUserManager();
    auto anna = store.GetUserByName("anna");
    ASSERT_TRUE(anna.IsValid());
    const std::string annasHash = "f01d6a59f8eec042e7e49ba314c79ccacc4a41b9f9c0192d4ca0967fb6dc2f70";
    // The same text is accepted under both kinds, so the store did not hash the hash a second
    // time.
    EXPECT_TRUE(anna.CheckPasswordAsHash(annasHash, Auth::PasswordHash));
    EXPECT_TRUE(anna.CheckPasswordAsHash(annasHash, Auth::Password));
    EXPECT_TRUE(anna.IsInGroup("Residents"));
    EXPECT_TRUE(store.GetUserByName("ben").GetPasswordNeedsChangeByUser());
    // A reload, with the store already holding the flag, keeps the model's user in step.
    ASSERT_TRUE(sampleConfig.Refresh(&samplePlatform));
    // Fetched from the model after the refresh, so this is the user as the reload left it.
    auto ben = samplePlatform.GetDomRoot()->GetUsers_ptr()->GetObjectByName_ptr<AmoUser>("ben");
    ASSERT_TRUE(ben);
    EXPECT_TRUE(ben->GetPasswordNeedsChangeByUser());
    auto annaInModel = samplePlatform.GetDomRoot()->GetUsers_ptr()->GetObjectByName_ptr<AmoUser>("anna");
    ASSERT_TRUE(annaInModel);
    EXPECT_EQ(annaInModel->GetDisplayName(), "Anna Weber");
    // The membership in "Residents", seen from the model's side; the check above asked the store.
    EXPECT_EQ(annaInModel->Groups().size(), 1u);

    // The views are bound to their channels through the device stack's
    // channel URNs and definitions, ordered by the location tree.
    auto views = samplePlatform.GetDomRoot()->GetChannelViews_ptr();
    // Gives null for an unknown name or an object of another kind, so each use is asserted first.
    auto view = [&](const char* name) {
        return std::dynamic_pointer_cast<AmoChannelView>(views->GetObjectByName_ptr(name, AmoType::ChannelView));
    };
    auto lightView = view("Light Living");
    // The URN puts the name of the sub-device before that of the channel, so equal channel names
    // on different sub-devices stay apart.
    auto lightLiving = samplePlatform.GetObjectByUrn_ptr("urn:vak:chn:SmartServer.SmartServer:Light Living");
    ASSERT_TRUE(lightView && lightLiving);
    EXPECT_EQ(lightView->channelId, lightLiving->GetObjectID());
    // View and channel know each other: the view holds the channel's id as a number, and the
    // channel holds the view's id as text in its metadata.
    EXPECT_EQ(lightLiving->GetMetaData("ChannelViewId"), std::to_string(lightView->GetObjectID()));
    auto switchView = std::dynamic_pointer_cast<AmoDPView>(lightView->DPViews().GetObjectAt_ptr(0, AmoType::DPView));
    ASSERT_TRUE(switchView);
    // The binding goes one level further down: the view's first data point view has to lead to the
    // data point behind this URN.
    EXPECT_EQ(switchView->dataPointId, samplePlatform.GetObjectIdByUrn("urn:lurn:dp:light-living.switch"));
    // The sort index is a text, so it is compared with "0" and not with a number.
    EXPECT_EQ(views->GetSortIndexByID(lightView->GetObjectID()), "0");
    auto blindView = view("Blind Living");
    ASSERT_TRUE(blindView);
    // Rights are filed under "//" and the user's name. One user has an entry that allows and the
    // other one that denies, and at() throws if an entry is missing.
    EXPECT_EQ(blindView->rights.entries.at("//anna").allowed, 7u);
    EXPECT_EQ(blindView->rights.entries.at("//ben").denied, 7u);

    // KNX data points carry their group addresses.
    std::size_t addressed = 0;
    // Goes through the whole object map, not just the objects with a GUID. The cast picks out the
    // KNX data points, and each with a read address other than 0 adds one.
    for (const auto& object : samplePlatform.GetDom()->GetObjectMap().All())
        if (auto knx = std::dynamic_pointer_cast<AmoKnxDP>(object))
            addressed += knx->address.read != 0;
    // Equal to the number of KNX data points counted by GUID above.
    EXPECT_EQ(addressed, 10u);
    // The internal one with KNX integration and the object reference.
    const auto& addresses = samplePlatform.GetDom()->GetDataPointKnxAddressHandler();
    // The ten KNX data points hold their addresses themselves and are not in this map, which is
    // for objects of other kinds.
    EXPECT_EQ(addresses.Map().size(), 2u);
    auto doorbell = samplePlatform.GetObjectByUrn_ptr("urn:lurn:obj:touchpanel.doorbell");
    ASSERT_TRUE(doorbell);
    const auto doorbellAddress = addresses.GetKnxAddressInformation(doorbell->GetObjectID());
    ASSERT_TRUE(doorbellAddress);
    // Write and read address are different in the sample, so a mix-up of the two would show.
    EXPECT_EQ(doorbellAddress->write, AmoKnxDP::AddressFromString("1/3/1"));
    EXPECT_EQ(doorbellAddress->read, AmoKnxDP::AddressFromString("1/3/2"));

    // The generic component's channel reference is bound to its channel, and
    // a channel carries its parameter set.
    auto knx = samplePlatform.GetDomRoot()->GetDevices_ptr()->GetObjectByName_ptr<AmoDevice>("SmartServer.Knx");
    ASSERT_TRUE(knx);
    auto reference =
        std::dynamic_pointer_cast<AmoChannelRef>(samplePlatform.GetDomRoot()->GetChannelRefs_ptr()->GetObjectAt_ptr(0));
    auto gardenChannel = knx->Channels().Get_ptr("Light Garden");
    ASSERT_TRUE(reference && gardenChannel);
    // The sample's counterpart to the reference "r1" of the component tests: the association below
    // the reference has to end at this channel's id.
    EXPECT_EQ(reference->channelId, gardenChannel->GetObjectID());
    auto kitchen = std::dynamic_pointer_cast<AmoChannel>(knx->Channels().Get_ptr("Light Kitchen"));
    ASSERT_TRUE(kitchen);
    // Parameter values stay texts; a number is not converted on the way in.
    EXPECT_EQ(kitchen->GetParameter("Visu", "SwitchOffDelay"), "120");

    // The function channels of the logic sub-device got their configuration.
    auto logic = samplePlatform.GetDomRoot()->GetDevices_ptr()->GetObjectByName_ptr<AmoDevice>("SmartServer.Logic");
    ASSERT_TRUE(logic);
    // Finds a data point by channel name and position. It uses EXPECT because an ASSERT returns
    // without a value and would not compile in a lambda that returns one; a missing channel gives
    // null, which the callers assert.
    auto dataPoint = [&](const char* channelName, std::size_t position) {
        auto channel = std::dynamic_pointer_cast<AmoChannel>(logic->Channels().Get_ptr(channelName));
        EXPECT_TRUE(channel && channel->IsEnabled()) << channelName;
        return channel ? channel->DataPoints().GetObjectAt_ptr(position) : nullptr;
    };
    auto lightGarden = samplePlatform.GetObjectByUrn_ptr("urn:lurn:dp:light-garden.switch");
    ASSERT_TRUE(lightGarden);
    auto timer = std::dynamic_pointer_cast<AmoCalendarDP>(dataPoint("Garden Timer", 0));
    ASSERT_TRUE(timer);
    const auto timers = timer->GetTimerSettings();
    ASSERT_EQ(timers.size(), 2u);
    // The two entries keep the order of the list, so each can be checked by its index.
    EXPECT_EQ(timers[0].settings.timeType, AMO::Timer::Dusk);
    EXPECT_EQ(timers[0].settings.offset, 900);
    EXPECT_EQ(timers[1].settings.name, "Weekend morning");
    // The days are a bit mask: the weekend is the two bits joined, and any further day would make
    // the values differ.
    EXPECT_EQ(timers[1].settings.weekDays.Bits(), WeekdayMask::Saturday | WeekdayMask::Sunday);
    auto link = timer->GetChannel_ptr()->GetLinkDp_ptr();
    ASSERT_TRUE(link);
    // What the timer does is stored at its channel's link, by the id of the target. The value
    // comes out as the text "true".
    EXPECT_EQ(link->GetDestinationValue(lightGarden->GetObjectID()).ToString(), "true");
    auto switchTime = std::dynamic_pointer_cast<AmoCalendarDP>(dataPoint("Bath Switch Time", 0));
    ASSERT_TRUE(switchTime);
    ASSERT_EQ(switchTime->GetTimerSettings().size(), 1u);
    // 75 minutes as seconds, 4500.
    EXPECT_EQ(switchTime->GetTimerSettings()[0].settings.rangeDuration, 75 * 60);
    auto setController = std::dynamic_pointer_cast<AmoMapDP>(dataPoint("Evening Switch Times", 5));
    ASSERT_TRUE(setController && setController->GetCondition());
    EXPECT_EQ(setController->GetCondition()->GetSingleConditionCount(), 1u);
    // Scenes are asked for by their number and not by their place in a list, so 2 means scene
    // number 2.
    ASSERT_TRUE(setController->GetSceneByNumber_ptr(2));
    auto scenes = std::dynamic_pointer_cast<AmoMapDP>(dataPoint("Living Scenes", 2));
    ASSERT_TRUE(scenes);
    auto cinema = scenes->GetSceneByNumber_ptr(2);
    ASSERT_TRUE(cinema);
    EXPECT_EQ(cinema->GetName(), "Cinema");
    auto blind = samplePlatform.GetObjectByUrn_ptr("urn:lurn:dp:blind-living.position");
    ASSERT_TRUE(blind);
    // The scene holds one value for each target, so the blind's id has to be looked up first.
    EXPECT_EQ(cinema->GetDestinationValue(blind->GetObjectID()).ToString(), "100");
    auto program = std::dynamic_pointer_cast<AmoDOMPrg>(dataPoint("Window Sequence", 0));
    // The tests run from left to right, so each pointer is known to be set before the next one is
    // read through it.
    ASSERT_TRUE(program && program->sequence && program->sequence->ifStatement);
    EXPECT_TRUE(program->restart);
    // Two actions under one condition made of two relations, all of which have to survive the
    // reading of the sequence.
    EXPECT_EQ(program->sequence->ifStatement->actions.size(), 2u);
    EXPECT_EQ(program->sequence->ifStatement->expressions.at(0).relations.size(), 2u);
}

// An object file that is a symbolic link, to a file outside the
// configuration directory or to one inside it, is not read: the load goes on
// without that object and records the link.
TEST_F(ProjectWalk, ASymbolicLinkedObjectFileIsSkipped)
{
    const fs::path view = "projects/$5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34/channelviews/"
                          "$e9b5d1a3-7c4f-4a2e-8b6d-0f3a9c5e1b28.xml";
    // Both targets are readable files with valid content, so the skip can only come from the file
    // being a link.
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "inside" : "outside");
        // Each run gets its own directory, so the second starts from an unchanged sample.
        const fs::path base = dir.path / (inside ? "in" : "out");
        TestSupport::InstallSample(base);
        // The inside target lies in "0" under the extension "keep", so it is not picked up there
        // as an object file in its own right.
        const fs::path target = inside ? base / "0" / "view.keep" : dir.path / "view.xml";
        // The file is moved and not copied, so the link is the only thing left where the loader
        // looks for the view.
        fs::rename(base / "0" / view, target);
        fs::create_symlink(target, base / "0" / view);

        TestSupport::SampleDevice device(base);
        ASSERT_TRUE(device.Load());
        std::size_t views = 0;
        for (const auto& [guid, id] : device.config.GetGuidIdMap())
            views += device.platform.GetDom()->GetObjectMap().GetObject_ptr(id)->GetType() == AmoType::ChannelView;
        // The sample has two channel views, as TheShippedSampleLoads counts, and one of them is
        // now behind the link.
        EXPECT_EQ(views, 1u);
        // The record names the link's own path and not that of its target.
        EXPECT_TRUE(Logged("Not following symbolic link \"" + (base / "0" / view).string()));
    }
}

} // namespace

namespace {

// An object's folder is its file's path without the extension, and its name
// for messages the last component, as the path's own replace_extension and
// filename give them.
TEST(ObjectFolder, IsThePathWithoutTheExtension)
{
    // The paths cover what a hand-written split could get wrong: a dot in a folder's name as in
    // "a/b.c/x", several extensions as in "/d/x.tar.gz", where only the last one goes, a trailing
    // separator, the special names "." and "..", and the empty path.
    for (const char* file : {"a/$x.xml", "$x.xml", "a/b.c/$x.y.xml", "a/b.c/x", "a/.xml", "a/.", "a/..", "a/b/",
                             "/", "", ".", "a.b", "/a/b.xml", "/d/x.tar.gz", "/d/.hidden", "/d/..x", "/d/a.b/",
                             "rel/dir.xml"}) {
        SCOPED_TRACE(file);
        // Compares the native texts. Comparing two path objects goes element by element and would
        // let a difference in the separators pass.
        EXPECT_EQ(EboConfigLib::GetAppropriateDirectoryPath(file).native(),
                  boost::filesystem::path(file).replace_extension().native());
        EXPECT_EQ(Lurn::Walk::LastName(file), boost::filesystem::path(file).filename().string());
    }
    // Repeated separators and a doubled slash at the start are checked for the last name alone.
    for (const char* path : {"//net", "//net/x", "/x", "a//b", "a/b//"})
        EXPECT_EQ(Lurn::Walk::LastName(path), boost::filesystem::path(path).filename().string()) << path;
}

} // namespace
