#include "EboConfigLib.h"

#include "StandInFixture.h"

#include "AmoModel.h"
#include "BasePlatform.h"
#include "DeviceStack.h"

using Lurn::EboConfigLib;
using Lurn::ErrorMessageContainer;
using TestSupport::StandInTest;
using TestSupport::WriteFile;
namespace fs = boost::filesystem;

namespace {

// Starts with a space because Element() pastes it directly behind the tag name.
const char* const ns = R"( xmlns:conf="urn:lurn:ebo:configuration")";

// Builds a root element, which alone declares the conf prefix. The children go in as they are, so
// they must already be well-formed XML.
std::string Element(const std::string& tag, const std::string& children)
{
    return "<conf:" + tag + ns + ">" + children + "</conf:" + tag + ">";
}

// Gives a fragment that uses the conf prefix without declaring it, so it can only be parsed inside
// Element(). The text is not escaped: a value with & or < would break the file.
std::string Child(const std::string& tag, const std::string& text)
{
    return "<conf:" + tag + ">" + text + "</conf:" + tag + ">";
}

// A small project written into a configuration directory: one project with
// one KNX part, the own device "Own" and a peer, one sub-device "Sub" with
// channels.
class ProjectWalk : public StandInTest {
protected:
    // Runs before each test, so a test may change the related ids without affecting the next one.
    // No project has been written yet when Create() is expected to succeed; the tests load later
    // through Load().
    ProjectWalk()
    {
        Lurn::DeviceConfig::GetInstance().relatedProjectId = "p1";
        Lurn::DeviceConfig::GetInstance().relatedDeviceId = "Own";
        // The names here are what the project files have to match: "Sub", "Light" and "Clock"
        // reappear as LogicalName in WriteComplete().
        StandIn::BuildDeviceStack(platform, nlohmann::json::parse(R"({"subDevices": [{"name": "Sub", "channels": [
            {"name": "Light", "type": "de.lurn.schema.channels.Switch", "dataPoints": [{"name": "Switch", "kind": "knx"}]},
            {"name": "Clock", "type": "de.lurn.schema.channels.Timer", "dataPoints": [{"name": "Calendar"}]}]}]})"));
        // Init() gets the parent of the "0" directory, while Load() passes "0" itself.
        config.Init(base.string().c_str());
        EXPECT_TRUE(config.Create(&platform, ""));
    }

    fs::path Projects() const { return base / "0" / "projects"; }
    // Names the directory of the project. Its description lies beside it, so the writers append
    // ".xml" to this path: $p1.xml next to $p1.
    fs::path Project(const std::string& id = "p1") const { return Projects() / ("$" + id); }
    fs::path Part() const { return Project() / "projectparts" / "$pp1"; }
    fs::path SubDevice() const { return Part() / "devices" / "$d1" / "subdevices" / "$s1"; }

    // Writes only the project's own file; parts and devices need WriteDevices(). The extra
    // elements are appended behind the required ones and must be finished XML.
    void WriteProject(const std::string& id, const std::string& extra = "")
    {
        WriteFile(Project(id).string() + ".xml",
                  Element("Project", Child("EntityId", id) + Child("EntityName", "Project") +
                                         Child("DataModelVersion", "3") + Child("RecommendedUpdatesAlways", "true") + extra));
    }
    // Writes the part and two devices. The own device is recognised by its LogicalName, which has
    // to equal relatedDeviceId; another ownName leaves the project without an own device.
    void WriteDevices(const std::string& ownName = "Own")
    {
        WriteFile(Part().string() + ".xml",
                  Element("ProjectPart", Child("EntityId", "pp1") + Child("SystemType", "KNX") +
                                             Child("GroupAddressStyle", "ThreeLevel")));
        WriteFile((Part() / "devices" / "$d1.xml").string(),
                  Element("Device", Child("EntityId", "d1") + Child("LogicalName", ownName) +
                                        Child("DeviceType", "Server") + Child("FirmwareVersion", "2.0")));
        WriteFile((Part() / "devices" / "$d2.xml").string(),
                  Element("Device", Child("EntityId", "d2") + Child("LogicalName", "Peer") +
                                        Child("DeviceType", "Panel") + Child("FirmwareVersion", "1.0")));
    }
    void WriteSubDevice(const std::string& name = "Sub", const std::string& extra = "")
    {
        WriteFile(SubDevice().string() + ".xml",
                  Element("Device", Child("EntityId", "s1") + Child("LogicalName", name) + extra));
    }
    // EntityName is derived from the name, "Light" giving "Light entity", so a test can tell which
    // of the two a channel took over.
    void WriteChannel(const std::string& id, const std::string& name, const std::string& type,
                      const std::string& extra = "")
    {
        WriteFile((SubDevice() / "channels" / ("$" + id + ".xml")).string(),
                  Element("Channel", Child("EntityId", id) + Child("ChannelTypeUrn", type) + Child("LogicalName", name) +
                                         Child("EntityName", name + " entity") + extra));
    }
    // The baseline that loads without failure. Tests call it first and then overwrite or add
    // single files, so that only the intended difference can cause the outcome.
    void WriteComplete()
    {
        WriteProject("p1", Child("Latitude", "52.5") + Child("NtpActive", "true") + Child("NtpServerAddress", "ntp"));
        WriteDevices();
        WriteSubDevice("Sub", Child("ApplicationTypes", "Logic VISU") + Child("UseKnx", "false"));
        // "knx;a;b" is split at the first semicolon only: "knx" becomes the field handler and
        // "a;b" its parameters. "true" and "True" are both meant to count as set.
        WriteChannel("c1", "Light", "de.lurn.schema.channels.Switch",
                     Child("Enabled", "true") + Child("Visible", "True") + Child("FieldHandlerName", "knx;a;b"));
        WriteChannel("c2", "Clock", "de.lurn.schema.channels.Timer");
    }

    // Clears the messages first, so HasMessage() sees those of the latest load only.
    bool Load()
    {
        messages.Clear();
        return config.LoadConfigurationFromDirectory(base / "0", messages);
    }
    // Compares the whole text and the severity. A warning is not found unless its severity is
    // passed, as the default is Error.
    bool HasMessage(const std::string& text, Lurn::SyslogSeverity severity = Lurn::SyslogSeverity::Error) const
    {
        for (const auto& e : messages.Entries())
            if (e.text == text && e.severity == severity)
                return true;
        return false;
    }
    // Looks the device up anew on each call and gives an empty pointer if the object found is not
    // an AmoDevice.
    std::shared_ptr<AmoDevice> Sub()
    {
        return std::dynamic_pointer_cast<AmoDevice>(
            platform.GetRootDevices()->GetObjectByName_ptr("Sub", AmoType::Device));
    }

    // The order matters: base is built from dir, and config is destroyed before the platform whose
    // address it was given.
    TestSupport::TempDir dir;
    fs::path base = dir.path / "base";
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
    // The value of $d1; the peer $d2 has 1.0, so a mix-up of the two would show here.
    EXPECT_EQ(deviceConfig.EboConfig().firmwareVersion, "2.0");
    EXPECT_EQ(deviceConfig.EboConfig().entityId, "d1");
    EXPECT_EQ(deviceConfig.EboConfig().capabilities, (std::vector<std::string>{"Logic", "VISU"}));
    EXPECT_TRUE(deviceConfig.EboConfig().isVisuMaster);
    EXPECT_EQ(deviceConfig.portal.at("user"), "001a2b3c4d5e");

    // Own device and peer; the sub-device is not counted.
    EXPECT_EQ(config.deviceMap.size(), 2u);
    EXPECT_EQ(config.deviceMap.at("d2").deviceType, "Panel");
    EXPECT_EQ(config.projectId, "p1");
    // Relative to the "0" directory, whereas subDevicePath below continues from this path.
    EXPECT_EQ(config.devicePath, "projects/$p1/projectparts/$pp1/devices/$d1");
    EXPECT_EQ(config.subDevicePath, "subdevices/$s1");
    EXPECT_EQ(config.knxStackState, EboConfigLib::KnxStackDisabled);

    auto parts = platform.GetDomRoot()->GetProjectParts_ptr();
    ASSERT_EQ(parts->GetSize(), 1u);
    // The part is named after its SystemType, not after its EntityId "pp1".
    EXPECT_EQ(parts->GetObjectAt_ptr(0)->GetName(), "KNX");
    EXPECT_EQ(parts->GetObjectAt_ptr(0)->GetMetaData("GroupAddressStyle"), "ThreeLevel");

    auto light = std::dynamic_pointer_cast<AmoChannel>(Sub()->Channels().Get_ptr("Light"));
    ASSERT_TRUE(light);
    EXPECT_EQ(light->entityName, "Light entity");
    EXPECT_TRUE(light->IsEnabled());
    EXPECT_TRUE(light->IsVisible());
    EXPECT_EQ(light->GetFieldHandler(), "knx");
    EXPECT_EQ(StandIn::Journal::Instance().Calls("IBasePlatform::SetFieldHandlerParameters").at(0).args, "Light, a;b");
    // The left side of the map is keyed by the EntityId from the files and leads to the object id
    // in the platform.
    EXPECT_EQ(config.guidIdMap.left.at("c1"), light->GetObjectID());
    EXPECT_EQ(config.guidIdMap.left.at("s1"), Sub()->GetObjectID());
    EXPECT_EQ(config.guidIdMap.size(), 4u); // part, sub-device, two channels
    // The function channel lists are handed on and emptied by the load.
    EXPECT_TRUE(config.timerChannels.empty());
}

// The related project may be given by EntityId or by LogicalName. Either way projectId ends up as
// the EntityId, so "Holiday home" also yields "p1".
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
        fs::remove_all(Projects());
        WriteComplete();
        // Replaces the project file of WriteComplete() with one that has a LogicalName.
        WriteProject("p1", Child("LogicalName", c.otherLogicalName));
        Lurn::DeviceConfig::GetInstance().relatedProjectId = c.related;
        EXPECT_EQ(Load(), c.loads) << c.related;
        if (!c.loads) {
            EXPECT_TRUE(HasMessage(std::string("Related project ") + c.related + " not found in EBO Download."));
        } else {
            EXPECT_EQ(config.projectId, "p1");
        }
    }
}

// Both faulty files sort before $p1.xml by name. Their errors are reported, yet the load goes on
// to the related project and succeeds.
TEST_F(ProjectWalk, ABrokenProjectFileBeforeTheRelatedOneIsReported)
{
    WriteComplete();
    // An unclosed tag, which cannot be parsed; the next file is well-formed but has an empty
    // EntityId.
    WriteFile(Projects() / "$broken.xml", "<conf:Project");
    WriteFile(Projects() / "$other.xml", Element("Project", Child("EntityId", "") + Child("EntityName", "x")));
    WriteFile(Projects() / "$upper.XML", "not read");
    EXPECT_TRUE(Load());
    EXPECT_TRUE(HasMessage("Failed to load XML file: $broken.xml"));
    EXPECT_TRUE(HasMessage("ID is empty! File:$other.xml"));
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
        fs::remove_all(Projects());
        WriteComplete();
        // Written directly because WriteProject() fixes DataModelVersion at "3".
        WriteFile(Project().string() + ".xml",
                  Element("Project", Child("EntityId", "p1") + Child("EntityName", "P") + Child("DataModelVersion", c.version) +
                                         c.extra));
        EXPECT_FALSE(Load()) << c.message;
        EXPECT_TRUE(HasMessage(c.message)) << messages.ToString();
        // The device files are on disk, but a load that fails at the project must leave no devices
        // behind.
        EXPECT_TRUE(config.deviceMap.empty());
        EXPECT_FALSE(Lurn::DeviceConfig::GetInstance().EboConfig().loaded);
    }
}

TEST_F(ProjectWalk, OwnDeviceAndSubDeviceFailures)
{
    WriteComplete();
    WriteDevices("Somebody");
    EXPECT_FALSE(Load());
    EXPECT_TRUE(HasMessage("Can't find related device \"Own\" in the project."));

    // Restores the own device, so the sub-device name is the only thing left to fail.
    WriteDevices();
    WriteSubDevice("Missing");
    EXPECT_FALSE(Load());
    EXPECT_TRUE(HasMessage("Device stack does not contain sub device! Missing which shall be configured via EBO."));
    EXPECT_TRUE(config.guidIdMap.empty()); // the failed load cleared what it had filed
}

TEST_F(ProjectWalk, ChannelCases)
{
    WriteComplete();
    // A channel the device does not have: created from its object id, or skipped.
    WriteChannel("c3", "Extra", "de.lurn.schema.channels.Switch", Child("ObjectId", "300"));
    // Has no ObjectId, so nothing can be created: the channel is skipped with a warning and the
    // load still succeeds.
    WriteChannel("c4", "Ghost", "de.lurn.schema.channels.SceneSet");
    ASSERT_TRUE(Load()) << messages.ToString();

    const auto created = StandIn::Journal::Instance().Calls("IDomAccess::CreateChannel_ptr");
    // One call, for "Extra" alone: "Light" and "Clock" exist in the stack and "Ghost" is skipped.
    ASSERT_EQ(created.size(), 1u);
    // The ObjectId 300 from the file is passed on, followed by the next number, 301.
    EXPECT_EQ(created[0].args, "de.lurn.schema.channels.Switch, 5242945, 61440, 300, 301");
    auto extra = Sub()->Channels().Get_ptr("Extra");
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->GetMetaData("DeleteOnEboCommisioning"), "true");
    EXPECT_TRUE(HasMessage("$c4.xml: Unable to find channel Ghost in sub device: Sub", Lurn::SyslogSeverity::Warning));

    // A function channel is filed even when its file fails later on.
    WriteChannel("c5", "", "de.lurn.schema.channels.Timer");
    // Unlike the unknown channel "Ghost", an empty LogicalName makes the whole load fail.
    EXPECT_FALSE(Load());
    EXPECT_TRUE(HasMessage("$c5.xml: LogicalName is empty!"));
}

// Uses a platform and library of its own; from the fixture it takes only the temporary directory.
TEST_F(ProjectWalk, TheShippedSampleLoads)
{
    const fs::path sample = fs::path(EBO_SOURCE_DIR) / "Samples";
    Lurn::BasePlatform samplePlatform;
    ASSERT_TRUE(StandIn::LoadDeviceStack(samplePlatform, sample / "SmallHouse.devicestack.json"));
    // The parent has to exist first, as the recursive copy creates only its target directory "0".
    fs::create_directories(dir.path / "sample");
    fs::copy(sample / "SmallHouse", dir.path / "sample" / "0", fs::copy_options::recursive);
    auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
    deviceConfig.relatedProjectId = "5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34";
    deviceConfig.relatedDeviceId = "SmartServer";

    EboConfigLib sampleConfig;
    sampleConfig.Init((dir.path / "sample").string().c_str());
    // Create() itself loads the project here, since "0" is already filled; no separate load call
    // follows.
    ASSERT_TRUE(sampleConfig.Create(&samplePlatform, ""));
    EXPECT_TRUE(deviceConfig.EboConfig().loaded);
    EXPECT_EQ(sampleConfig.deviceMap.size(), 3u);
    EXPECT_EQ(samplePlatform.GetDomRoot()->GetProjectParts_ptr()->GetSize(), 2u);
    // What the files hold, by the kind of object their GUIDs name.
    std::map<std::uint32_t, std::size_t> kinds;
    // Resolves each filed GUID to its object and counts by type. A type that never occurs reads as
    // 0 and fails its check below.
    for (const auto& [guid, id] : sampleConfig.guidIdMap.left)
        ++kinds[samplePlatform.GetDom()->GetObjectMap().GetObject_ptr(id)->GetType()];
    EXPECT_EQ(kinds[AmoType::ProjectPart], 2u);
    EXPECT_EQ(kinds[AmoType::Device], 2u); // the two sub-devices
    EXPECT_EQ(kinds[AmoType::Channel], 12u);
    EXPECT_EQ(kinds[AmoType::KnxDP], 9u);
    EXPECT_EQ(kinds[AmoType::VarDP], 2u);
    EXPECT_EQ(kinds[AmoType::DeviceDP], 2u);
    // KNX data points carry their group addresses; the internal one with KNX
    // integration is in the address map.
    std::size_t addressed = 0;
    // Adds 1 for each KNX data point whose read address is not 0; the expected 9 equals the KnxDP
    // count above.
    for (const auto& object : samplePlatform.GetDom()->GetObjectMap().All())
        if (auto knx = std::dynamic_pointer_cast<AmoKnxDP>(object))
            addressed += knx->address.read != 0;
    EXPECT_EQ(addressed, 9u);
    EXPECT_EQ(samplePlatform.GetDom()->GetDataPointKnxAddressHandler().Map().size(), 1u);
}

} // namespace
