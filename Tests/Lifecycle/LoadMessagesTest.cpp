/*
 * Checks where load messages end up, how the XML lookup and the bool parsing treat odd input, and
 * that the element-name table is consistent. The tests on LoadMessages read the log through Logged
 * and the LogSink singleton, so a check for silence needs the sink cleared first. The table is
 * built at compile time from Core/ProcessorTags.def, so a new row there is checked here too, but
 * it must follow the naming rule or be listed as an exception, and the row count must be raised.
 */
#include "Lifecycle/EboConfigLib.h"
#include "Core/Processor.h"

#include "StandInFixture.h"

#include <map>
#include <set>
#include <string_view>

using Lurn::EboConfigLib;
using Lurn::ErrorMessageContainer;
using Lurn::SyslogSeverity;
using TestSupport::StandInTest;

namespace {

using LoadMessages = StandInTest;

// Without a container a plain message vanishes, while a load error still goes to the log. With one
// set, both land in it in call order, and the flag picks the severity: true gives Warning, false
// gives Error.
TEST_F(LoadMessages, ContainerMessagesOnlyDuringALoad)
{
    EboConfigLib config;
    config.AddMessageToContainer("dropped", false);
    config.AddLoadFromXmlError("a.xml");
    EXPECT_TRUE(Logged("Failed to load XML file: a.xml"));
    EXPECT_FALSE(Logged("dropped"));

    ErrorMessageContainer messages;
    config.SetErrorContainer(&messages);
    config.AddMessageToContainer("warn", true);
    config.AddMessageToContainer("err", false);
    config.AddLoadFromXmlError("b.xml");
    EXPECT_EQ(messages.Entries(), (std::vector<ErrorMessageContainer::Entry>{
                                      {"warn", SyslogSeverity::Warning},
                                      {"err", SyslogSeverity::Error},
                                      {"Failed to load XML file: b.xml", SyslogSeverity::Error}}));
    EXPECT_FALSE(Logged("warn"));
    // The container is declared after config and so is destroyed first; clearing the pointer keeps
    // config from holding the address of a dead object.
    config.SetErrorContainer(nullptr);
}

TEST_F(LoadMessages, ProcessorAlwaysAdds)
{
    // Processor gets its container in the constructor, so it needs no SetErrorContainer call
    // before it can collect messages.
    ErrorMessageContainer messages;
    Lurn::Processor processor(messages);
    processor.AddMessageToContainer("w", true);
    processor.AddLoadFromXmlError("c.xml");
    EXPECT_EQ(messages.Entries(), (std::vector<ErrorMessageContainer::Entry>{
                                      {"w", SyslogSeverity::Warning},
                                      {"Failed to load XML file: c.xml", SyslogSeverity::Error}}));
    // A Processor load error is logged as well as collected. The at(0) throws when no record
    // matches, so a missing log entry fails the test.
    EXPECT_EQ(StandIn::LogSink::Instance().Find("Failed to load XML file: c.xml").at(0).function, "AddLoadFromXmlError");
}

TEST_F(LoadMessages, GetValueFromXml)
{
    // pugixml takes "conf:" as a plain part of the element name, so the prefixes need no namespace
    // declaration.
    pugi::xml_document doc;
    doc.load_string("<conf:Device><conf:LogicalName>Dev</conf:LogicalName><conf:Empty/>"
                    "<conf:Cdata><![CDATA[in cdata]]></conf:Cdata><conf:logicalname>lower</conf:logicalname>"
                    "<other:LogicalName>prefix</other:LogicalName></conf:Device>");
    const auto device = doc.document_element();
    // An absent tag and a present tag without text both give "", but log different messages;
    // optional silences the absent one. The conf:LOGICALNAME row finds nothing although two other
    // spellings exist, so case counts.
    struct Case {
        const char* name;
        bool optional;
        const char* value;
        const char* logged; // nullptr: nothing logged
    } cases[] = {
        {Lurn::Processor::tagLogicalName, false, "Dev", nullptr},
        {"conf:Cdata", false, "in cdata", nullptr},
        {"conf:Empty", false, "", "Can't find value for tag conf:Empty"},
        {"conf:Missing", false, "", "Can't find tag conf:Missing"},
        {"conf:Missing", true, "", nullptr},
        {"conf:LOGICALNAME", true, "", nullptr},
    };
    for (const auto& c : cases) {
        // Records pile up across rows: without this, the message from conf:Empty would still be
        // there when a later row expects an empty log.
        StandIn::LogSink::Instance().Clear();
        EXPECT_EQ(EboConfigLib::GetValueFromXml(device, c.name, c.optional), c.value) << c.name;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.name;
        } else {
            EXPECT_TRUE(StandIn::LogSink::Instance().Records().empty()) << c.name;
        }
    }
}

TEST_F(LoadMessages, BoolStrings)
{
    for (const char* yes : {"true", "True"})
        EXPECT_TRUE(EboConfigLib::BoolStringToBoolValue(yes)) << yes;
    // The comparison is exact, with no trimming and no general case folding; whatever is not
    // "true" or "True" here, the empty string included, reads as false.
    for (const char* no : {"TRUE", "tRue", "1", " true", "true ", "", "false", "yes"})
        EXPECT_FALSE(EboConfigLib::BoolStringToBoolValue(no)) << no;
}

// Every row of the element-name table: the member's name, the member and
// the row's text.
struct VocabularyRow {
    std::string_view name;
    // The address of the static member, not its text, so the test reads what Processor really
    // holds and compares it with the row.
    const char* const* member;
    std::string_view text;
};
// Each EBO_TAG line becomes one initializer: EBO_TAG(tagEnd, "End") gives {"tagEnd",
// &Lurn::Processor::tagEnd, "End"}. The macro must be defined before the include.
constexpr VocabularyRow vocabulary[] = {
#define EBO_TAG(member, text) {#member, &Lurn::Processor::member, text},
#include "Core/ProcessorTags.def"
#undef EBO_TAG
};

TEST(Vocabulary, TextsFollowTheRuleWithItsExceptions)
{
    // The members whose text is not "conf:" followed by the name after "tag".
    const std::map<std::string_view, std::string_view> exceptions{
        {"tagKnxDpt", "conf:DataTypeKnx"},
        {"tagCacheTime", "conf:CacheTimeout"},
        {"tagOffsetDirection", "conf:Direction"},
        {"tagEndOffsetDirection", "conf:EndDirection"},
        {"tagEnd", "End"},
        {"tagAssociation", "Association"},
    };
    std::set<std::string_view> names;
    std::set<std::string_view> texts;
    // Counts the exceptions used, so an entry left behind after its member was renamed or removed
    // makes the final comparison fail.
    std::size_t exceptionsMet = 0;
    for (const auto& row : vocabulary) {
        EXPECT_EQ(std::string_view(*row.member), row.text) << row.name;
        // Fatal because the rule below cuts off three characters: "tagLogicalName" becomes
        // "LogicalName" and must have the text "conf:LogicalName".
        ASSERT_TRUE(row.name.starts_with("tag")) << row.name;
        if (const auto exception = exceptions.find(row.name); exception != exceptions.end()) {
            EXPECT_EQ(row.text, exception->second) << row.name;
            ++exceptionsMet;
        } else {
            EXPECT_EQ(row.text, "conf:" + std::string(row.name.substr(3))) << row.name;
        }
        EXPECT_TRUE(names.insert(row.name).second) << "member twice: " << row.name;
        // The second part of insert's result is false when the value was already in the set, which
        // would mean two members naming the same element.
        EXPECT_TRUE(texts.insert(row.text).second) << "text twice: " << row.text;
    }
    EXPECT_EQ(exceptionsMet, exceptions.size());
    EXPECT_EQ(std::size(vocabulary), 193u);

    using P = Lurn::Processor;
    EXPECT_STREQ(P::attrParameterSetReference, "reference");
    EXPECT_STREQ(P::attrParameterSetReferenceType, "referenceType");
    EXPECT_STREQ(P::attrParameterSetReferenceKey, "referenceKey");
    EXPECT_STREQ(P::attrParameterSetReferenceSet, "referenceSet");
    EXPECT_EQ(P::maxInvalidateGroupAddesses, 2);
}

} // namespace
