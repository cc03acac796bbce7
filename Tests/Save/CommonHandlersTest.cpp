// The shared handler kinds, each through a small table of its own in the
// row form of the EboDesc files.

#include "Save/CommonHandlers.h"
#include "Core/ConfigurationNamespace.h"
#include "Save/ValueText.h"

#include "SaveFixture.h"

#include <string_view>
#include <utility>

namespace SaveTest {
namespace {

using namespace Lurn::Ebo;
using Lurn::XmlWriter;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

// The object's own parameter set: its values go into conf:Parameters, one element for each key.
// ParameterSetEntry gets the same type so that this set is left out of conf:ParameterSets; the
// first test sets Channel parameters and expects no ParameterSet element named Channel.
struct ChannelSet {
    static constexpr const char* name = "Channel";
    static constexpr bool attribute = false;
};
struct VisuSet {
    static constexpr const char* name = "Visu";
    static constexpr bool attribute = true;
};
using EntityIdOfChannel = EntityIdOf<AmoChannel>;
using EntityIdOfReference = EntityIdWithKnx<AmoObjectRef>;
using OwnChannelSet = OwnParameterSet<ChannelSet>;
using ChannelSetEntry = ParameterSetEntry<ChannelSet>;

// Each transition row gives a state, a child element, the state it leads to and the handler for
// that element. Order rows place the children of a state, and count rows say how many there must
// be: Const gives a fixed number, Bind one that depends on the object. The row with the empty name
// is the wildcard that takes whatever stands in conf:Parameters.
RewriteDescription ChannelLike()
{
    RewriteDescription d;
    d.kind = "ChannelLike";
#include "Save/DescRows.h"
    // State 1 is the start, and every other state is entered through the row that names it as its
    // target. A conf:Parameter inside a set runs through 1, 2, 8, 9 and 10.
    EBO_TRANSITION(1, "conf:Channel", 2, ObjectSlot, None)
    EBO_TRANSITION(2, "conf:EntityId", 3, EntityIdOfChannel, None)
    EBO_TRANSITION(2, "conf:Enabled", 4, EnabledFlag, None)
    EBO_TRANSITION(2, "conf:Visible", 5, VisibleFlag, None)
    EBO_TRANSITION(2, "conf:Parameters", 6, OwnChannelSet, None)
    EBO_TRANSITION(6, "", 7, OwnParameter, None)
    EBO_TRANSITION(2, "conf:ParameterSets", 8, ParameterSetList, None)
    EBO_TRANSITION(8, "conf:ParameterSet", 9, ChannelSetEntry, ChannelSetEntry)
    EBO_TRANSITION(9, "conf:Parameter", 10, ParameterEntry, None)
    EBO_CHILD_ORDER(2, "conf:EntityId", 0)
    EBO_CHILD_ORDER(2, "conf:Enabled", 1)
    EBO_CHILD_ORDER(2, "conf:Visible", 2)
    EBO_CHILD_ORDER(2, "conf:Parameters", 3)
    EBO_CHILD_ORDER(2, "conf:ParameterSets", 4)
    EBO_CHILD_COUNT(2, "conf:Parameters", Const(1))
    EBO_CHILD_COUNT(2, "conf:ParameterSets", Const(1))
    EBO_CHILD_COUNT(8, "conf:ParameterSet", Bind(3))
    EBO_CHILD_COUNT(9, "conf:Parameter", Bind(2))
#include "Save/DescRowsEnd.h"
    return d;
}

// KnxAddressText serves three elements here, so its text depends on the element: the same object
// gives "true" for conf:KnxIntegration and "9.001" for conf:DataTypeKnx.
RewriteDescription ReferenceLike()
{
    RewriteDescription d;
    d.kind = "ReferenceLike";
#include "Save/DescRows.h"
    // A listener address runs through states 1, 2, 7 and 8. Its count row is bound to the object,
    // so one element in the file can become three.
    EBO_TRANSITION(1, "conf:ObjectRef", 2, KnxObjectSlot, None)
    EBO_TRANSITION(2, "conf:EntityId", 3, EntityIdOfReference, None)
    EBO_TRANSITION(2, "conf:KnxIntegration", 4, KnxAddressText, None)
    EBO_TRANSITION(2, "conf:ReadGroupAddress", 5, KnxAddressText, None)
    EBO_TRANSITION(2, "conf:DataTypeKnx", 6, KnxAddressText, None)
    EBO_TRANSITION(2, "conf:ListenerGroupAddresses", 7, ListenerAddresses, None)
    EBO_TRANSITION(7, "conf:GroupAddress", 8, ListenerAddress, None)
    EBO_CHILD_ORDER(2, "conf:EntityId", 0)
    EBO_CHILD_ORDER(2, "conf:KnxIntegration", 1)
    EBO_CHILD_ORDER(2, "conf:ReadGroupAddress", 2)
    EBO_CHILD_ORDER(2, "conf:DataTypeKnx", 3)
    EBO_CHILD_ORDER(2, "conf:ListenerGroupAddresses", 4)
    EBO_CHILD_COUNT(2, "conf:ListenerGroupAddresses", Const(1))
    EBO_CHILD_COUNT(7, "conf:GroupAddress", Bind(1))
#include "Save/DescRowsEnd.h"
    return d;
}

class CommonHandlers : public SaveFixture {
protected:
    // Writes the body to a file, has it rewritten in place and reads it back. The check is an
    // EXPECT because ASSERT needs a function that returns void; after a failed rewrite the text
    // still comes back for the caller to compare.
    std::string Rewrite(const RewriteDescription& kind, const std::string& body)
    {
        const fs::path file = configRoot / "file.xml";
        WriteFile(file, body);
        EXPECT_TRUE(RewriteFile(kind, file, record));
        const std::string text = ReadFile(file);
        // Drops the first line, the XML declaration. Without a line break find gives npos, and
        // npos + 1 wraps to 0, so the whole text is returned.
        return text.substr(text.find('\n') + 1);
    }
};

// The input has its children out of order, with the EntityId after the parameters. The expected
// values still come from the object, so a rewrite must not rely on meeting the id first.
TEST_F(CommonHandlers, FlagsAndParameterSets)
{
    auto channel = Make<AmoChannel>("C");
    Register(*channel, Guid(1));
    // The file says the opposite, true here and false for conf:Visible. Visibility is not set on
    // the object, so the true expected for it is the object's default.
    channel->SetEnabled(false);
    channel->SetParameter("Channel", "Delay", "5");
    // Mode has no element in the file and none is expected: conf:Parameters gets new values for
    // the keys it holds, but no new keys. Delay stands there twice, and one element stays with the
    // value 5. Gone is removed, as the object has no such key.
    channel->SetParameter("Channel", "Mode", "auto");
    // The file has no Alarm set, so one is created behind Visu. Unlike the own parameters, the
    // other sets gain what the file lacks.
    channel->SetParameter("Alarm", "Level", "2");
    // The file's Visu set holds Big twice. One entry stays with the object's "true", and Icon is
    // added after it, which makes the two entries the object has.
    channel->SetParameter("Visu", "Icon", "7");
    channel->SetParameter("Visu", "Big", "true");
    const std::string out = Rewrite(
        ChannelLike(), "<conf:Channel><conf:Parameters><conf:Delay>1</conf:Delay><Gone>x</Gone><conf:Delay>2</conf:Delay>"
                       "</conf:Parameters><conf:ParameterSets><conf:ParameterSet Set=\"Old\"/>"
                       "<conf:ParameterSet Set=\"Visu\"><conf:Parameter Key=\"Big\" Value=\"false\"/>"
                       "<conf:Parameter Key=\"Big\" Value=\"x\"/></conf:ParameterSet></conf:ParameterSets>"
                       "<conf:EntityId>" + Guid(1) + "</conf:EntityId><conf:Visible>false</conf:Visible><conf:Enabled>true</conf:Enabled>"
                       "</conf:Channel>");
    // The whole text is compared, so tabs, order and absent elements count as well. Set "Old" is
    // gone because the object has no set of that name.
    EXPECT_EQ(out, "<conf:Channel>\n"
                   "\t<conf:EntityId>" + Guid(1) + "</conf:EntityId>\n"
                   "\t<conf:Enabled>false</conf:Enabled>\n"
                   "\t<conf:Visible>true</conf:Visible>\n"
                   "\t<conf:Parameters>\n"
                   "\t\t<conf:Delay>5</conf:Delay>\n"
                   "\t</conf:Parameters>\n"
                   "\t<conf:ParameterSets>\n"
                   "\t\t<conf:ParameterSet Set=\"Visu\">\n"
                   "\t\t\t<conf:Parameter Key=\"Big\" Value=\"true\"/>\n"
                   "\t\t\t<conf:Parameter Key=\"Icon\" Value=\"7\"/>\n"
                   "\t\t</conf:ParameterSet>\n"
                   "\t\t<conf:ParameterSet Set=\"Alarm\">\n"
                   "\t\t\t<conf:Parameter Key=\"Level\" Value=\"2\"/>\n"
                   "\t\t</conf:ParameterSet>\n"
                   "\t</conf:ParameterSets>\n"
                   "</conf:Channel>");
}

TEST_F(CommonHandlers, ObjectNotFoundLeavesTextsAndRemovesParameters)
{
    const std::string out =
        Rewrite(ChannelLike(), "<conf:Channel><conf:EntityId>" + Guid(9) +
                                   "</conf:EntityId><conf:Enabled>true</conf:Enabled><conf:Parameters><conf:A>1</conf:A>"
                                   "</conf:Parameters><conf:ParameterSets><conf:ParameterSet Set=\"S\"/>"
                                   "</conf:ParameterSets></conf:Channel>");
    // conf:Visible is absent here too: the table has no count row for the flags, so a flag the
    // file lacks is not created.
    EXPECT_EQ(out, "<conf:Channel>\n\t<conf:EntityId>" + Guid(9) + "</conf:EntityId>\n\t<conf:Enabled>true</conf:Enabled>\n"
                   "\t<conf:Parameters/>\n\t<conf:ParameterSets/>\n</conf:Channel>");
    // Rewrite expects success even without the object, so the log entry is what reports the
    // unknown id.
    EXPECT_TRUE(Logged("ID not found for GUID = " + Guid(9)));
}

TEST_F(CommonHandlers, KnxAddressesAndListeners)
{
    auto reference = Make<AmoObjectRef>("R");
    Register(*reference, Guid(2));
    KNXADR address;
    // The file has no conf:ReadGroupAddress, so the 10 does not show up in the output.
    address.read = 10;
    // The last two numbers make the text: 9 and 1 give "9.001".
    address.dpt = {1, 9, 1};
    address.listeners = {21, 22, 23};
    // Addresses are keyed by object id, not by GUID: the file's EntityId leads to the object, and
    // the object's id to its address.
    Dom().GetDataPointKnxAddressHandler().SetDataPointKnxAddressMap({{reference->GetObjectID(), address}});
    const std::string out = Rewrite(ReferenceLike(), "<conf:ObjectRef><conf:ListenerGroupAddresses><conf:GroupAddress>9"
                                                     "</conf:GroupAddress></conf:ListenerGroupAddresses><conf:EntityId>" +
                                                         Guid(2) + "</conf:EntityId><conf:DataTypeKnx/>"
                                                                   "<conf:KnxIntegration/></conf:ObjectRef>");
    EXPECT_EQ(out, "<conf:ObjectRef>\n\t<conf:EntityId>" + Guid(2) + "</conf:EntityId>\n"
                   "\t<conf:KnxIntegration>true</conf:KnxIntegration>\n\t<conf:DataTypeKnx>9.001</conf:DataTypeKnx>\n"
                   "\t<conf:ListenerGroupAddresses>\n\t\t<conf:GroupAddress>21</conf:GroupAddress>\n"
                   "\t\t<conf:GroupAddress>22</conf:GroupAddress>\n\t\t<conf:GroupAddress>23</conf:GroupAddress>\n"
                   "\t</conf:ListenerGroupAddresses>\n</conf:ObjectRef>");
    // Without the object: listeners go, the other texts stay.
    const std::string missing = Rewrite(ReferenceLike(), "<conf:ObjectRef><conf:EntityId>" + Guid(8) +
                                                             "</conf:EntityId><conf:ReadGroupAddress>4</conf:ReadGroupAddress>"
                                                             "<conf:ListenerGroupAddresses><conf:GroupAddress>9</conf:GroupAddress>"
                                                             "</conf:ListenerGroupAddresses></conf:ObjectRef>");
    EXPECT_EQ(missing, "<conf:ObjectRef>\n\t<conf:EntityId>" + Guid(8) + "</conf:EntityId>\n"
                       "\t<conf:ReadGroupAddress>4</conf:ReadGroupAddress>\n\t<conf:ListenerGroupAddresses/>\n"
                       "</conf:ObjectRef>");
}

TEST_F(CommonHandlers, MainNumberZeroGivesAnEmptyDataType)
{
    auto reference = Make<AmoObjectRef>("R");
    Register(*reference, Guid(3));
    // The object has an entry here, but one with default numbers. That differs from an unknown
    // object: the file's 4 is replaced by 0, and its 1.001 by an empty text.
    Dom().GetDataPointKnxAddressHandler().SetDataPointKnxAddressMap({{reference->GetObjectID(), KNXADR{}}});
    const std::string out = Rewrite(ReferenceLike(), "<conf:ObjectRef><conf:EntityId>" + Guid(3) +
                                                         "</conf:EntityId><conf:DataTypeKnx>1.001</conf:DataTypeKnx>"
                                                         "<conf:ReadGroupAddress>4</conf:ReadGroupAddress></conf:ObjectRef>");
    EXPECT_NE(out.find("<conf:DataTypeKnx/>"), std::string::npos) << out;
    EXPECT_NE(out.find("<conf:ReadGroupAddress>0</conf:ReadGroupAddress>"), std::string::npos) << out;
}

// The key an element name gives: the prefix alone is cut off too (a wildcard
// row may meet such an element), other names stay as they are.
TEST(WithoutConfPrefix, Names)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"conf:UseKnx", "UseKnx"}, {"Gone", "Gone"}, {"conf:", ""}, {"", ""}, {"conf", "conf"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(WithoutConfPrefix(name), key) << name;
}

// A data type's text: the main number, a point and the sub number in at
// least three digits; empty for the main number 0.
TEST(DataTypeText, Forms)
{
    struct Case {
        std::uint16_t main, sub;
        const char* text;
    };
    // Zeros are added on the left and a longer sub number is not cut: 10 gives "010", 1000 stays
    // "1000". 65535 is the largest number both fields hold. The pair 0 and 1 shows that the main
    // number alone decides on the empty text.
    const Case cases[] = {
        {1, 1, "1.001"},   {9, 0, "9.000"},   {5, 10, "5.010"},       {5, 99, "5.099"},    {5, 100, "5.100"},
        {232, 600, "232.600"}, {7, 1000, "7.1000"}, {65535, 65535, "65535.65535"}, {0, 1, ""}, {0, 0, ""},
    };
    for (const Case& c : cases) {
        KNXDPT type;
        type.main = c.main;
        type.sub = c.sub;
        EXPECT_EQ(DataTypeText(type), c.text) << c.main << "." << c.sub;
    }
}

TEST(ValueText, Forms)
{
    AMOVALUE yes(AmoValueType_Boolean);
    ASSERT_TRUE(yes.FromString("true"));
    // Capitalised, unlike the flag elements such as conf:Enabled, which hold "true" and "false".
    EXPECT_EQ(ValueToXmlText(yes), "True");
    AMOVALUE no(AmoValueType_Boolean);
    ASSERT_TRUE(no.FromString("false"));
    EXPECT_EQ(ValueToXmlText(no), "False");
    EXPECT_EQ(ValueToXmlText(AMOVALUE(AmoValueType_Boolean)), ""); // no value reads back as none
    AMOVALUE date(AmoValueType_Date);
    ASSERT_TRUE(date.FromString("2024-05-01"));
    // A date gets midnight written behind it, while the time of day below stands without a date.
    EXPECT_EQ(ValueToXmlText(date), "2024-05-01 00:00:00");
    EXPECT_EQ(ValueToXmlText(AMOVALUE(AmoValueType_Date)), "");
    AMOVALUE time(AmoValueType_TimeOfDay);
    ASSERT_TRUE(time.FromString("07:30:00"));
    EXPECT_EQ(ValueToXmlText(time), "07:30:00");
    AMOVALUE number(AmoValueType_Int32);
    ASSERT_TRUE(number.FromString("-12"));
    EXPECT_EQ(ValueToXmlText(number), "-12");
}

} // namespace
} // namespace SaveTest
