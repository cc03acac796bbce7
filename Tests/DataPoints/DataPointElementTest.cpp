/*
 * Feeds single data point elements to DataPointProcessor and checks the three things that come
 * out: the returned result, the messages in the container and the fields of the record. Most of it
 * is one table, run with a fresh record and an emptied container per row. The smaller tests cover
 * what the table cannot show, namely what reaches the log and with which severity, and the parsing
 * of KNX data point types, which needs no element.
 */
#include "DataPointFixture.h"
#include "DataPoints/DataPointProcessor.h"

#include <functional>

using Lurn::ConfigServiceClient::SrvcDataPoint;
using Lurn::DataPointProcessor;
using TestSupport::TextElement;

namespace {

// An element without a value type is refused, so rows that test another tag start with this one to
// keep the type from deciding the result.
const std::string FLOAT_TYPE = TextElement("conf:ValueTypeUrn", "de.lurn.schema.valuetypes.Float");

// Takes the message container from the base fixture and adds the document that the elements are
// read from.
class DataPointElement : public TestSupport::DataPointTest {
protected:
    // Wraps the children in a root element, parses that and returns the processor's result. The
    // document is a member and is loaded anew by each call, so nodes from an earlier call must not
    // be used afterwards.
    bool Read(const std::string& children, SrvcDataPoint& record)
    {
        document.load_string(TestSupport::DataPointFile("conf:KnxDataPoint", children).c_str());
        DataPointProcessor processor(messages);
        return processor.ReadDataPoint(document.document_element(), record);
    }
    pugi::xml_document document;
};

TEST_F(DataPointElement, NullElementLeavesTheRecordAlone)
{
    // The record starts with an id so that an overwritten field would show.
    SrvcDataPoint record("id", "name", "", "", true);
    DataPointProcessor processor(messages);
    // A null node counts as success, not as an error.
    EXPECT_TRUE(processor.ReadDataPoint(pugi::xml_node(), record));
    EXPECT_EQ(record.valueType, AmoValueType_Empty);
    EXPECT_EQ(record.entityId, "id");
}

TEST_F(DataPointElement, FieldsValidAndInvalid)
{
    // One row of the table: the child elements, the expected result and the exact messages in
    // order. The check looks at the record and is null in the rows that are refused, where the
    // record's content is not tested.
    struct Case {
        std::string children;
        bool result;
        std::vector<std::string> messages;
        std::function<void(const SrvcDataPoint&)> check;
    };
    const std::string invalid = "XML tag '";
    // Tags differ in how they take a bad value, so a new row has to follow the tag's own rule. A
    // bad conf:Visible is reported and refuses the element; a bad conf:Enabled is reported but the
    // element is accepted; conf:KnxIntegration with 'TRUE' just reads as false, without a message;
    // a conf:Size that does not scan leaves the field as it was, also without a message.
    const std::vector<Case> cases = {
        {FLOAT_TYPE + TextElement("conf:LogicalName", "Dim") + TextElement("conf:EntityId", "g1") +
             TextElement("conf:EntityName", "E") + TextElement("conf:Visible", "false") + TextElement("conf:ReadOperation", "true") +
             TextElement("conf:EventOperation", "true") + TextElement("conf:WriteOperation", "false") +
             TextElement("conf:EventAlways", "false") + TextElement("conf:ReadGroupAddress", "1/2/3") +
             TextElement("conf:Unit", " %") + TextElement("conf:DataTypeKnx", "9.001") + TextElement("conf:Comment", "x") +
             TextElement("conf:DataTypeKnxString", "DPT") + TextElement("conf:LastValue", "7"),
         true, {},
         [](const SrvcDataPoint& r) {
             EXPECT_EQ(r.logicalName, "Dim");
             EXPECT_EQ(r.entityId, "g1");
             EXPECT_EQ(r.entityName, "E");
             EXPECT_FALSE(r.visible);
             // Read and event are on and write is off, which gives two set bits, 4 + 1.
             EXPECT_EQ(r.operations, 5);
             EXPECT_FALSE(r.eventAlways);
             EXPECT_EQ(r.readGroupAddress.address, "1/2/3");
             EXPECT_EQ(r.unit, " %"); // never trimmed
             // The text of conf:DataTypeKnx is kept as written; conf:DataTypeKnxString comes later
             // in the element and does not replace it.
             EXPECT_EQ(r.knxDptText, "9.001");
             EXPECT_EQ(r.valueType, AmoValueType_Float);
         }},
        // No value type: only the log knows.
        {TextElement("conf:LogicalName", "Dim"), false, {}, nullptr},
        {TextElement("conf:ValueTypeUrn", "Float"), false, {"XML tag 'conf:ValueTypeUrn' has invalid value: 'Float'."}, nullptr},
        {TextElement("conf:ValueTypeUrn", "x.Nothing"), false,
         {"XML tag 'conf:ValueTypeUrn' has invalid value: 'x.Nothing'."}, nullptr},
        // A later URN without '.' keeps the type of the earlier one.
        {FLOAT_TYPE + TextElement("conf:ValueTypeUrn", "Bool"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_EQ(r.valueTypeUrn, "Bool"); EXPECT_EQ(r.valueType, AmoValueType_Float); }},
        {FLOAT_TYPE + TextElement("conf:Visible", "True"), false, {"XML tag 'conf:Visible' has invalid value: 'True'."}, nullptr},
        {FLOAT_TYPE + TextElement("conf:Visible", "1"), false, {"XML tag 'conf:Visible' has invalid value: '1'."}, nullptr},
        {FLOAT_TYPE + "<conf:EntityId/>", false, {"XML tag 'conf:EntityId' has invalid empty value."}, nullptr},
        {FLOAT_TYPE + TextElement("conf:ReadOperation", ""), false, {"XML tag 'conf:ReadOperation' has invalid empty value."}, nullptr},
        {FLOAT_TYPE + TextElement("conf:Enabled", "yes") + TextElement("conf:SaveValue", "true"), true,
         {"XML tag 'conf:Enabled' has invalid value: 'yes'."},
         [](const SrvcDataPoint& r) { EXPECT_TRUE(r.enabled); EXPECT_TRUE(r.saveValue); }},
        {FLOAT_TYPE + "<conf:Enabled/><conf:PermitReadFromBus/>" + TextElement("conf:Enabled", "false"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_FALSE(r.enabled); EXPECT_FALSE(r.permitReadFromBus); }},
        {FLOAT_TYPE + TextElement("conf:KnxIntegration", "TRUE"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_FALSE(r.knxIntegration); }},
        {FLOAT_TYPE + TextElement("conf:KnxIntegration", "true"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_TRUE(r.knxIntegration); }},
        {FLOAT_TYPE + "<conf:DefaultValueInit/>", false, {"XML tag 'conf:DefaultValueInit' has invalid empty value."}, nullptr},
        {FLOAT_TYPE + TextElement("conf:DefaultValueInit", "Always"), false,
         {"XML tag 'conf:DefaultValueInit' has invalid value: 'Always'."}, nullptr},
        // The first conf:DefaultValueInit counts, wherever it stands.
        {FLOAT_TYPE + TextElement("conf:DefaultValueInit", "readonstart") + TextElement("conf:DefaultValueInit", "always"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_EQ(r.defaultValueInit, AmoDP::readonstart); }},
        // A later one, valid or not, is not read at all.
        {FLOAT_TYPE + TextElement("conf:DefaultValueInit", "always") + TextElement("conf:DefaultValueInit", "Never"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_EQ(r.defaultValueInit, AmoDP::always); }},
        // Numbers: the common scanning rule; what does not scan changes nothing.
        {FLOAT_TYPE + TextElement("conf:Size", "abc") + TextElement("conf:SizeInBit", " 16x") +
             TextElement("conf:PollingInterval", "1500") + TextElement("conf:CacheTimeout", "-5"),
         true, {},
         [](const SrvcDataPoint& r) {
             // 'abc' has no leading number, so the field keeps its starting value.
             EXPECT_EQ(r.size, 0);
             // Scanning skips the leading blank and stops at the first character that is no digit,
             // so ' 16x' gives 16.
             EXPECT_EQ(r.sizeInBit, 16);
             EXPECT_EQ(r.pollingInterval, 1500u);
             // The minus sign is not wrapped around into a huge unsigned number; '-5' leaves 0.
             EXPECT_EQ(r.cacheTimeout, 0u);
         }},
        {FLOAT_TYPE + TextElement("conf:Size", "300") + TextElement("conf:PollingInterval", "99999999999999999999"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_EQ(r.size, 0); EXPECT_EQ(r.pollingInterval, 0u); }},
        {FLOAT_TYPE + TextElement("conf:DefaultValue", "5"), true, {},
         [](const SrvcDataPoint& r) {
             // Without a conf:Value the default also becomes the current value, converted to the
             // element's value type. A row further down gives both tags, and there conf:Value wins
             // with 2.5 over 5.
             EXPECT_EQ(r.defaultValue.ToString(), "5");
             EXPECT_EQ(r.value.ToString(), "5");
             EXPECT_EQ(r.value.GetValueType(), AmoValueType_Float);
         }},
        // The first conf:DefaultValue counts; a later one is not converted.
        {FLOAT_TYPE + TextElement("conf:DefaultValue", "5") + TextElement("conf:DefaultValue", "x"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_EQ(r.defaultValue.ToString(), "5"); }},
        {FLOAT_TYPE + TextElement("conf:Value", "2.5") + TextElement("conf:DefaultValue", "5"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_EQ(r.value.ToString(), "2.5"); }},
        {FLOAT_TYPE + TextElement("conf:Value", "abc"), false, {"XML tag 'conf:Value' has invalid value: 'abc'."}, nullptr},
        {FLOAT_TYPE + TextElement("conf:DefaultValue", "x"), false, {"XML tag 'conf:DefaultValue' has invalid value: 'x'."}, nullptr},
        // A text that is not UTF-8 is reported as repaired.
        {FLOAT_TYPE + TextElement("conf:Value", "a\xC3"), false, {"XML tag 'conf:Value' has invalid value: 'a\xEF\xBF\xBD'."}, nullptr},
        {FLOAT_TYPE + TextElement("conf:DefaultValue", "\xFF" "1"), false,
         {"XML tag 'conf:DefaultValue' has invalid value: '\xEF\xBF\xBD" "1'."}, nullptr},
        {TextElement("conf:ValueTypeUrn", "v.String") + TextElement("conf:Value", "b\xE4r"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_EQ(r.value.ToString(), "b\xEF\xBF\xBDr"); }},
        {TextElement("conf:ValueTypeUrn", "v.Boolean") + TextElement("conf:Value", "True"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_EQ(r.value.ToString(), "true"); }},
        {FLOAT_TYPE + "<conf:DataPointTypeUrn/>", false, {"XML tag 'conf:DataPointTypeUrn' has invalid empty value."}, nullptr},
        {FLOAT_TYPE + TextElement("conf:ValueSubTypeUrn", "s.Percent"), true, {},
         [](const SrvcDataPoint& r) { EXPECT_EQ(r.valueSubType, 1); }},
        {FLOAT_TYPE + "<conf:ValueSubTypeUrn/>", false, {"XML tag 'conf:ValueSubTypeUrn' has invalid empty value."}, nullptr},
        // Listener addresses: numbers are taken, junk and overflow are reported and left out.
        {FLOAT_TYPE + "<conf:ListenerGroupAddresses><conf:GroupAddress>4353</conf:GroupAddress>"
                      "<conf:GroupAddress>x</conf:GroupAddress><conf:GroupAddress>70000</conf:GroupAddress>"
                      "<conf:GroupAddress/></conf:ListenerGroupAddresses>"
                      "<conf:ListenerGroupAddressesMore><a> 12</a></conf:ListenerGroupAddressesMore>",
         true,
         {"XML tag 'conf:ListenerGroupAddresses' has invalid value: 'x'.",
          "XML tag 'conf:ListenerGroupAddresses' has invalid value: '70000'."},
         [](const SrvcDataPoint& r) { EXPECT_EQ(r.listenerGroupAddresses, (std::vector<std::uint16_t>{4353, 12})); }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].children);
        // The container belongs to the fixture and would otherwise carry the messages of the
        // previous row into this one.
        messages.Clear();
        // A new record per row, so that a value which changes nothing is seen against the starting
        // values and not against those of the row before.
        SrvcDataPoint record("", "", "", "", true);
        EXPECT_EQ(Read(cases[i].children, record), cases[i].result);
        // The whole list is compared, so a row with an empty list also demands that nothing is
        // reported.
        EXPECT_EQ(Texts(), cases[i].messages);
        if (cases[i].check)
            cases[i].check(record);
    }
}

TEST_F(DataPointElement, MissingValueTypeIsLoggedOnly)
{
    SrvcDataPoint record("", "", "", "", true);
    EXPECT_FALSE(Read(TextElement("conf:LogicalName", "Dim"), record));
    // The refusal leaves no trace in the container, so a caller that shows only its messages would
    // not learn the reason.
    EXPECT_TRUE(messages.Empty());
    // The search text has to match the logged text letter for letter.
    const auto logged = StandIn::LogSink::Instance().Find("Error amo value type is emtpy");
    // Has to be an ASSERT, as the lines below index the first entry.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, 3);
    EXPECT_EQ(logged[0].function, "ReadDataPoint");
}

TEST_F(DataPointElement, InvalidValueIsAnErrorAndLogged)
{
    SrvcDataPoint record("", "", "", "", true);
    EXPECT_FALSE(Read(FLOAT_TYPE + TextElement("conf:Visible", "yes"), record));
    // One bad tag gives exactly one message, and the severity is Error because conf:Visible
    // refuses the element.
    ASSERT_EQ(messages.Entries().size(), 1u);
    EXPECT_EQ(messages.Entries()[0].severity, Lurn::SyslogSeverity::Error);
    // The same text goes to the log as well as to the container.
    const auto logged = StandIn::LogSink::Instance().Find("XML tag 'conf:Visible' has invalid value: 'yes'.");
    ASSERT_EQ(logged.size(), 1u);
    // The log names the helper that reports the value, not ReadDataPoint, which called it.
    EXPECT_EQ(logged[0].function, "AddInvalidValueErrorMessage");
}

TEST_F(DataPointElement, ParseDpt)
{
    // The three numbers are the size in bits, the main type and the sub type. '9.001' gives 16
    // bits, main 9 and sub 1, and the form 'DPST-5-1' is read the same way, with 8 bits.
    struct Case {
        const char* text;
        bool result;
        KNXDPT type; // after the call, starting from {7, 7, 7}
    } cases[] = {
        {"9.001", true, {16, 9, 1}},
        {"1.001", true, {1, 1, 1}},
        {"DPST-5-1", true, {8, 5, 1}},
        {".001", false, {0, 0, 1}}, // parsed with main 0: copied, still false
        {"0.000", false, {0, 0, 0}},
        {"9", false, {7, 7, 7}},
        {"abc", false, {7, 7, 7}},
        {"9.x", false, {7, 7, 7}},
        {"70000.1", false, {7, 7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Sevens tell an untouched result from a zeroed one: '9.x' leaves all three alone, while
        // '0.000' writes zeros and still returns false. A caller must therefore go by the return
        // value and not by the content.
        KNXDPT type{7, 7, 7};
        EXPECT_EQ(DataPointProcessor::ParseDpt(c.text, type), c.result);
        EXPECT_EQ(type, c.type);
    }
}

} // namespace
