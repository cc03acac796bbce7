// The files that the creator writes for objects made on the device: the
// skeleton, the elements of each kind and their texts, the id-map entries,
// and creations that are refused or fail, which leave nothing behind.

#include "Save/EboFileCreator.h"

#include "DirectorySnapshot.h"
#include "SaveFixture.h"
#include "TextOrder.h"

#include "DevicePath.h"
#include "UserManager.h"

#include <boost/filesystem/operations.hpp>
#include <functional>
#include <regex>

namespace SaveTest {
namespace {

using Lurn::Ebo::EboFileCreator;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

const std::regex guidPattern("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

// A function definition file in the device's definitions folder.
void WriteDefinitions(const std::string& name, const std::string& functions)
{
    WriteFile(EboFileCreator::DefinitionsFolder() / name, "<functions>" + functions + "</functions>");
}

std::string Function(const std::string& urn, const std::string& channelType, const std::string& parameters)
{
    return "<function urn=\"" + urn + "\"><channelTypes><channelType urn=\"" + channelType +
           "\"/></channelTypes><parameters>" + parameters + "</parameters></function>";
}

class FileCreator : public SaveFixture {
protected:
    FileCreator()
    {
        Register(*DomRoot(), Guid(100));
        channel = Make<AmoChannel>("Light");
        Dom().Urns().Register("urn:vak:chn:Own.Server:Light", channel->GetObjectID());
    }

    std::pair<bool, bool> Create(const AmoObject& object) const
    {
        return EboFileCreator(record).CreateFilesForObject(object);
    }
    // Every file below the configuration directory.
    std::set<std::string> Files() const
    {
        std::set<std::string> files;
        for (fs::recursive_directory_iterator it(configRoot), end; it != end; ++it)
            files.insert(it->path().lexically_relative(configRoot).string());
        return files;
    }
    // The object's GUID and its file, which must exist.
    std::pair<std::string, std::string> FileOf(const AmoObject& object) const
    {
        const auto guid = guids.FindGuid(object.GetObjectID());
        if (!guid) {
            ADD_FAILURE() << object.GetName() << " has no GUID";
            return {};
        }
        const fs::path path = EboFileCreator(record).GetObjectPath(object);
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
        return {guid->Text(), ReadFile(path)};
    }
    std::shared_ptr<AmoChannelView> View(const std::string& urn = "urn:fn:Light")
    {
        auto view = DomRoot()->GetChannelViews_ptr()->AddChannelView_ptr("Hall", channel->GetObjectID(), "Lamp", urn,
                                                                         12, "Hall light", "1", AMO_INVALID_ID);
        return view;
    }
    std::shared_ptr<AmoKnxDP> KnxPoint(const std::string& name = "Switch")
    {
        auto dataPoint = Make<AmoKnxDP>(name);
        dataPoint->channel = channel;
        channel->DataPoints().Add(*dataPoint);
        return dataPoint;
    }

    std::shared_ptr<AmoChannel> channel;
};

// Each kind: where its file lies, its first and last elements, the
// indent, the answer and the parent the map gives it.
TEST_F(FileCreator, EveryKindGetsItsSkeletonFileAndMapEntries)
{
    const std::string project = "projects/$" + projectId;
    Register(*channel, Guid(1));
    subDevicePath.clear();
    devicePath = project + "/devices/$" + Guid(2);
    auto device = Make<AmoDevice>("Own");
    Register(*device, Guid(2));
    ASSERT_TRUE(parents.Insert(device->GetObjectID(), channel->GetObjectID()));
    auto users = DomRoot()->GetUsers_ptr();
    auto typedRoot = DomRoot()->GetTypedElementRoot_ptr();
    struct Row {
        const char* kind;
        std::function<std::shared_ptr<AmoObject>()> make;
        std::string folder; // the file's folder, relative to the configuration directory
        std::string root;
        std::string last;   // the last element
        const char* indent; // of the first child
        std::pair<bool, bool> answer;
        std::function<std::uint32_t()> parent;
    };
    const Row rows[] = {
        {"channel view", [&] { return View(); }, project + "/channelviews", "conf:ChannelView",
         "<conf:SupportsTimer>False</conf:SupportsTimer>", "\n  <conf:EntityId>", {true, true},
         [&] { return DomRoot()->GetChannelViews_ptr()->GetObjectID(); }},
        {"user", [&] { return users->AddUser_ptr(AMO_INVALID_ID, "carol"); }, project + "/users", "conf:User",
         "<conf:ResetPassword>false</conf:ResetPassword>", "\n <conf:EntityId>", {true, true},
         [&] { return users->GetObjectID(); }},
        {"user profile",
         [&] { return typedRoot->AddTypedElement_ptr("carol", "Profile", "User", 3, "Carol", "1", AMO_INVALID_ID); },
         project + "/typedelements", "conf:TypedElement", "<conf:ShowHierarchical>false</conf:ShowHierarchical>",
         "\n <conf:EntityId>", {true, true}, [&] { return typedRoot->GetObjectID(); }},
        {"object reference", [&] { return Make<AmoObjectRef>("urn:obj:door"); }, "objectrefs", "conf:ObjectRef",
         "<conf:ListenerGroupAddresses />", "\n <conf:EntityId>", {true, false},
         [&] { return DomRoot()->GetObjectRefs_ptr()->GetObjectID(); }},
        {"KNX data point", [&] { return KnxPoint(); },
         project + "/devices/$" + Guid(2) + "/channels/$" + Guid(1) + "/knxdatapoints", "conf:KnxDataPoint",
         "<conf:PermitReadFromBus>false</conf:PermitReadFromBus>", "\n <conf:EntityId>", {true, true},
         [&] { return channel->GetObjectID(); }},
    };
    Register(*typedRoot, Guid(3));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const auto object = row.make();
        ASSERT_TRUE(object);
        ASSERT_TRUE(EboFileCreator::IsSupported(*object));
        const std::string commissioning = settings.GetCommissioningGuid();
        EXPECT_EQ(Create(*object), row.answer);
        // Also when the answer does not ask for the project file's save.
        EXPECT_NE(settings.GetCommissioningGuid(), commissioning) << "the next export sends the new file";
        const auto [guid, text] = FileOf(*object);
        EXPECT_TRUE(std::regex_match(guid, guidPattern)) << guid;
        EXPECT_EQ(EboFileCreator(record).GetObjectPath(*object),
                  configRoot / row.folder / ("$" + guid + ".xml"));
        // No declaration: the root and its namespace come first.
        EXPECT_EQ(text.rfind("<" + row.root + " xmlns:conf=\"urn:lurn:ebo:configuration\">" + row.indent, 0), 0u)
            << text;
        std::smatch created;
        ASSERT_TRUE(std::regex_search(text, created, std::regex("<conf:Created>([^<]+)</conf:Created>")));
        EXPECT_TRUE(std::regex_match(created[1].str(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.0000000Z)")));
        TestSupport::ExpectInOrder(text, {"<conf:EntityId>" + guid + "</conf:EntityId>", "<conf:EntityName",
                             "<conf:LogicalName>" + object->GetName() + "</conf:LogicalName>",
                             "<conf:LastModified>" + created[1].str() + "</conf:LastModified>",
                             "<conf:Author>device</conf:Author>", row.last, "</" + row.root + ">"});
        EXPECT_EQ(parents.FindParent(object->GetObjectID()), row.parent());
    }
    // A user keeps an empty folder of its own beside its file.
    const auto user = users->GetObjectByName_ptr("carol", AmoType::User);
    EXPECT_TRUE(fs::is_directory(ProjectFolder() / "users" / ("$" + FileOf(*user).first)));
}

// The elements and texts that the kinds' edge cases give.
TEST_F(FileCreator, ElementTextsOfTheKinds)
{
    Register(*channel, Guid(1));
    auto users = DomRoot()->GetUsers_ptr();
    struct Row {
        const char* name;
        std::function<std::shared_ptr<AmoObject>()> make;
        std::vector<std::string> texts; // in this order
        std::vector<std::string> absent;
    };
    const std::string brightness = R"(<parameter key="Brightness" defaultValue="100" min="0"/>)";
    const Row rows[] = {
        {"an own value of the set Visu, then the definition's attributes",
         [&] {
             WriteDefinitions("a.xml", Function("urn:fn:Light", "Lamp", brightness));
             auto view = View();
             view->SetParameter("Visu", "Brightness", "50");
             return view;
         },
         {R"(<conf:FunctionParameters ParameterSet="Visu">)",
          R"(<Brightness defaultValue="100" min="0" ParameterSet="Visu">50</Brightness>)"},
         {}},
        {"the default value without an own value",
         [&] {
             WriteDefinitions("a.xml", Function("urn:fn:Light", "Lamp", brightness));
             auto view = View();
             view->SetParameter("Visu", "Other", "1");
             return view;
         },
         {R"(<Brightness defaultValue="100" min="0" ParameterSet="Visu">100</Brightness>)"},
         {"Other"}},
        {"no set Visu: no function parameters",
         [&] {
             WriteDefinitions("a.xml", Function("urn:fn:Light", "Lamp", brightness));
             return View();
         },
         {R"(<conf:FunctionParameters ParameterSet="Visu" />)", "<conf:ParameterSets />"},
         {"Brightness"}},
        {"the first function of the URN decides, even without the channel type",
         [&] {
             WriteDefinitions("a.xml", Function("urn:fn:Light", "Other", "") + Function("urn:fn:Light", "Lamp", brightness));
             auto view = View();
             view->SetParameter("Visu", "Brightness", "50");
             return view;
         },
         {R"(<conf:FunctionParameters ParameterSet="Visu" />)"},
         {"Brightness"}},
        {"a key that is no element name is left out",
         [&] {
             WriteDefinitions("a.xml", Function("urn:fn:Light", "Lamp", R"(<parameter key="two words"/><parameter key="Ok"/>)"));
             auto view = View();
             view->SetParameter("Visu", "Ok", "1");
             return view;
         },
         {R"(<Ok ParameterSet="Visu">1</Ok>)"},
         {"two words"}},
        {"the other sets by name, without Visu; channel type, channel, timer and restriction",
         [&] {
             auto view = View();
             view->SetParameter("Visu", "A", "1");
             view->SetParameter("Control", "Mode", "x&y");
             view->SetParameter("Alarm", "Level", "2");
             view->SetMetaData("EboChannelTypeId", "type-7");
             view->timerChannelId = 77;
             view->userRestricted = true;
             return view;
         },
         {"<conf:Urn>urn:fn:Light</conf:Urn>", "<conf:ChannelTypeId>type-7</conf:ChannelTypeId>",
          "<conf:ChannelTypeUrn>Lamp</conf:ChannelTypeUrn>",
          "<conf:ChannelUrn>urn:vak:chn:Own.Server:Light</conf:ChannelUrn>", "<conf:FullName>Hall light</conf:FullName>",
          "<conf:SmartIndex>1</conf:SmartIndex>", "<conf:IconId>12</conf:IconId>", R"(<conf:ParameterSet Set="Alarm">)",
          R"(<conf:Parameter Key="Level" Value="2" />)", R"(<conf:ParameterSet Set="Control">)",
          R"(<conf:Parameter Key="Mode" Value="x&amp;y" />)", "<conf:AssignmentType>Auto</conf:AssignmentType>",
          R"(<conf:AssignmentSelection EboOnly="true">Channel</conf:AssignmentSelection>)",
          "<conf:UserRestricted>True</conf:UserRestricted>", "<conf:SupportsTimer>True</conf:SupportsTimer>"},
         {R"(<conf:ParameterSet Set="Visu")"}},
        {"a view without type id",
         [&] { return View(); },
         {"<conf:ChannelTypeId>Lamp</conf:ChannelTypeId>", "<conf:ChannelTypeUrn>Lamp</conf:ChannelTypeUrn>"},
         {}},
        {"a user who must change the password",
         [&] {
             auto& store = platform.GetUserManager();
             store.AddUser("dora", Auth::Project);
             store.GetUserByName("dora").SetPasswordAsHash("hash-of-dora", Auth::Password, true);
             auto user = users->AddUser_ptr(AMO_INVALID_ID, "dora");
             user->SetDisplayName("Dora D.");
             user->SetPasswordNeedsChangeByUser(true);
             return user;
         },
         {"<conf:EntityName>Dora D.</conf:EntityName>", "<conf:Removable>false</conf:Removable>",
          "<conf:Visible>true</conf:Visible>", "<conf:IsEditable>true</conf:IsEditable>", "<conf:Comment />",
          "<conf:BuiltInType>User</conf:BuiltInType>", "<conf:PinCode />", "<conf:ResetPinCode>false</conf:ResetPinCode>",
          "<conf:SmartIndex>1</conf:SmartIndex>", "<conf:Password>hash-of-dora</conf:Password>",
          "<conf:PasswordNeedsChangeByUser>", "<conf:ResetPassword>false</conf:ResetPassword>"},
         {"<conf:PasswordNeedsChangeByUser />"}},
        {"a user who need not, counted in the user container",
         [&] {
             users->AddUser_ptr(AMO_INVALID_ID, "eve");
             return users->AddUser_ptr(AMO_INVALID_ID, "finn");
         },
         {"<conf:SmartIndex>3</conf:SmartIndex>", "<conf:Password />", "<conf:PasswordNeedsChangeByUser />"},
         {}},
        {"a user profile",
         [&] {
             return DomRoot()->GetTypedElementRoot_ptr()->AddTypedElement_ptr("eve", "Profile", "User", -4, "Eve's",
                                                                              "1", AMO_INVALID_ID);
         },
         {"<conf:EntityName>Eve's</conf:EntityName>", "<conf:SmartIndex>1</conf:SmartIndex>", "<conf:Description />",
          "<conf:Type>Profile</conf:Type>", "<conf:Subtype>User</conf:Subtype>", "<conf:UiType>NoSubType</conf:UiType>",
          "<conf:Comment />", "<conf:CommentVisible>false</conf:CommentVisible>", "<conf:Tilesize>1</conf:Tilesize>",
          "<conf:IconId>-4</conf:IconId>"},
         {}},
        {"an object reference without KNX integration",
         [&] { return Make<AmoObjectRef>("urn:obj:a"); },
         {"<conf:EntityName>urn:obj:a</conf:EntityName>", "<conf:KnxIntegration>false</conf:KnxIntegration>",
          "<conf:ReadGroupAddress />", "<conf:WriteGroupAddress />", "<conf:DataTypeKnx />", "<conf:SizeInBit />",
          "<conf:ListenerGroupAddresses />"},
         {}},
        {"an object reference with KNX integration",
         [&] {
             auto reference = Make<AmoObjectRef>("urn:obj:b");
             Dom().GetDataPointKnxAddressHandler().SetDataPointKnxAddressMap(
                 {{reference->GetObjectID(), KNXADR{2561, 7, KNXDPT{16, 9, 1}, {10, 20}}}});
             return reference;
         },
         {"<conf:KnxIntegration>true</conf:KnxIntegration>", "<conf:ReadGroupAddress>2561</conf:ReadGroupAddress>",
          "<conf:WriteGroupAddress>7</conf:WriteGroupAddress>", "<conf:DataTypeKnx>9.001</conf:DataTypeKnx>",
          "<conf:SizeInBit>16</conf:SizeInBit>", "<conf:GroupAddress>10</conf:GroupAddress>",
          "<conf:GroupAddress>20</conf:GroupAddress>"},
         {}},
        {"an object reference whose type has no main number: never 0.000",
         [&] {
             auto reference = Make<AmoObjectRef>("urn:obj:c");
             Dom().GetDataPointKnxAddressHandler().SetDataPointKnxAddressMap(
                 {{reference->GetObjectID(), KNXADR{1, 0, KNXDPT{}, {}}}});
             return reference;
         },
         {"<conf:KnxIntegration>true</conf:KnxIntegration>", "<conf:DataTypeKnx />"},
         {">0.000<"}},
        {"a KNX data point: every element in order",
         [&] {
             auto dataPoint = KnxPoint("Status");
             dataPoint->SetValueType(AmoValueType_Boolean);
             dataPoint->SetValueSubType(AmoDP::GetValueSubTypeFromName("Percent"));
             dataPoint->EditExtras().extendedTypeUrn = "de.lurn.schema.datapoints.Bool";
             dataPoint->SetOperations(5);
             dataPoint->eventAlways = false;
             dataPoint->EditExtras().cacheTimeout = 60000;
             dataPoint->EditExtras().pollingTime = 5000000000;
             dataPoint->SetValue(AMOVALUE(std::string("true")), false, true, "test");
             dataPoint->SaveValue(true);
             dataPoint->SetDefaultValueInitType(AmoDP::defaultvalue);
             AMOVALUE initial(AmoValueType_Boolean);
             initial.FromString("false");
             dataPoint->SetDefaultValue(initial);
             dataPoint->EditExtras().minProperty = "0";
             dataPoint->EditExtras().maxProperty = "1";
             dataPoint->EditExtras().unitProperty = "%";
             dataPoint->EditExtras().resolutionProperty = "1";
             dataPoint->permitReadFromBus = true;
             dataPoint->SetVisible(false);
             dataPoint->address = KNXADR{2562, 2563, KNXDPT{1, 1, 1}, {30}};
             return dataPoint;
         },
         {"<conf:Enabled>true</conf:Enabled>", "<conf:Visible>false</conf:Visible>",
          "<conf:ValueTypeUrn>de.lurn.schema.valuetypes.Boolean</conf:ValueTypeUrn>",
          "<conf:ValueSubTypeUrn>de.lurn.schema.subtypes.Percent</conf:ValueSubTypeUrn>",
          "<conf:DataPointTypeUrn>de.lurn.schema.datapoints.Bool</conf:DataPointTypeUrn>",
          "<conf:ReadOperation>true</conf:ReadOperation>", "<conf:WriteOperation>false</conf:WriteOperation>",
          "<conf:EventOperation>true</conf:EventOperation>", "<conf:EventAlways>false</conf:EventAlways>",
          "<conf:CacheTimeout>60000</conf:CacheTimeout>", "<conf:PollingInterval>5000000000</conf:PollingInterval>",
          "<conf:Value>true</conf:Value>", "<conf:LastValue />", "<conf:DefaultValue>false</conf:DefaultValue>",
          "<conf:DefaultValueInit>defaultvalue</conf:DefaultValueInit>", "<conf:Min>0</conf:Min>",
          "<conf:Max>1</conf:Max>", "<conf:Unit>%</conf:Unit>", "<conf:Resolution>1</conf:Resolution>",
          "<conf:Format />", "<conf:MaxLen>2147483647</conf:MaxLen>", "<conf:SizeInBit>1</conf:SizeInBit>",
          "<conf:ReadGroupAddress>2562</conf:ReadGroupAddress>", "<conf:WriteGroupAddress>2563</conf:WriteGroupAddress>",
          "<conf:InvalidateGroupAddress1 />", "<conf:InvalidateGroupAddress2 />", "<conf:DisplayGroupAddress />",
          "<conf:DataTypeKnx>1.001</conf:DataTypeKnx>", "<conf:DataTypeKnxString>1.001</conf:DataTypeKnxString>",
          "<conf:GroupAddress>30</conf:GroupAddress>", "<conf:SaveValue>true</conf:SaveValue>",
          "<conf:PermitReadFromBus>true</conf:PermitReadFromBus>"},
         {}},
        {"a KNX data point that saves no value and has no type",
         [&] { return KnxPoint("Plain"); },
         {"<conf:ValueSubTypeUrn>de.lurn.schema.subtypes.None</conf:ValueSubTypeUrn>", "<conf:Value />",
          "<conf:LastValue />", "<conf:DefaultValue />", "<conf:DefaultValueInit>none</conf:DefaultValueInit>",
          "<conf:MaxLen>2147483647</conf:MaxLen>", "<conf:DataTypeKnx />", "<conf:DataTypeKnxString />"},
         {">0.000<"}},
    };
    subDevicePath.clear();
    devicePath = "projects/$" + projectId + "/devices/$" + Guid(2);
    auto device = Make<AmoDevice>("Own");
    Register(*device, Guid(2));
    ASSERT_TRUE(parents.Insert(device->GetObjectID(), channel->GetObjectID()));
    Register(*DomRoot()->GetTypedElementRoot_ptr(), Guid(3));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        boost::system::error_code ec;
        fs::remove_all(EboFileCreator::DefinitionsFolder(), ec);
        const auto object = row.make();
        ASSERT_TRUE(Create(*object).first);
        const std::string text = FileOf(*object).second;
        TestSupport::ExpectInOrder(text, row.texts);
        for (const std::string& gone : row.absent)
            EXPECT_EQ(text.find(gone), std::string::npos) << gone << "\n" << text;
    }
    // The must-change flag is a fresh GUID; the hash never reaches the log.
    const auto dora = users->GetObjectByName_ptr("dora", AmoType::User);
    std::smatch flag;
    const std::string text = FileOf(*dora).second;
    ASSERT_TRUE(std::regex_search(text, flag, std::regex("<conf:PasswordNeedsChangeByUser>([^<]*)<")));
    EXPECT_TRUE(std::regex_match(flag[1].str(), guidPattern));
    EXPECT_FALSE(Logged("hash-of-dora"));
}

TEST_F(FileCreator, ChannelViewWritesItsDataPointViewsIntoItsFolder)
{
    auto view = View();
    auto dataPoint = KnxPoint();
    view->DPViews().AddDPView_ptr("Switch", dataPoint->GetObjectID(), 3, "Bool", 0, "Hall switch", AMO_INVALID_ID);
    ASSERT_EQ(Create(*view), std::make_pair(true, true));
    const std::string guid = FileOf(*view).first;
    const fs::path folder = ProjectFolder() / "channelviews" / ("$" + guid) / "datapointviews";
    ASSERT_TRUE(fs::is_directory(folder));
    const fs::path file = fs::directory_iterator(folder)->path();
    const std::string text = ReadFile(file);
    EXPECT_EQ(text.rfind("<conf:DataPointView xmlns:conf=\"urn:lurn:ebo:configuration\">\n  <conf:EntityId>", 0), 0u);
    TestSupport::ExpectInOrder(text, {"<conf:EntityName>Hall switch</conf:EntityName>", "<conf:LogicalName>Switch</conf:LogicalName>",
                         "<conf:DataPointTypeUrn>Bool</conf:DataPointTypeUrn>", "<conf:DataPointUrn />",
                         "<conf:Index>3</conf:Index>"});
    const std::string dpGuid = file.stem().string().substr(1);
    const auto dpView = view->DPViews().GetObjectAt_ptr(0, AmoType::DPView);
    EXPECT_EQ(guids.FindId(dpGuid), dpView->GetObjectID());
    EXPECT_EQ(parents.FindParent(dpView->GetObjectID()), view->GetObjectID());

    // A view without data point views keeps an empty folder; creating a
    // view that has its file already is refused and changes nothing.
    auto bare = View("urn:fn:Bare");
    ASSERT_TRUE(Create(*bare).first);
    EXPECT_TRUE(fs::is_empty(ProjectFolder() / "channelviews" / ("$" + FileOf(*bare).first)));
    const auto files = TestSupport::TakeSnapshot(ProjectFolder(), TestSupport::Folders::Listed).contents;
    EXPECT_FALSE(Create(*bare).first);
    EXPECT_EQ(TestSupport::TakeSnapshot(ProjectFolder(), TestSupport::Folders::Listed).contents, files);
}

// A project whose files give "conf" another namespace URI gets new files
// in that URI, not in the configuration namespace.
TEST_F(FileCreator, NewFilesTakeTheProjectsNamespace)
{
    projectNamespace = "urn:example:planning:conf";
    auto view = View();
    view->DPViews().AddDPView_ptr("Switch", KnxPoint()->GetObjectID(), 0, "Bool", 0, "Hall switch", AMO_INVALID_ID);
    ASSERT_TRUE(Create(*view).first);
    ASSERT_TRUE(Create(*Make<AmoObjectRef>("urn:obj:door")).first);
    std::size_t files = 0;
    for (fs::recursive_directory_iterator it(configRoot), end; it != end; ++it) {
        if (it->path().extension() != ".xml")
            continue;
        ++files;
        const std::string text = ReadFile(it->path());
        EXPECT_NE(text.find(" xmlns:conf=\"urn:example:planning:conf\">"), std::string::npos) << it->path() << text;
        EXPECT_EQ(text.find("urn:lurn:ebo:configuration"), std::string::npos) << it->path();
    }
    EXPECT_EQ(files, 3u);
}

TEST_F(FileCreator, GuidsAreFreshVersionFourTexts)
{
    const std::string first = EboFileCreator::GenerateGuid();
    const std::string second = EboFileCreator::GenerateGuid();
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::regex_match(first, guidPattern)) << first;
    EXPECT_TRUE(std::regex_match(second, guidPattern)) << second;
}

// Creations that are refused, or that fail on the way, answer (false,
// false), say why, and leave neither a file nor a map entry.
TEST_F(FileCreator, RefusedOrFailedCreationsLeaveNothing)
{
    auto typedRoot = DomRoot()->GetTypedElementRoot_ptr();
    struct Row {
        const char* name;
        std::function<std::shared_ptr<AmoObject>()> make;
        std::string logged;
    };
    const Row rows[] = {
        {"a profile whose parent has no GUID",
         [&] {
             auto room = typedRoot->AddTypedElement_ptr("room", "Location", "Room", 1, "Room", "1", AMO_INVALID_ID);
             return room->AddTypedElement_ptr("eve", "Profile", "User", 1, "Eve", "1", AMO_INVALID_ID);
         },
         "Failed to get path to file for object eve"},
        {"a KNX data point without a channel", [&] { return Make<AmoKnxDP>("Loose"); },
         "Failed to get parent channel for object Loose"},
        {"a KNX data point whose channel has no GUID", [&] { return KnxPoint("Orphan"); },
         "Failed to get path to file for object Orphan"},
        {"a KNX data point whose name an earlier one of its channel has",
         [&] {
             KnxPoint("Twin");
             return KnxPoint("Twin");
         },
         "KNX data point 'Twin' is not the one that its channel Light knows by its name: no file is written"},
        {"an object that has a GUID but no path",
         [&] {
             auto reference = Make<AmoObjectRef>("urn:obj:known");
             Register(*reference, "not-a-uuid");
             return reference;
         },
         "Failed to get path to file for object urn:obj:known"},
        {"a channel view on a channel without a type",
         [&] {
             auto view = View();
             view->channelTypeUrn.clear();
             return view;
         },
         "has no channel type: no file is written, the next load would refuse it."},
        {"a channel view without a channel",
         [&] {
             auto view = View();
             view->channelId = AMO_INVALID_ID;
             return view;
         },
         "has no channel URN: no file is written"},
        {"a channel view whose data point view has no data point type",
         [&] {
             auto view = View();
             view->DPViews().AddDPView_ptr("Switch", 0, 0, "", 0, "Switch", AMO_INVALID_ID);
             return view;
         },
         "has no data point type: no file is written"},
        {"a channel view whose data point views cannot be written",
         [&] {
             auto view = View();
             view->DPViews().AddDPView_ptr("Switch", 0, 0, "Bool", 0, "Switch", AMO_INVALID_ID);
             // The data point view's GUID is taken already.
             Register(*view->DPViews().GetObjectAt_ptr(0, AmoType::DPView), Guid(55));
             return view;
         },
         "Failed to get path to file for object Switch"},
        {"an object reference whose file cannot be written",
         [&] {
             WriteFile(configRoot / "objectrefs", "a file in the way");
             return Make<AmoObjectRef>("urn:obj:blocked");
         },
         "Failed to write file"},
        // Last: the project's folder is a file from here on.
        {"a user whose folder cannot be made",
         [&] {
             fs::remove_all(ProjectFolder());
             WriteFile(ProjectFolder(), "a file in the way");
             return DomRoot()->GetUsers_ptr()->AddUser_ptr(AMO_INVALID_ID, "gus");
         },
         "Exception occurred"},
        {"a project id that leads out of the configuration directory",
         [&] {
             projectId = "x/../../..";
             return DomRoot()->GetUsers_ptr()->AddUser_ptr(AMO_INVALID_ID, "hal");
         },
         "Refused to make a folder outside the project"},
        {"no project loaded",
         [&] {
             projectId.clear();
             return DomRoot()->GetUsers_ptr()->AddUser_ptr(AMO_INVALID_ID, "ida");
         },
         "No active project: no files for object \"ida\"."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandIn::LogSink::Instance().Clear();
        const auto object = row.make();
        const auto files = Files();
        const auto guidCount = guids.size();
        const auto parentCount = parents.size();
        const std::string commissioning = settings.GetCommissioningGuid();
        EXPECT_EQ(Create(*object), std::make_pair(false, false));
        EXPECT_TRUE(TestSupport::LoggedError(row.logged)) << row.logged;
        EXPECT_EQ(settings.GetCommissioningGuid(), commissioning);
        EXPECT_EQ(Files(), files);
        EXPECT_EQ(guids.size(), guidCount);
        EXPECT_EQ(parents.size(), parentCount);
    }
    EXPECT_FALSE(fs::exists(configRoot.parent_path() / "users"));
}

TEST_F(FileCreator, OnlyTheFiveKindsAreSupported)
{
    auto typedRoot = DomRoot()->GetTypedElementRoot_ptr();
    const std::pair<std::shared_ptr<AmoObject>, bool> cases[] = {
        {typedRoot->AddTypedElement_ptr("a", "Profile", "User", 1, "A", "1", AMO_INVALID_ID), true},
        {typedRoot->AddTypedElement_ptr("b", "Profile", "user", 1, "B", "1", AMO_INVALID_ID), false},
        {typedRoot->AddTypedElement_ptr("c", "Location", "Room", 1, "C", "1", AMO_INVALID_ID), false},
        {Make<AmoVarDP>("Var"), false},
        {Make<AmoDPView>("Alone"), false},
        {channel, false},
    };
    for (const auto& [object, supported] : cases) {
        EXPECT_EQ(EboFileCreator::IsSupported(*object), supported) << object->GetName();
        if (!supported) {
            EXPECT_EQ(Create(*object), std::make_pair(false, false)) << object->GetName();
        }
    }
}

} // namespace
} // namespace SaveTest
