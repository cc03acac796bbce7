// The rewriters of object reference, channel view, typed element and user
// files, one table of cases: the objects as the device holds them, the
// file as the project had it, and the texts the rewritten file must and
// must not hold.

#include "Save/RewriteKinds.h"

#include "SaveFixture.h"
#include "TextOrder.h"

#include <boost/filesystem/operations.hpp>
#include <functional>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace SaveTest {
namespace {

using Lurn::Ebo::RewriterKind;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

// Each helper puts one object into the model and registers it under the guid of its number, and
// Rewrite then sends a file through one rewriter. One fixture serves a whole loop over cases, so
// objects, addresses and load records of earlier cases stay in place and every case needs guid
// numbers of its own.
class ObjectFiles : public SaveFixture {
public:
    // Rewrites the file through its kind's rewriter; the text, with the
    // modification time masked.
    std::string Rewrite(RewriterKind kind, const std::string& input, const std::string& name = "file.xml")
    {
        // By default every call writes the same file.xml, so a rewrite starts from the input given
        // here and never from what an earlier case left behind.
        const fs::path file = ProjectFolder() / name;
        WriteFile(file, input);
        // An EXPECT rather than an ASSERT, because the fatal form works only in functions that
        // return void; after a failure the text is still returned and compared.
        EXPECT_TRUE(Lurn::Ebo::RewriteFile(*Lurn::Ebo::DescriptionOf(kind), file, record));
        // Masks every time of this form, such as 2020-01-01T00:00:00Z, with or without a fraction
        // of a second. A text such as "x" does not match, so NOW in its place shows that the
        // rewriter wrote a time there.
        return std::regex_replace(ReadFile(file), std::regex("\\d{4}-\\d\\d-\\d\\dT[0-9:.]+Z"), "NOW");
    }

    // Without an address the object is registered but knx gets no entry for it; that is how a case
    // gets a reference without KNX integration.
    std::shared_ptr<AmoObjectRef> Reference(unsigned guid, std::optional<KNXADR> address)
    {
        auto reference = Make<AmoObjectRef>("urn:obj");
        Register(*reference, Guid(guid));
        if (address)
            knx[reference->GetObjectID()] = *address;
        // The handler's map is moved in, so a copy is handed over and knx keeps its entries. Each
        // call thus passes on the addresses of earlier references together with the new one.
        auto copy = knx;
        Dom().GetDataPointKnxAddressHandler().SetDataPointKnxAddressMap(std::move(copy));
        return reference;
    }
    std::shared_ptr<AmoChannelView> View(unsigned guid)
    {
        auto view = Make<AmoChannelView>("View");
        Register(*view, Guid(guid));
        return view;
    }
    // A null parent places the element below topElements, otherwise it becomes a child of the
    // given element. The sort index belongs to the place under that parent, which is why a case
    // can change it later through the parent.
    std::shared_ptr<AmoTypedElement> Element(unsigned guid, AmoTypedElement* parent, const std::string& sortIndex)
    {
        auto& container = parent ? *parent : *topElements;
        auto element = container.AddTypedElement_ptr("Element", "Location", "Room", 3, "Room", sortIndex, AMO_INVALID_ID);
        Register(*element, Guid(guid));
        return element;
    }
    std::shared_ptr<AmoUser> User(unsigned guid)
    {
        auto user = Make<AmoUser>("anna");
        Register(*user, Guid(guid));
        return user;
    }

    // The load's record of the user: which reset requests it carried out.
    void LoadRecord(unsigned guid, bool resetPassword, bool resetPinCode)
    {
        // The guid is the link to the user object, so a case must pass the same number here and to
        // User. A case that leaves this call out stands for a user the load did not read.
        Lurn::EboUser& user = users[Guid(guid)];
        user.logicalName = "anna";
        user.resetPassword = resetPassword;
        user.resetPinCode = resetPinCode;
    }

    // Collects the addresses of all references made so far in the test, by object id; Reference
    // hands over the whole map each time.
    std::unordered_map<std::uint32_t, KNXADR> knx;
    // Stands in as the parent for elements made without one, so that they too are created through
    // a container.
    std::shared_ptr<AmoTypedElement> topElements = Make<AmoTypedElement>("TypedElements");
};

// Binds the conf prefix on the root element and inserts the children as they are, without white
// space or an XML declaration. The children must be well formed and may use the prefix without
// declaring it.
std::string File(const std::string& root, const std::string& children)
{
    return "<conf:" + root + " xmlns:conf=\"urn:c\">" + children + "</conf:" + root + ">";
}
// The entity id ties the file to the object that a helper registered under the same number. A case
// whose device step registers nothing under it is one that the model lacks.
std::string Id(unsigned guid)
{
    return "<conf:EntityId>" + Guid(guid) + "</conf:EntityId>";
}

// The device step runs first and fills the model, then the file is rewritten, then the text is
// checked against both lists. The step takes the fixture as an argument because the table is built
// without one.
struct Case {
    const char* name;
    RewriterKind kind;
    std::function<void(ObjectFiles&)> device;
    std::string file;
    std::vector<std::string> holds; // in this order
    // Plain substrings searched for in the whole text, so an entry has to be specific enough not
    // to match part of a wanted element.
    std::vector<std::string> lacks;
};

// Built once on the first call and shared by the two tests that loop over it. Each test has a
// fixture of its own and runs the device steps again, so the steps must not keep state between
// runs.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases{
        {"reference without KNX integration", RewriterKind::ObjectRefs,
         [](ObjectFiles& f) { f.Reference(10, std::nullopt); },
         File("ObjectRef", Id(10) + "<conf:LastModified>2020-01-01T00:00:00Z</conf:LastModified>"
                                    "<conf:KnxIntegration>true</conf:KnxIntegration><conf:DataTypeKnx>1.001</conf:DataTypeKnx>"
                                    "<conf:ReadGroupAddress>1/3/2</conf:ReadGroupAddress><conf:WriteGroupAddress>1/3/1</conf:WriteGroupAddress>"
                                    "<conf:SizeInBit>1</conf:SizeInBit>"
                                    "<conf:ListenerGroupAddresses><conf:GroupAddress>7</conf:GroupAddress></conf:ListenerGroupAddresses>"),
         {"<conf:LastModified>NOW</conf:LastModified>", "<conf:KnxIntegration>false</conf:KnxIntegration>",
          "<conf:ReadGroupAddress>0</conf:ReadGroupAddress>", "<conf:WriteGroupAddress>0</conf:WriteGroupAddress>",
          "<conf:DataTypeKnx/>", "<conf:SizeInBit>0</conf:SizeInBit>"},
         {"<conf:GroupAddress>", "1.001"}},
        {"reference gets its listener list at its place", RewriterKind::ObjectRefs,
         [](ObjectFiles& f) { f.Reference(11, KNXADR{0, 2305, KNXDPT{1, 1, 1}, {2306, 2307}}); },
         File("ObjectRef", "<conf:SizeInBit>8</conf:SizeInBit><conf:Comment>c</conf:Comment>" + Id(11) +
                               "<conf:KnxIntegration>false</conf:KnxIntegration>"),
         {"<conf:Comment>c</conf:Comment>", Id(11), "<conf:KnxIntegration>true</conf:KnxIntegration>", "<conf:SizeInBit>1</conf:SizeInBit>",
          "<conf:ListenerGroupAddresses>", "<conf:GroupAddress>2306</conf:GroupAddress>",
          "<conf:GroupAddress>2307</conf:GroupAddress>", "</conf:ListenerGroupAddresses>"},
         {"ReadGroupAddress"}},
        {"reference that the model lacks", RewriterKind::ObjectRefs, [](ObjectFiles&) {},
         File("ObjectRef", Id(12) + "<conf:LastModified>x</conf:LastModified><conf:ReadGroupAddress>1/3/2</conf:ReadGroupAddress>"
                                    "<conf:ListenerGroupAddresses><conf:GroupAddress>7</conf:GroupAddress></conf:ListenerGroupAddresses>"),
         {"<conf:LastModified>NOW</conf:LastModified>", "<conf:ReadGroupAddress>1/3/2</conf:ReadGroupAddress>"},
         {"<conf:GroupAddress>"}},
        {"channel view", RewriterKind::ChannelViews,
         [](ObjectFiles& f) {
             // The file has its elements out of order, with UserRestricted first and the entity id
             // third. The expected texts start with the id and end with UserRestricted, so the
             // rewriter also puts the elements in order.
             auto view = f.View(20);
             // Only EntityName takes this name; the file's FullName stays "Old".
             view->entityName = "Hall light";
             // A negative icon id is a value like any other: the file's 12 becomes -1.
             view->iconId = -1;
             // Written with a capital letter, so the file's "False" becomes "True", unlike the
             // lower-case flags of references and users.
             view->userRestricted = true;
             // Replaces the file's "false" inside FunctionParameters, whose ParameterSet attribute
             // then names the set. Stale, which the device does not hold, goes.
             view->SetParameter("Visu", "ShowTimer", "true");
             // Belongs to the same set as ShowTimer but must not turn up anywhere in the file,
             // neither as an element nor as a key.
             view->SetParameter("Visu", "NoElement", "x");
             // A parameter of another set goes into ParameterSets as a Key and Value pair. The
             // unwanted text " Set=\"Visu\"" starts with a space so that it does not match the
             // wanted ParameterSet=\"Visu\" of FunctionParameters.
             view->SetParameter("Extra", "A", "1");
         },
         File("ChannelView", "<conf:UserRestricted>False</conf:UserRestricted><conf:EntityName>Old</conf:EntityName>" + Id(20) +
                                 "<conf:FullName>Old</conf:FullName><conf:IconId>12</conf:IconId>"
                                 "<conf:FunctionParameters><conf:ShowTimer>false</conf:ShowTimer><Stale>1</Stale></conf:FunctionParameters>"),
         {Id(20), "<conf:EntityName>Hall light</conf:EntityName>", "<conf:FullName>Old</conf:FullName>",
          "<conf:IconId>-1</conf:IconId>", "<conf:FunctionParameters ParameterSet=\"Visu\">",
          "<conf:ShowTimer>true</conf:ShowTimer>", "<conf:ParameterSets>", "<conf:ParameterSet Set=\"Extra\">",
          "<conf:Parameter Key=\"A\" Value=\"1\"", "<conf:UserRestricted>True</conf:UserRestricted>"},
         {"Stale", "NoElement", " Set=\"Visu\""}},
        {"channel view that the model lacks", RewriterKind::ChannelViews, [](ObjectFiles&) {},
         File("ChannelView", Id(21) + "<conf:EntityName>Old</conf:EntityName><conf:FunctionParameters><A>1</A></conf:FunctionParameters>"
                                      "<conf:ParameterSets><conf:ParameterSet Set=\"S\"/></conf:ParameterSets>"),
         {"<conf:EntityName>Old</conf:EntityName>"},
         {"<A>", "Set=\"S\""}},
        {"typed element with a new parameter after the existing one", RewriterKind::TypedElements,
         [](ObjectFiles& f) {
             // The element is created with sort index 1, and its parent then changes that to 4.
             // The file's SmartIndex of 9 must become 4, which shows that the index is the one the
             // parent holds at the time of the save.
             auto parent = f.Element(30, nullptr, "1");
             auto element = f.Element(31, parent.get(), "1");
             parent->UpdateSortIndices({{element->GetObjectID(), "4"}});
             element->entityName = "Kitchen";
             // Zero is written as a value and not taken for an unset icon: the file's 5 becomes 0.
             element->iconId = 0;
             // First is not in the file yet, so it is added after the existing parameters, without
             // a prefix and with its set as an attribute. Second and Prefixed keep the form they
             // had in the file, one without and one with the conf prefix, and only their texts
             // change. Gone has no parameter on the device and is removed.
             element->SetParameter("Visu", "First", "1");
             element->SetParameter("Visu", "Second", "2");
             element->SetParameter("Visu", "Prefixed", "3");
         },
         File("TypedElement", Id(31) + "<conf:EntityName>Old</conf:EntityName><conf:SmartIndex>9</conf:SmartIndex>"
                                       "<conf:IconId>5</conf:IconId><conf:TypedElementParameters ParameterSet=\"Visu\">"
                                       "<Second>old</Second><conf:Prefixed>old</conf:Prefixed><Gone>x</Gone></conf:TypedElementParameters>"),
         {"<conf:EntityName>Kitchen</conf:EntityName>", "<conf:SmartIndex>4</conf:SmartIndex>",
          "<conf:IconId>0</conf:IconId>", "<Second>2</Second>", "<conf:Prefixed>3</conf:Prefixed>",
          "<First ParameterSet=\"Visu\">1</First>"},
         {"Gone", "ElementToRename"}},
        {"typed element at the top with a parameter that is no element name", RewriterKind::TypedElements,
         [](ObjectFiles& f) {
             auto element = f.Element(32, nullptr, "2");
             // With no parent there is no sort index to look up, so SmartIndex keeps the file's 9
             // although the element was created with 2.
             element->parentId = AMO_INVALID_ID;
             // A name with a space cannot be an XML element name. The rewriter leaves this
             // parameter out and logs it, and the valid one after it must still be written; the
             // message is checked once the loop over the table is done.
             element->SetParameter("Visu", "no name", "1");
             element->SetParameter("Visu", "Good", "2");
         },
         File("TypedElement", Id(32) + "<conf:SmartIndex>9</conf:SmartIndex>"),
         {"<conf:SmartIndex>9</conf:SmartIndex>", "<conf:TypedElementParameters ParameterSet=\"Visu\">",
          "<Good ParameterSet=\"Visu\">2</Good>"},
         {"no name", "ElementToRename"}},
        {"typed element that the model lacks", RewriterKind::TypedElements, [](ObjectFiles&) {},
         File("TypedElement", Id(33) + "<conf:IconId>5</conf:IconId><conf:TypedElementParameters><A>1</A></conf:TypedElementParameters>"),
         {"<conf:IconId>5</conf:IconId>", "<conf:TypedElementParameters/>"},
         {"<A>", "ElementToRename", "ParameterSet"}},
        {"user with alarm and remote-access parameters", RewriterKind::Users,
         [](ObjectFiles& f) {
             auto user = f.User(40);
             // EntityName takes the display name, not the logical name "anna" that the user was
             // created with.
             user->SetDisplayName("Anna Weber");
             // None of the three parameters has an element in the file, so each is created with
             // its set as an attribute. AlarmPinCode and UserId are expected between ResetPinCode
             // and Password and EmailAddress at the end, whatever the order of these calls.
             // AccessTimeFrom2 is in the file without a parameter on the device and is dropped.
             user->SetParameter("Alarm", "UserId", "7");
             user->SetParameter("Alarm", "AlarmPinCode", "9911");
             user->SetParameter("WEX", "EmailAddress", "anna@example.org");
             // Both resets were carried out, so both flags go from true to false while the two
             // stored hashes stay as they are.
             f.LoadRecord(40, true, true);
         },
         File("User", Id(40) + "<conf:EntityName>Old</conf:EntityName><conf:PinCode>pin-hash</conf:PinCode>"
                               "<conf:ResetPinCode>true</conf:ResetPinCode><conf:AccessTimeFrom2>08:00</conf:AccessTimeFrom2>"
                               "<conf:Password>password-hash</conf:Password>"
                               "<conf:PasswordNeedsChangeByUser>false</conf:PasswordNeedsChangeByUser>"
                               "<conf:ResetPassword>true</conf:ResetPassword>"),
         {"<conf:EntityName>Anna Weber</conf:EntityName>", "<conf:PinCode>pin-hash</conf:PinCode>",
          "<conf:ResetPinCode>false</conf:ResetPinCode>", "<conf:AlarmPinCode ParameterSet=\"Alarm\">9911</conf:AlarmPinCode>",
          "<conf:UserId ParameterSet=\"Alarm\">7</conf:UserId>", "<conf:Password>password-hash</conf:Password>",
          "<conf:PasswordNeedsChangeByUser/>",
          "<conf:ResetPassword>false</conf:ResetPassword>",
          "<conf:EmailAddress ParameterSet=\"WEX\">anna@example.org</conf:EmailAddress>"},
         {"AccessTimeFrom2", "TimeRestrictedAccessActive", "RemoteAccessEnabled", "LastSetWexPortalEmail"}},
        {"user that must change the password keeps a set flag", RewriterKind::Users,
         [](ObjectFiles& f) { f.User(41)->SetPasswordNeedsChangeByUser(true); },
         File("User", Id(41) + "<conf:PasswordNeedsChangeByUser>true</conf:PasswordNeedsChangeByUser>"),
         {"<conf:PasswordNeedsChangeByUser>true</conf:PasswordNeedsChangeByUser>"},
         {}},
        // Only a reset that the last load carried out is cleared: the
        // password of a user associated with a peer device stays to be
        // reset there, and a user the load did not read keeps both.
        {"user whose password is to be reset on a peer device", RewriterKind::Users,
         [](ObjectFiles& f) {
             f.User(43);
             // The password reset is recorded as open and the PIN reset as done, so of the two
             // true flags in the file only ResetPinCode becomes false.
             f.LoadRecord(43, false, true);
         },
         File("User", Id(43) + "<conf:ResetPinCode>true</conf:ResetPinCode><conf:ResetPassword>true</conf:ResetPassword>"),
         {"<conf:ResetPinCode>false</conf:ResetPinCode>", "<conf:ResetPassword>true</conf:ResetPassword>"},
         {}},
        {"user that the last load did not read", RewriterKind::Users, [](ObjectFiles& f) { f.User(44); },
         File("User", Id(44) + "<conf:ResetPinCode>true</conf:ResetPinCode><conf:ResetPassword>true</conf:ResetPassword>"),
         {"<conf:ResetPinCode>true</conf:ResetPinCode>", "<conf:ResetPassword>true</conf:ResetPassword>"},
         {}},
        {"user that the model lacks", RewriterKind::Users, [](ObjectFiles&) {},
         File("User", Id(42) + "<conf:EntityName>Old</conf:EntityName><conf:ResetPinCode>true</conf:ResetPinCode>"
                               "<conf:PasswordNeedsChangeByUser>x</conf:PasswordNeedsChangeByUser>"),
         {"<conf:EntityName>Old</conf:EntityName>", "<conf:ResetPinCode>true</conf:ResetPinCode>",
          "<conf:AlarmPinCode/>", "<conf:PasswordNeedsChangeByUser>x</conf:PasswordNeedsChangeByUser>",
          "<conf:LastSetWexPortalEmail/>"},
         {"ParameterSet="}},
    };
    return cases;
}

TEST_F(ObjectFiles, EachKindWritesWhatTheDeviceHolds)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Must run before the rewrite, which reads the model as this step leaves it.
        c.device(*this);
        const std::string text = Rewrite(c.kind, c.file);
        // The order counts as well as the presence: an element written at the wrong place fails
        // the case even if its text is right.
        TestSupport::ExpectInOrder(text, c.holds);
        for (const std::string& unexpected : c.lacks)
            EXPECT_EQ(text.find(unexpected), std::string::npos) << unexpected << "\n" << text;
    }
    // The message comes from the case with the parameter "no name"; it can be looked up after the
    // loop because the log is kept for the whole test.
    EXPECT_TRUE(Logged("Parameter \"no name\" of set \"Visu\" is no valid element name; not written."));
}

TEST_F(ObjectFiles, MustChangeFlagSetOnTheDeviceSurvivesTheNextLoad)
{
    // One user serves all three rounds. Only the file's text differs between them, while the flag
    // on the device stays set.
    auto user = User(50);
    user->SetPasswordNeedsChangeByUser(true);
    // Three texts other than "true". Each must be replaced by a guid text, whereas the table above
    // shows that a "true" in the file is kept.
    for (const char* before : {"", "false", "falsely"}) {
        SCOPED_TRACE(before);
        const std::string text =
            Rewrite(RewriterKind::Users, File("User", Id(50) + "<conf:PasswordNeedsChangeByUser>" + before +
                                                                "</conf:PasswordNeedsChangeByUser>"));
        // The match refers into text, so text has to be a named string that outlives it. The
        // pattern needs an opening and a closing tag: an empty element written as one tag does not
        // match and ends the test before the group is read.
        std::smatch match;
        ASSERT_TRUE(std::regex_search(text, match, std::regex("<conf:PasswordNeedsChangeByUser>([^<]*)<")));
        EXPECT_TRUE(Lurn::Ebo::DomWorker::IsGuidText(match[1].str())) << text;
    }
}

// A save of what a save wrote changes nothing but the modification time:
// every file of the table above, and files with text beside elements.
TEST_F(ObjectFiles, SecondSaveChangesOnlyTheModificationTime)
{
    // A case without expected texts, since here the first rewrite supplies the text that the
    // second is compared with.
    struct Stray {
        const char* name;
        RewriterKind kind;
        std::function<void(ObjectFiles&)> device;
        std::string file;
    };
    // These files mix text with elements, at the root or inside a parameter, where a rewriter that
    // adds white space or moves text could change the file again on each save.
    std::vector<Stray> files{
        {"project file with text at the root", RewriterKind::Projects, [](ObjectFiles&) {},
         "<conf:Project xmlns:conf=\"urn:c\">\n  <conf:LastModified>2020-01-01T00:00:00Z</conf:LastModified>\n"
         "  stray\n  <conf:Latitude>1.0</conf:Latitude>\n  tail\n</conf:Project>\n"},
        {"user with text at the root and in a parameter", RewriterKind::Users,
         [](ObjectFiles& f) { f.User(60)->SetParameter("Alarm", "UserId", "7"); },
         File("User", "lead" + Id(60) + "<conf:UserId>old<x/>mixed</conf:UserId>between<conf:Password>p</conf:Password>")},
        {"typed element whose parameters all go", RewriterKind::TypedElements, [](ObjectFiles& f) { f.Element(61, nullptr, "1"); },
         File("TypedElement", Id(61) + "<conf:TypedElementParameters ParameterSet=\"Visu\">text<Gone>x</Gone>"
                                       "</conf:TypedElementParameters>")},
    };
    for (const Case& c : Cases())
        files.push_back({c.name, c.kind, c.device, c.file});
    for (const Stray& c : files) {
        SCOPED_TRACE(c.name);
        c.device(*this);
        // The result is already masked, so the second save starts from NOW where the time was, and
        // its own time is masked to NOW again. Equality therefore covers everything but the time,
        // including order and white space.
        const std::string first = Rewrite(c.kind, c.file);
        EXPECT_EQ(Rewrite(c.kind, first), first);
    }
}

TEST_F(ObjectFiles, UserFileKeepsItsModeAndLogsNoSecret)
{
    auto user = User(51);
    // One secret comes from the device and the other from the file. Both contain the word
    // "secret", so a single search of the log covers the two.
    user->SetParameter("Alarm", "AlarmPinCode", "secret-alarm-pin");
    const fs::path file = ProjectFolder() / "user.xml";
    WriteFile(file, File("User", Id(51) + "<conf:Password>secret-password-hash</conf:Password>"));
    ::chmod(file.c_str(), 0600);
    // Giving a file to another user normally needs root, so the owner is checked only then; the
    // mode is checked in every run.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
    }
    // Called directly and not through Rewrite, which would write the file itself and leave no
    // moment to set the mode and owner beforehand.
    ASSERT_TRUE(Lurn::Ebo::RewriteFile(*Lurn::Ebo::DescriptionOf(RewriterKind::Users), file, record));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mask removes the file type bits and leaves the permissions with the set-id and sticky
    // bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(status.st_uid, 4321u) << "the owner is kept";
    }
    // Both secrets have to be in the file, or their absence from the log would prove nothing.
    EXPECT_NE(ReadFile(file).find("secret-alarm-pin"), std::string::npos);
    EXPECT_NE(ReadFile(file).find("secret-password-hash"), std::string::npos);
    EXPECT_FALSE(Logged("secret"));
}

TEST_F(ObjectFiles, FileThatDoesNotParseKeepsItsBytes)
{
    // Two elements are opened and never closed, so parsing fails for each kind alike and one text
    // serves all four.
    for (const RewriterKind kind :
         {RewriterKind::ObjectRefs, RewriterKind::ChannelViews, RewriterKind::TypedElements, RewriterKind::Users}) {
        SCOPED_TRACE(Lurn::Ebo::KindName(kind));
        const fs::path file = ProjectFolder() / "broken.xml";
        WriteFile(file, "<conf:User><conf:EntityName>");
        EXPECT_FALSE(Lurn::Ebo::RewriteFile(*Lurn::Ebo::DescriptionOf(kind), file, record));
        EXPECT_EQ(ReadFile(file), "<conf:User><conf:EntityName>");
    }
}

} // namespace
} // namespace SaveTest
