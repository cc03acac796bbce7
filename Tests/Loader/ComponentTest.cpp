// Components, their channels and channel references, parameter sets, object
// references and applications, loaded from small projects written by the
// tests into a configuration directory.

#include "Lifecycle/EboConfigLib.h"

#include "ProjectSkeleton.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"
#include "DeviceStack.h"

using Lurn::EboConfigLib;
using Lurn::ErrorMessageContainer;
using TestSupport::StandInTest;
using TestSupport::WriteFile;
namespace fs = boost::filesystem;

namespace {

using TestSupport::Association;
using TestSupport::Child;
using TestSupport::Element;
using TestSupport::HasMessage;

// The own device "Own" with the sub-device "Sub", which predefines the
// channel "Light" and two unused components; the project's files below it
// are written by each test.
class Components : public StandInTest {
protected:
    // The order of the steps matters: the device stack is built before Create receives the
    // platform, and the project files are written after Create. TheShippedSampleLoads shows that
    // Create loads a project that already lies in the directory, so writing the skeleton last
    // leaves the first load of these files to the test.
    Components()
    {
        // GetInstance hands out one shared object, so both ids are set again for every test. They
        // have to match what the skeleton writes, or the walk finds neither its project nor its
        // own device.
        auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
        deviceConfig.relatedProjectId = "p1";
        deviceConfig.relatedDeviceId = "Own";
        // "Logic" is the one enabled application type. The application tests build on that:
        // "Logic" leads to an object, while "Unknown" and "Other" are passed over.
        Lurn::RavolinkInfo::SetApplications({"Logic"});
        // Several tests count on the contents of this stack. "Pre1" and "Pre2" are two places to
        // claim, so a third component file has none left. "urn:ch:Dimmer" lists "Value" before
        // "State", which fixes the positions of a created channel's data points. The external URNs
        // are the objects an object reference can name; "urn:unknown" is deliberately not among
        // them.
        StandIn::BuildDeviceStack(platform, nlohmann::json::parse(R"({
            "subDevices": [{"name": "Sub", "components": [{"name": "Pre1"}, {"name": "Pre2"}], "channels": [
                {"name": "Light", "type": "de.lurn.schema.channels.Switch", "dataPoints": [{"name": "Switch", "kind": "knx"}]}]}],
            "channelTypes": {"urn:ch:Dimmer": [{"name": "Value", "kind": "knx"}, {"name": "State", "kind": "device"}]},
            "externalUrns": ["urn:obj:1", "urn:obj:2"]})"));
        config.Init(base.string().c_str());
        EXPECT_TRUE(config.Create(&platform, ""));
        skeleton.Write();
        // GUID "c1" is the target of the association that WriteGenericTree writes for its channel
        // reference.
        skeleton.WriteChannel("c1", "Light", "de.lurn.schema.channels.Switch");
    }
    // SetApplications is static, so the list with "Logic" would otherwise stay in force for tests
    // that run later in the same process.
    ~Components() override { Lurn::RavolinkInfo::SetApplications({"Visu", "TypedElements"}); }

    // Gives the component's folder, not its file. The file stands beside the folder under the same
    // name plus ".xml", which is why callers append the extension to the string: "$g1" holds the
    // children and "$g1.xml" the component itself.
    fs::path Generic(const std::string& id = "g1") const { return subDevice / "genericcomponents" / ("$" + id); }

    // The root element is left to the caller so that BadInput can put a "Component" where a
    // "GenericComponent" is expected. The extra text goes into the root as raw XML behind the
    // common children, so it has to be well formed by itself.
    void WriteComponent(const fs::path& file, const char* root, const std::string& id, const std::string& name,
                        const std::string& extra = "")
    {
        WriteFile(file, Element(root, Child("EntityId", id) + Child("LogicalName", name) + Child("TypeUrn", "urn:t:x") +
                                          Child("EntityName", name + " entity") + extra));
    }
    // A generic component "G" with a KNX channel, a channel reference to
    // "Light" and a sub-component with a sub-component of its own.
    void WriteGenericTree()
    {
        WriteComponent(Generic().string() + ".xml", "GenericComponent", "g1", "G");
        // The handler text is split at its first semicolon: "H" becomes the field handler and
        // "a;b" its parameters.
        WriteFile(Generic() / "channels" / "$gc1.xml",
                  Element("Channel", Child("Enabled", "true") + Child("EntityId", "gc1") + Child("LogicalName", "Dim") +
                                         Child("ChannelTypeUrn", "urn:ch:Dimmer") + Child("FieldType", "KNX") +
                                         Child("FieldHandlerName", "H;a;b")));
        // This file names no position. It is matched by its LogicalName "Value" to the data point
        // that the channel type brings along, so the name has to be one from the "urn:ch:Dimmer"
        // list.
        WriteFile(Generic() / "channels" / "$gc1" / "knxdatapoints" / "$kd1.xml",
                  Element("KnxDataPoint", Child("LogicalName", "Value") + Child("EntityId", "kd1") +
                                              Child("ValueTypeUrn", "de.lurn.schema.valuetypes.Float") +
                                              Child("DataTypeKnx", "9.001") + Child("WriteGroupAddress", "1/2/3")));
        // The disabled channel has neither an EntityId nor a ChannelTypeUrn. The load succeeds
        // nevertheless, which shows that a disabled channel is dropped before those elements are
        // demanded.
        WriteFile(Generic() / "channels" / "$gc2.xml",
                  Element("Channel", Child("Enabled", "false") + Child("LogicalName", "Off")));
        WriteFile(Generic() / "channelrefs" / "$r1.xml",
                  Element("ChannelRef", Child("Enabled", "true") + Child("EntityId", "r1") + Child("LogicalName", "Ref") +
                                            Child("EntityName", "Ref entity") + Child("SmartIndex", "3")));
        // The reference's own file does not say which channel it means. The link comes from this
        // association below the reference's folder, which pairs the GUIDs "r1" and "c1".
        WriteFile(Generic() / "channelrefs" / "$r1" / "channels" / "$a1.assoc", Association({"channelref", "r1"}, {"channel", "c1"}));
        // Nesting on disk gives nesting in the model: "$gs1.xml" lies in a folder of "$g1", and
        // "$gs2.xml" in the folder of the same name below "$gs1".
        const auto sub = Generic() / "genericsubcomponents" / "$gs1";
        WriteComponent(sub.string() + ".xml", "GenericSubComponent", "gs1", "S");
        WriteComponent((sub / "genericsubcomponents" / "$gs2").string() + ".xml", "GenericSubComponent", "gs2", "T");
    }
    void WriteObjectRef(const std::string& id, const std::string& urn, const std::string& extra)
    {
        // Object references lie directly below "0", outside the project's folder. Their
        // LogicalName carries the URN of the object they stand for, so a test picks a resolvable
        // or an unknown target through it.
        WriteFile(base / "0" / "objectrefs" / ("$" + id + ".xml"),
                  Element("ObjectRef", Child("EntityId", id) + Child("LogicalName", urn) + extra));
    }
    void WriteApplication(const std::string& id, const std::string& type, bool withFolder)
    {
        // File and folder are written separately because an enabled application without its folder
        // is a case of its own: it is passed over with a message while the load goes on.
        const auto file = base / "0" / "projects" / "$p1" / "applications" / ("$" + id + ".xml");
        WriteFile(file, Element("Application", Child("EntityId", id) + Child("EntityName", "App " + id) +
                                                   Child("ApplicationType", type)));
        // The path comes from the loader's own function, so the folder lies where the loader looks
        // for it: "$app1.xml" gives "$app1".
        if (withFolder)
            fs::create_directories(EboConfigLib::GetAppropriateDirectoryPath(file));
    }

    bool Load()
    {
        // Clearing first keeps the messages to the load that follows. The platform and the loader
        // are not reset, so a second call is a reload over the objects of the first.
        messages.Clear();
        return config.LoadConfigurationFromDirectory(base / "0", messages);
    }
    std::shared_ptr<AmoDevice> Sub() const
    {
        // The cast gives null if there is no such device. DeviceComponents uses the result without
        // a check and so relies on the "Sub" built in the constructor.
        return std::dynamic_pointer_cast<AmoDevice>(
            platform.GetDom()->GetRoot_ptr()->GetDevices_ptr()->GetObjectByName_ptr("Sub", AmoType::Device));
    }
    std::vector<std::shared_ptr<AmoComponent>> DeviceComponents() const
    {
        return Sub()->Components().GetObjects_ptr<AmoComponent>();
    }
    std::shared_ptr<AmoComponent> Component(const std::string& name) const
    {
        // Names are compared exactly and the first match wins. No match gives null, so callers
        // assert the result before they use it.
        for (const auto& c : DeviceComponents())
            if (c && c->GetName() == name)
                return c;
        return nullptr;
    }
    std::size_t GenericCount() const
    {
        std::size_t count = 0;
        // The whole "c && ..." is the condition of the conditional expression, so a null entry
        // adds 0. The presence of the key counts, not its value: components created by a load
        // carry it, claimed ones do not.
        for (const auto& c : DeviceComponents())
            count += c && c->GetMetaData("DeleteOnEboCommisioning") ? 1 : 0;
        return count;
    }
    std::uint32_t Id(const std::string& guid) const
    {
        // An unknown GUID becomes AMO_INVALID_ID instead of an empty optional, so the result
        // compares directly with object ids.
        return config.GetGuidIdMap().FindId(guid).value_or(AMO_INVALID_ID);
    }
    // Nothing of a project is left in the object model.
    void ExpectClean() const
    {
        EXPECT_EQ(GenericCount(), 0u);
        // The predefined components belong to the device stack and outlive the project. Clean
        // therefore means that they are still listed but disabled and without channels, not that
        // the list is empty. The second check of the pointer keeps the failure text from
        // dereferencing null.
        for (const auto& c : DeviceComponents())
            EXPECT_TRUE(c && !c->IsEnabled() && c->channels.GetCount() == 0) << (c ? c->GetName() : "");
        const auto root = platform.GetDom()->GetRoot_ptr();
        EXPECT_EQ(root->GetChannelRefs_ptr()->GetSize(), 0u);
        EXPECT_EQ(root->GetObjectRefs_ptr()->GetSize(), 0u);
        EXPECT_EQ(root->GetApplications_ptr()->GetSize(), 0u);
    }

    // Members are initialised in the order they are declared, and each path builds on the one
    // before: dir, base, skeleton, subDevice. Destruction runs backwards, so config goes before
    // the platform whose address it was given, and the temporary directory goes last.
    TestSupport::TempDir dir;
    fs::path base = dir.path / "base";
    TestSupport::ProjectSkeleton skeleton{base / "0"};
    fs::path subDevice = skeleton.SubDevice();
    // Being mutable lets the const helpers, such as Sub and ExpectClean, work with the platform as
    // a non-const object.
    mutable Lurn::BasePlatform platform;
    EboConfigLib config;
    ErrorMessageContainer messages;
};

// Both ways to a component are loaded together: files in "components" take over predefined ones,
// files in "genericcomponents" create new ones. The claim order follows from comparing characters,
// as '1' is less than '2': "A10" from $k2.xml gets the place of "Pre1" and "A2" from $k1.xml that
// of "Pre2".
TEST_F(Components, ClaimsPredefinedComponentsInLogicalNameOrderAndCreatesGenericOnes)
{
    // "A10" sorts before "A2" as text: it claims the first unused component,
    // whatever the file names.
    WriteComponent(subDevice / "components" / "$k1.xml", "Component", "k1", "A2",
                   Child("FieldHandlerName", ";p") + Child("Mode", "") +
                       R"(<conf:Speed ParameterSet="Dev">fast</conf:Speed>)"
                       R"(<conf:Parameters><conf:Level ParameterSet="Visu">80</conf:Level><conf:Skip>1</conf:Skip></conf:Parameters>)"
                       R"(<conf:ParameterSets><conf:ParameterSet Set="Visu"><conf:Parameter Key="Level" Value="90"/>)"
                       R"(<conf:Parameter Key="Auto" reference="yes" referenceType="autoChannel" referenceSet="S" referenceKey="K" Value="plain"/>)"
                       R"(</conf:ParameterSet><conf:ParameterSet><conf:Parameter Key="NoSet" Value="x"/></conf:ParameterSet></conf:ParameterSets>)");
    // The state sits one level deeper than the change id, inside ConfigurationResult. The empty
    // change id checks that an element without text is kept as an empty string.
    WriteComponent(subDevice / "components" / "$k2.xml", "Component", "k2", "A10",
                   "<conf:ConfigurationChangeTracking>" + Child("EboChangeId", "") +
                       "<conf:ConfigurationResult>" + Child("State", "Done") + "</conf:ConfigurationResult>" +
                       "</conf:ConfigurationChangeTracking>");
    WriteGenericTree();
    ASSERT_TRUE(Load()) << messages.ToString();

    const auto components = DeviceComponents();
    // Without this assertion the indexing below could run past the end of the vector.
    ASSERT_GE(components.size(), 2u);
    EXPECT_EQ(components[0]->GetName(), "A10");
    EXPECT_EQ(components[1]->GetName(), "A2");
    EXPECT_EQ(components[0]->GetObjectID(), Id("k2"));
    EXPECT_TRUE(components[1]->IsEnabled() && components[1]->IsVisible());
    EXPECT_EQ(components[1]->typeUrn, "urn:t:x");
    EXPECT_FALSE(components[1]->GetMetaData("DeleteOnEboCommisioning"));
    // Tracking exists where the file has the element. The file of "A2" has none, so its pointer
    // stays null instead of leading to an empty record.
    ASSERT_TRUE(components[0]->changeTracking);
    EXPECT_EQ(components[0]->changeTracking->state, "Done");
    EXPECT_EQ(components[0]->changeTracking->changeId, "");
    EXPECT_FALSE(components[1]->changeTracking);
    // In ";p" nothing stands before the semicolon, so the handler name is empty. The parameter
    // part is still handed to the platform, which makes this one of the two calls counted next.
    EXPECT_EQ(components[1]->GetFieldHandler(), "");
    EXPECT_EQ(Calls("IBasePlatform::SetFieldHandlerParameters"), 2u); // ";p" here, "H;a;b" on the channel

    // Both parameter forms; the set form is read last; the reference is
    // refused outside a channel view and falls back to its value.
    const auto& a2 = *components[1];
    // In the element form the element's name is the key and its ParameterSet attribute the set, so
    // Speed with "Dev" becomes Dev/Speed.
    EXPECT_EQ(a2.GetParameter("Dev", "Speed"), "fast");
    // Level arrives twice, first as 80 from the element and then as 90 from the set form, and the
    // later value replaces the earlier one.
    EXPECT_EQ(a2.GetParameter("Visu", "Level"), "90");
    EXPECT_EQ(a2.GetParameter("Visu", "Auto"), "plain");
    // A parameter without a set name is dropped. Skip lacks the ParameterSet attribute and NoSet's
    // group lacks Set; neither is filed under an empty set name.
    EXPECT_FALSE(a2.GetParameter("Visu", "Skip"));
    EXPECT_FALSE(a2.GetParameter("", "NoSet"));
    EXPECT_TRUE(Logged("Failed to register reference Visu/Auto to parameter S/K on object id "));

    // Generic component, its channel with KNX data points by name, the
    // disabled channel skipped, the sub-components one under the other.
    const auto g = Component("G");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetMetaData("DeleteOnEboCommisioning"), "true");
    // Two channel files were written; "Off" is disabled, so "Dim" is the only one here.
    ASSERT_EQ(g->channels.GetCount(), 1u);
    const auto dim = g->channels.GetObjectAt_ptr<AmoChannel>(0);
    EXPECT_EQ(dim->GetName(), "Dim");
    // The channel holds a non-owning link to its component, and lock() turns it into a shared
    // pointer that can be compared with g.
    EXPECT_EQ(dim->component.lock(), g);
    EXPECT_EQ(dim->GetFieldHandler(), "H");
    EXPECT_EQ(Calls("IDomAccess::CreateChannel_ptr"), 1u);
    // The journal keeps the arguments as one text. gc1 gives no ObjectId, and the last two values
    // are then the all-ones 32-bit number; in ChannelCases an ObjectId of 300 puts 300 and 301 in
    // the same places.
    EXPECT_EQ(StandIn::Journal::Instance().Calls("IDomAccess::CreateChannel_ptr")[0].args,
              "urn:ch:Dimmer, 196673, 57344, 4294967295, 4294967295");
    // "Value" comes first in the channel type's list, so the GUID from $kd1.xml has to name the
    // data point at position 0.
    EXPECT_EQ(Id("kd1"), dim->DataPoints().GetObjectIDAt(0));
    const auto s = Component("S");
    const auto t = Component("T");
    ASSERT_TRUE(s && t);
    // All three components stand in the device's flat list, so the nesting shows in these links
    // alone: T belongs to S, and S to G.
    EXPECT_EQ(s->owningComponent.lock(), g);
    EXPECT_EQ(t->owningComponent.lock(), s);
    EXPECT_EQ(t->GetMetaData("DeleteOnEboCommisioning"), "true");
    EXPECT_EQ(config.GetParentChildMap().FindParent(t->GetObjectID()), s->GetObjectID());
    // The URN is made of the device's name and the dotted path of component names, so S is reached
    // as "G.S" and not as "S".
    EXPECT_EQ(platform.GetObjectIdByUrn("urn:vak:cmp:Sub:G.S"), s->GetObjectID());

    // The channel reference, bound to "Light" at the end of the walk.
    const auto refs = platform.GetDom()->GetRoot_ptr()->GetChannelRefs_ptr();
    ASSERT_EQ(refs->GetSize(), 1u);
    const auto ref = std::dynamic_pointer_cast<AmoChannelRef>(refs->GetObjectAt_ptr(0));
    // The file of the reference held no channel data. The id and the type come from the channel
    // that the association led to.
    EXPECT_EQ(ref->channelId, Id("c1"));
    EXPECT_EQ(ref->channelType, "de.lurn.schema.channels.Switch");
    EXPECT_EQ(ref->owningComponentId, g->GetObjectID());
    EXPECT_EQ(ref->smartIndex, "3");

    // A second load claims the same components again and recreates the
    // generic ones once.
    ASSERT_TRUE(Load()) << messages.ToString();
    EXPECT_EQ(DeviceComponents()[0]->GetName(), "A10");
    // G, S and T make three. Objects left over from the first load would raise the count to six.
    EXPECT_EQ(GenericCount(), 3u);
    // refs was fetched before the reload. Reading 1 through it shows that the container stays in
    // place while its content is replaced.
    EXPECT_EQ(refs->GetSize(), 1u);
}

// The link points to a folder above itself. Following it would lead from "$gs2" back to "$gs1",
// from there to "$gs2" again, and so on without an end of its own.
TEST_F(Components, AFolderReachedTwiceThroughALinkIsNotWalkedAgain)
{
    WriteGenericTree();
    // The sub-component's own folder links back to the generic component's
    // sub-component folder: the link is not followed, and recorded.
    const auto loop = Generic() / "genericsubcomponents" / "$gs1" / "genericsubcomponents" / "$gs2" / "genericsubcomponents";
    // WriteGenericTree writes "$gs2.xml" but no folder for it, and a link can be created only in a
    // folder that exists.
    fs::create_directories(loop.parent_path());
    fs::create_symlink(Generic() / "genericsubcomponents", loop);
    ASSERT_TRUE(Load()) << messages.ToString();
    EXPECT_TRUE(Logged("Not following symbolic link \"" + loop.string() + "\""));
    EXPECT_EQ(GenericCount(), 3u);
}

// An object folder that is a link to a folder walked already leads the walk
// to component folders walked already: each is recorded and skipped, so
// that no component is created twice.
TEST_F(Components, FoldersWalkedAlreadyThroughALinkedObjectFolderAreSkipped)
{
    // The last column follows from what stays on disk. In the first row the link takes the place
    // of T's folder, and the files of G, S and T remain: 3. In the second it takes the place of
    // S's folder, which held T's file, so G and S are left: 2.
    const struct {
        const char* name;
        fs::path link;   // replaced by a link to `target`
        fs::path target;
        std::vector<fs::path> skipped; // below the link
        std::size_t generic;
    } cases[] = {
        // T's folder leads back to the folder that holds T's own file.
        {"sub-component", Generic() / "genericsubcomponents" / "$gs1" / "genericsubcomponents" / "$gs2",
         Generic() / "genericsubcomponents" / "$gs1", {"genericsubcomponents"}, 3},
        // S's folder leads back to G's: its channels, references and
        // sub-components (which hold S's own file) were walked.
        {"component", Generic() / "genericsubcomponents" / "$gs1", Generic(),
         {"channels", "channelrefs", "genericsubcomponents"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh tree, as the row before replaced part of it by a link.
        // Removing a tree deletes a link in it as a link and leaves the link's target alone.
        fs::remove_all(subDevice / "genericcomponents");
        WriteGenericTree();
        fs::remove_all(c.link);
        fs::create_directory_symlink(c.target, c.link);
        // Logged searches everything the sink has collected, so a record of the earlier row could
        // satisfy this one.
        StandIn::LogSink::Instance().Clear();
        ASSERT_TRUE(Load()) << messages.ToString();
        // The record names the folder by the way it was reached, through the link, and not by the
        // resolved path.
        for (const auto& folder : c.skipped)
            EXPECT_TRUE(Logged("Directory '" + (c.link / folder).string() + "' was walked already; skipped."))
                << folder;
        EXPECT_EQ(GenericCount(), c.generic);
    }
}

TEST_F(Components, ObjectReferencesEnterTheKnxAddressMap)
{
    // The odd spellings are the point of the case: "TrUe" counts as true whatever its letter case,
    // and "12x" is read up to the first character that is no digit, giving 12.
    WriteObjectRef("o1", "urn:obj:1",
                   Child("KnxIntegration", "TrUe") + Child("DataTypeKnx", "1.001") + Child("SizeInBit", "12x") +
                       Child("WriteGroupAddress", "1/2/3") +
                       "<conf:ListenerGroupAddresses>" + Child("GroupAddress", "1/2/4") + Child("GroupAddress", "1/2/5") +
                       "</conf:ListenerGroupAddresses>");
    WriteObjectRef("o2", "urn:obj:2", Child("KnxIntegration", "yes") + Child("DataTypeKnx", "1.001") +
                                          Child("WriteGroupAddress", "1/2/6"));
    ASSERT_TRUE(Load()) << messages.ToString();

    const auto& handler = platform.GetDom()->GetDataPointKnxAddressHandler();
    const auto o1 = handler.GetKnxAddressInformation(Id("o1"));
    ASSERT_TRUE(o1);
    // The 12 is the size from SizeInBit, and the two ones come from "1.001".
    EXPECT_EQ(o1->dpt, (KNXDPT{12, 1, 1}));
    EXPECT_EQ(o1->read, 0u);
    EXPECT_EQ(o1->write, AmoKnxDP::AddressFromString("1/2/3"));
    EXPECT_EQ(o1->listeners,
              (std::vector<std::uint16_t>{AmoKnxDP::AddressFromString("1/2/4"), AmoKnxDP::AddressFromString("1/2/5")}));
    // The log shows the type as numbers, so "1.001" appears as 1.1.
    EXPECT_TRUE(Logged("Using KNX integration for object ref urn:obj:1 with DPT 1.1, write address 1/2/3 and read "
                       "address <none>"));
    EXPECT_FALSE(handler.GetKnxAddressInformation(Id("o2"))); // "yes" is no KNX integration
    // Turning KNX integration down costs the reference only its entry in the address map; the
    // object itself is created and filed under its GUID.
    EXPECT_NE(Id("o2"), AMO_INVALID_ID);
    const auto refs = platform.GetDom()->GetRoot_ptr()->GetObjectRefs_ptr();
    EXPECT_EQ(config.GetParentChildMap().FindParent(Id("o1")), refs->GetObjectID());
}

TEST_F(Components, ApplicationsTheDeviceEnablesAreCreatedAndMarked)
{
    WriteApplication("app1", "Logic", true);
    // This application also has no folder, yet the record expected at the end of the test is about
    // its type.
    WriteApplication("app2", "Unknown", false);
    ASSERT_TRUE(Load()) << messages.ToString();
    const auto apps = platform.GetDom()->GetRoot_ptr()->GetApplications_ptr()->GetObjects_ptr<AmoApplication>();
    ASSERT_EQ(apps.size(), 1u);
    // The file has no LogicalName, so the name of the object is the EntityName "App app1".
    EXPECT_EQ(apps[0]->GetName(), "App app1");
    EXPECT_EQ(apps[0]->applicationType, "Logic");
    EXPECT_EQ(apps[0]->codeWord, 0xF000u);
    EXPECT_EQ(apps[0]->GetMetaData("DeleteOnEboCommisioning"), "true");
    EXPECT_EQ(apps[0]->GetObjectID(), Id("app1"));
    EXPECT_TRUE(Logged("Skip creating application object with type 'Unknown': Not enabled in ravolink.info."));
}

// Bad input: the message, its severity, whether the load goes on; a failed
// load leaves nothing of the project in the object model.
TEST_F(Components, BadInput)
{
    using Severity = Lurn::SyslogSeverity;
    // The files are written through a stored function, so that a row touches the disk only when
    // its turn comes, after the loop has removed the files of the row before.
    struct Case {
        const char* name;
        std::function<void()> write;
        std::string message; // "" when no message is expected
        Severity severity;
        bool loads;
    };
    // Returns a function instead of writing at once. The inner lambda copies file, root and name,
    // because it runs long after this call has ended.
    const auto component = [this](const char* file, const char* root, const std::string& name) {
        return [=, this] { WriteComponent(subDevice / file, root, "x1", name); };
    };
    const std::vector<Case> cases{
        {"generic file with the root of a claimed one", component("genericcomponents/$x1.xml", "Component", "X"),
         "$x1.xml has an empty configuration!", Severity::Error, false},
        {"component without a logical name", component("components/$x1.xml", "Component", ""),
         "$x1.xml: LogicalName is empty!", Severity::Warning, false},
        {"no unused component left",
         [this] {
             // Three files meet two predefined components: "A" and "B" find a place, and "C" ends
             // the load. By then two places are claimed, which the failed load has to give back.
             for (const char* n : {"A", "B", "C"})
                 WriteComponent(subDevice / "components" / (std::string("$") + n + ".xml"), "Component",
                                  std::string("k") + n, n);
         },
         "[EboConfigLib::ProcessComponent] No unused component found.", Severity::Error, false},
        {"channel without a channel type",
         [this] {
             WriteComponent(Generic().string() + ".xml", "GenericComponent", "g1", "G");
             WriteFile(Generic() / "channels" / "$gc1.xml",
                       Element("Channel", Child("Enabled", "true") + Child("EntityId", "gc1") + Child("LogicalName", "D")));
         },
         "$gc1.xml: ChannelTypeUrn is empty!", Severity::Error, false},
        {"channel reference to a missing channel",
         [this] {
             // The whole tree is written first, and then the association is overwritten under the
             // same file name, so the missing channel is the one thing wrong.
             WriteGenericTree();
             WriteFile(Generic() / "channelrefs" / "$r1" / "channels" / "$a1.assoc", Association({"channelref", "r1"}, {"channel", "nowhere"}));
         },
         "", Severity::Error, true},
        {"object reference with a bad datapoint type",
         [this] { WriteObjectRef("o1", "urn:obj:1", Child("KnxIntegration", "true") + Child("DataTypeKnx", "0.001")); },
         "Invalid KNX DPT '0.001' configured for object ref urn:obj:1", Severity::Error, false},
        {"object reference to an object that is none", [this] { WriteObjectRef("o1", "urn:unknown", ""); },
         "", Severity::Error, false},
        {"sub-components nested too deeply",
         [this] {
             WriteComponent(Generic().string() + ".xml", "GenericComponent", "g1", "G");
             fs::path folder = Generic();
             // The components n0 to n16 lie one inside the other, 17 levels below G, which is one
             // more than the 16 allowed.
             for (int level = 0; level < 17; ++level) {
                 folder /= "genericsubcomponents";
                 const std::string id = "n" + std::to_string(level);
                 WriteComponent(folder / ("$" + id + ".xml"), "GenericSubComponent", id, id);
                 // Stepping into the folder of the component just written makes the next one its
                 // child.
                 folder /= "$" + id;
             }
         },
         "", Severity::Error, false},
        {"application without its folder", [this] { WriteApplication("app1", "Logic", false); },
         "", Severity::Error, true},
        {"application the device does not enable", [this] { WriteApplication("app1", "Other", false); },
         "", Severity::Error, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These four folders cover all that the rows write. Anything left in them would mix the
        // mistake of one row into the next.
        fs::remove_all(subDevice / "components");
        fs::remove_all(subDevice / "genericcomponents");
        fs::remove_all(base / "0" / "objectrefs");
        fs::remove_all(base / "0" / "projects" / "$p1" / "applications");
        c.write();
        EXPECT_EQ(Load(), c.loads) << messages.ToString();
        if (!c.message.empty()) {
            EXPECT_TRUE(HasMessage(messages, c.message, c.severity)) << messages.ToString();
        }
        // A failing row has more to undo than its own objects: the model may still hold those of
        // an earlier row that loaded, such as the generic tree of the missing channel.
        if (!c.loads)
            ExpectClean();
    }
    // The messages that name the whole path or the folder, from the cases above.
    EXPECT_TRUE(Logged("$o1.xml: Failed to create object reference!"));
    // The sink is not cleared inside the loop, so records of all rows are still there to be
    // searched.
    EXPECT_TRUE(Logged("$app1: The directory is missing!"));
    EXPECT_TRUE(Logged("genericsubcomponents: Components are nested more than 16 levels deep!"));
}

// The delayed references of a channel view, driven as the view reader does.
TEST_F(Components, AutoChannelReferencesWaitForTheViewsChannel)
{
    auto dom = platform.GetDom();
    // The objects are made directly in the object model, without files, so that the test decides
    // when the view learns its channel.
    auto view = dom->Create<AmoChannelView>(AMO_INVALID_ID, "View");
    auto channel = dom->Create<AmoChannel>(AMO_INVALID_ID, "Channel");
    // S/K is the source that the references ask for; S/Missing is left unset on purpose.
    channel->SetParameter("S", "K", "from channel");
    pugi::xml_document document;
    // The three parameters differ in one point each: A is a proper reference, B spells the type
    // with another letter case, and C asks for a key the channel lacks and has no Value to fall
    // back on.
    ASSERT_TRUE(document.load_string(
        R"(<conf:ChannelView xmlns:conf="x"><conf:ParameterSets><conf:ParameterSet Set="Visu">)"
        R"(<conf:Parameter Key="A" reference="1" referenceType="autoChannel" referenceSet="S" referenceKey="K" Value="plain"/>)"
        R"(<conf:Parameter Key="B" reference="true" referenceType="AutoChannel" referenceSet="S" referenceKey="K" Value="b"/>)"
        R"(<conf:Parameter Key="C" reference="1" referenceType="autoChannel" referenceSet="S" referenceKey="Missing"/>)"
        R"(</conf:ParameterSet></conf:ParameterSets></conf:ChannelView>)"));
    auto& helper = config.GetParameterSetReferenceCreatorHelper();
    {
        // The view names no channel yet: its references are queued.
        auto creator = helper.Create(*view, AMO_INVALID_ID, nullptr);
        // The creator made by the helper is in force while it lives, and the extraction finds it
        // there without being given it.
        config.ExtractParameterSetFromXmlDocument(document, view->GetObjectID(), view, view.get());
        EXPECT_TRUE(creator.HasQueuedReferences());
        // While A is queued it has no value at all; its Value "plain" is not put in as a
        // placeholder.
        EXPECT_FALSE(view->GetParameter("Visu", "A"));
        EXPECT_EQ(view->GetParameter("Visu", "B"), "b"); // the type's letter case matters
        EXPECT_TRUE(Logged("saving reference attributes Visu/A to parameter S/K"));
        // Later the channel is known.
        creator.Create(channel->GetObjectID(), channel);
        // The queue is empty although C found no source. A reference that was tried counts as
        // done, so it causes no warning later.
        EXPECT_FALSE(creator.HasQueuedReferences());
    }
    EXPECT_EQ(view->GetParameter("Visu", "A"), "from channel");
    EXPECT_FALSE(view->GetParameter("Visu", "C"));
    // Checked after the block, since the warning would be written when the creator is destroyed.
    EXPECT_FALSE(Logged("Failed to create all delayed references"));

    // A creator that ends with queued references warns; afterwards none is
    // registered and references are refused.
    {
        auto creator = helper.Create(*view, AMO_INVALID_ID, nullptr);
        config.ExtractParameterSetFromXmlDocument(document, view->GetObjectID(), view, view.get());
    }
    // Two are left over, A and C. B was taken as a plain value and so was not queued.
    EXPECT_TRUE(Logged("Failed to create all delayed references, remaining count: 2"));
    config.ExtractParameterSetFromXmlDocument(document, view->GetObjectID(), view, view.get());
    // With no creator in force the reference falls back to its Value, and that replaces the "from
    // channel" of the earlier pass.
    EXPECT_EQ(view->GetParameter("Visu", "A"), "plain");

    // "copyToChannel" of a view whose channel is known.
    view->channelId = channel->GetObjectID();
    pugi::xml_document copy;
    ASSERT_TRUE(copy.load_string(
        R"(<conf:ChannelView xmlns:conf="x"><conf:ShowTimer ParameterSet="Visu" copyToChannel="true">false</conf:ShowTimer></conf:ChannelView>)"));
    // The copy needs the view's channelId, which therefore has to be set before the extraction.
    config.ExtractParameterSetFromXmlDocument(copy, view->GetObjectID(), view, view.get());
    EXPECT_EQ(channel->GetParameter("Visu", "ShowTimer"), "false");
    ASSERT_TRUE(channel->GetReference("Visu", "ShowTimer"));
    // The channel gets more than the value: the reference names the view as its owner, so the
    // origin of the copied parameter can be told.
    EXPECT_EQ(channel->GetReference("Visu", "ShowTimer")->ownerId, view->GetObjectID());
}

} // namespace
