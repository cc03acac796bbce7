/*
 * Checks where messages about loading a configuration end up, and how values are read from XML and
 * from text. EboConfigLib fills a container just while errorContainer points to one, whereas a
 * Processor is built on its container and can fill it straight away. A failed XML load goes to the
 * log with either of them. The log is a shared sink, so a check that nothing was logged has to
 * clear it first.
 */
#include "Lifecycle/EboConfigLib.h"
#include "Loader/Processor.h"

#include "StandInFixture.h"

using Lurn::EboConfigLib;
using Lurn::ErrorMessageContainer;
using Lurn::SyslogSeverity;
using TestSupport::StandInTest;

namespace {

using LoadMessages = StandInTest;

TEST_F(LoadMessages, ContainerMessagesOnlyDuringALoad)
{
    EboConfigLib config;
    // With no container set this message is lost without a trace in the log, while the XML error
    // on the next line is still logged.
    config.AddMessageToContainer("dropped", false);
    config.AddLoadFromXmlError("a.xml");
    EXPECT_TRUE(Logged("Failed to load XML file: a.xml"));
    EXPECT_FALSE(Logged("dropped"));

    ErrorMessageContainer messages;
    config.errorContainer = &messages;
    config.AddMessageToContainer("warn", true);
    config.AddMessageToContainer("err", false);
    config.AddLoadFromXmlError("b.xml");
    // The bool becomes the severity: true gives Warning, false gives Error, and an XML load error
    // counts as Error. Entries keep the order in which they were added.
    EXPECT_EQ(messages.Entries(), (std::vector<ErrorMessageContainer::Entry>{
                                      {"warn", SyslogSeverity::Warning},
                                      {"err", SyslogSeverity::Error},
                                      {"Failed to load XML file: b.xml", SyslogSeverity::Error}}));
    EXPECT_FALSE(Logged("warn"));
    // messages is declared after config and so is destroyed before it; clearing the pointer keeps
    // config from holding the address of a dead object.
    config.errorContainer = nullptr;
}

TEST_F(LoadMessages, ProcessorAlwaysAdds)
{
    ErrorMessageContainer messages;
    Lurn::Processor processor(messages);
    processor.AddMessageToContainer("w", true);
    processor.AddLoadFromXmlError("c.xml");
    EXPECT_EQ(messages.Entries(), (std::vector<ErrorMessageContainer::Entry>{
                                      {"w", SyslogSeverity::Warning},
                                      {"Failed to load XML file: c.xml", SyslogSeverity::Error}}));
    // at(0) throws when no record was found, so a missing log entry fails the test instead of
    // reading past the end.
    EXPECT_EQ(StandIn::LogSink::Instance().Find("Failed to load XML file: c.xml").at(0).function, "AddLoadFromXmlError");
}

TEST_F(LoadMessages, GetValueFromXml)
{
    pugi::xml_document doc;
    doc.load_string("<conf:Device><conf:LogicalName>Dev</conf:LogicalName><conf:Empty/>"
                    "<conf:Cdata><![CDATA[in cdata]]></conf:Cdata><conf:logicalname>lower</conf:logicalname>"
                    "<other:LogicalName>prefix</other:LogicalName></conf:Device>");
    const auto device = doc.document_element();
    // A mandatory tag that is absent and one that is present but empty both yield "", but with
    // different log texts. An optional one yields "" silently. Names match by case:
    // conf:LOGICALNAME finds neither conf:LogicalName nor conf:logicalname.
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
        // Without this, the records of the conf:Empty and conf:Missing rows would still be there
        // when the optional rows expect an empty log.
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
    // Two spellings count as true; other case mixes, surrounding blanks, digits and the empty
    // string all give false instead of an error.
    for (const char* no : {"TRUE", "tRue", "1", " true", "true ", "", "false", "yes"})
        EXPECT_FALSE(EboConfigLib::BoolStringToBoolValue(no)) << no;
}

TEST(Vocabulary, TextsFollowTheRuleWithItsExceptions)
{
    using P = Lurn::Processor;
    struct Case {
        const char* member;
        const char* text;
    } cases[] = {
        {P::tagLogicalName, "conf:LogicalName"},   {P::tagEntityId, "conf:EntityId"},
        {P::tagKnxDpt, "conf:DataTypeKnx"},        {P::tagCacheTime, "conf:CacheTimeout"},
        {P::tagOffsetDirection, "conf:Direction"}, {P::tagEndOffsetDirection, "conf:EndDirection"},
        {P::tagEnd, "End"},                        {P::tagAssociation, "Association"},
        {P::attrParameterSetReferenceKey, "referenceKey"},
    };
    // EXPECT_STREQ compares the characters; comparing the two pointers would say nothing about the
    // text.
    for (const auto& c : cases)
        EXPECT_STREQ(c.member, c.text);
    EXPECT_EQ(P::maxInvalidateGroupAddesses, 2);
}

} // namespace
