/*
 * Runs EboConfigLib::ProcessDeviceDataPoints over scripted files and checks its effects on one
 * channel with two data points. A file finds its data point by logical name; its GUID, its place
 * under the channel, its save flag, its start value and its KNX addresses then end up in the data
 * point or in the maps of the library object. Since that object, the data points, the log and the
 * journal live through a whole test, the table loops clear what the next row would otherwise see.
 */
#include "DataPointFixture.h"
#include "Lifecycle/EboConfigLib.h"

using TestSupport::TextElement;
using TestSupport::ScriptedLoader;

namespace {

// Builds a device file from the two tags each one needs, with further elements after them. An
// empty name or GUID still writes its tag, so the empty value is tested and not a missing tag.
std::string DeviceFile(const std::string& name, const std::string& guid, const std::string& more = "")
{
    return TestSupport::DataPointFile("conf:DeviceDataPoint",
                                      TextElement("conf:LogicalName", name) + TextElement("conf:EntityId", guid) + more);
}

// Connects the library object to the fixture's message container and fills the channel with a
// device data point and a KNX data point.
class DeviceDataPoints : public TestSupport::DataPointTest {
protected:
    DeviceDataPoints()
    {
        config.SetErrorContainer(&messages);
        // Gives the data point a type to convert to: '21.5' fits, 'warm' does not.
        level->SetValueType(AmoValueType_Float);
    }
    // The library was given a pointer to the container, so it is taken back before the members are
    // destroyed.
    ~DeviceDataPoints() override { config.SetErrorContainer(nullptr); }

    // The loader exists only for the duration of the call. Its default directory, /project/dps, is
    // the one that appears in the expected texts.
    bool Process(std::vector<ScriptedLoader::Entry> files)
    {
        return config.ProcessDeviceDataPoints(ScriptedLoader(std::move(files)), channel.get());
    }

    Lurn::EboConfigLib config;
    // The channel and the object model belong to the base class, so they exist when these
    // initialisers add to them.
    std::shared_ptr<AmoDeviceDP> level = Add<AmoDeviceDP>("Level");
    std::shared_ptr<AmoKnxDP> state = Add<AmoKnxDP>("State");
};

TEST_F(DeviceDataPoints, NullChannelAndEmptyFolder)
{
    // The only file would not parse, so the result true also shows that no file is loaded without
    // a channel.
    EXPECT_TRUE(config.ProcessDeviceDataPoints(ScriptedLoader({{"1.xml", std::nullopt}}), nullptr));
    EXPECT_TRUE(Logged("Channel is null. Directory '/project/dps'"));
    // The content is no XML either, but a file with another extension is passed over before it can
    // fail.
    EXPECT_TRUE(Process({{"readme.txt", "x"}}));
    EXPECT_TRUE(messages.Empty());
}

TEST_F(DeviceDataPoints, FilesInWalkOrder)
{
    struct Case {
        std::vector<ScriptedLoader::Entry> files;
        bool result;
        std::vector<std::string> messages;
    };
    // An unknown name is reported and the walk goes on with success, while a file that does not
    // parse, a wrong root element, an empty name or an empty GUID makes the result false.
    const std::vector<Case> cases = {
        // A broken file ends the walk; files before it stay applied.
        {{{"a.xml", DeviceFile("Level", "ga")}, {"b.xml", std::nullopt}, {"c.xml", DeviceFile("State", "gc")}},
         false,
         {"Failed to load XML file: b.xml"}},
        {{{"a.xml", DeviceFile("Nothing", "ga")}, {"b.xml", DeviceFile("Level", "gb")}},
         true,
         {"Light: Device data point with logical name Nothing does not exist! (a.xml)"}},
        {{{"a.xml", "<conf:KnxDataPoint/>"}}, false, {}},
        {{{"a.xml", DeviceFile("", "ga")}}, false, {"Light: LogicalName is empty! (a.xml)"}},
        {{{"a.xml", DeviceFile("Level", "")}}, false, {"/project/dps/a.xml: EntityId is empty!"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        messages.Clear();
        // The pairs of one row would otherwise meet the next, which gives the same data point
        // another GUID.
        config.GetGuidIdMap().clear();
        EXPECT_EQ(Process(cases[i].files), cases[i].result);
        EXPECT_EQ(Texts(), cases[i].messages);
    }
    EXPECT_TRUE(Logged("Light: Device data point without configuration! (a.xml)"));
    // Case 0: a was registered, c never looked at.
    EXPECT_TRUE(config.GetParentChildMap().FindParent(level->GetObjectID()));
    // The parent map is not cleared between rows, and only the file after the broken one names
    // this data point, so a missing parent shows that the walk stopped there.
    EXPECT_FALSE(config.GetParentChildMap().FindParent(state->GetObjectID()));
}

TEST_F(DeviceDataPoints, SaveFlagAndStartValue)
{
    // The start value is set only if the save flag is on once the file has been read. A file
    // without conf:SaveValue keeps the flag: with it on, '3' is set; with it off, the same '3' is
    // not.
    struct Case {
        std::string more;
        bool saveBefore;
        bool saveAfter;
        std::string value; // empty: not set
    } cases[] = {
        {TextElement("conf:SaveValue", "yes") + TextElement("conf:Value", "21.5"), false, true, "21.5"},
        {TextElement("conf:SaveValue", "no") + TextElement("conf:Value", "21.5"), true, false, ""},
        {TextElement("conf:Value", "3"), true, true, "3"},
        {TextElement("conf:Value", "3"), false, false, ""},
        // A value that does not convert is not set (a warning tells).
        {TextElement("conf:SaveValue", "true") + TextElement("conf:Value", "warm"), false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.more);
        // The calls are counted per row, so those of earlier rows have to go.
        StandIn::Journal::Instance().Clear();
        messages.Clear();
        // Puts the flag into its state from before the load, whatever the previous row left.
        level->SaveValue(c.saveBefore);
        EXPECT_TRUE(Process({{"1.xml", DeviceFile("Level", "g1", c.more)}}));
        EXPECT_EQ(level->SaveValue(), c.saveAfter);
        const auto set = StandIn::Journal::Instance().Calls("AmoDP::SetValue");
        EXPECT_EQ(set.size(), c.value.empty() ? 0u : 1u);
        if (!c.value.empty() && !set.empty()) {
            EXPECT_EQ(set[0].args, "Level=" + c.value);
        }
    }
    // The container was emptied before each row, so only the warning of the last one is left.
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Light: Value 'warm' of device data point Level does not fit its value type and is not set. "
                           "(1.xml)"});
}

TEST_F(DeviceDataPoints, KnxIntegration)
{
    const auto id = level->GetObjectID();
    // Upper case switches the integration on here, whereas DataPointProcessor reads the same text
    // as false.
    const std::string on = TextElement("conf:KnxIntegration", "TRUE");
    struct Case {
        std::string more;
        bool result;
        // Read address, write address, type and listener addresses, with 0 for an address not
        // given; no value means that nothing is registered. The number 4353 is 2 * 2048 + 1 * 256
        // + 1, the address 2/1/1. '1/9/1' counts as no address, because the middle part ends at 7.
        std::optional<KNXADR> record;
        std::string logged;
    } cases[] = {
        {on + TextElement("conf:DataTypeKnx", "9.001") +
             "<conf:ListenerGroupAddresses><conf:GroupAddress>1/0/7</conf:GroupAddress><conf:Other>1/0/8</conf:Other>"
             "</conf:ListenerGroupAddresses>",
         true, KNXADR{0, 0, {16, 9, 1}, {AmoKnxDP::AddressFromString("1/0/7")}},
         "Using KNX integration for device data point Light:Level with DPT 9.1, write address <none> and read address "
         "<none>"},
        {on + TextElement("conf:DataTypeKnx", "9.001") + TextElement("conf:SizeInBit", "0") +
             TextElement("conf:ReadGroupAddress", "4353"),
         true, KNXADR{4353, 0, {0, 9, 1}, {}}, "and read address 2/1/1"},
        {on + TextElement("conf:DataTypeKnx", "9.001") + TextElement("conf:SizeInBit", "abc") +
             TextElement("conf:WriteGroupAddress", "1/2/3"),
         true, KNXADR{0, AmoKnxDP::AddressFromString("1/2/3"), {16, 9, 1}, {}}, "write address 1/2/3"},
        {on + TextElement("conf:DataTypeKnx", "9.001") + TextElement("conf:WriteGroupAddress", "1/2/3"), true,
         KNXADR{0, AmoKnxDP::AddressFromString("1/2/3"), {16, 9, 1}, {}}, ""},
        {on + TextElement("conf:DataTypeKnx", "9.001") + TextElement("conf:ReadGroupAddress", "1/9/1"), true, std::nullopt,
         "KNX integration enabled for data point Light:Level but no read, write or listen address set."},
        {on + TextElement("conf:ReadGroupAddress", "1/1/1"), true, std::nullopt,
         "KNX integration enabled for data point Light:Level but no DPT set"},
        {on + TextElement("conf:DataTypeKnx", "0.000") + TextElement("conf:ReadGroupAddress", "1/1/1"), false, std::nullopt,
         "Invalid KNX DPT '0.000' configured at data point Light:Level"},
        {on + TextElement("conf:DataTypeKnx", "nine") + TextElement("conf:ReadGroupAddress", "1/1/1"), false, std::nullopt,
         "Invalid KNX DPT 'nine' configured at data point Light:Level"},
        {TextElement("conf:KnxIntegration", "yes") + TextElement("conf:DataTypeKnx", "9.001") +
             TextElement("conf:ReadGroupAddress", "1/1/1"),
         true, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.more);
        // A line logged by an earlier row could otherwise satisfy the search of this one.
        StandIn::LogSink::Instance().Clear();
        config.GetKnxAddressMap().clear();
        EXPECT_EQ(Process({{"1.xml", DeviceFile("Level", "g1", c.more)}}), c.result);
        if (c.record) {
            // Checked first, since at() throws for a missing key.
            ASSERT_EQ(config.GetKnxAddressMap().count(id), 1u);
            EXPECT_EQ(config.GetKnxAddressMap().at(id), *c.record);
        } else {
            EXPECT_TRUE(config.GetKnxAddressMap().empty());
        }
        // Rows without a text make no claim about the log.
        if (!c.logged.empty()) {
            EXPECT_TRUE(Logged(c.logged));
        }
    }
}

// A conf:SizeInBit that can be read replaces the size of the type, even with 0. This one exceeds
// 32 bits, so the 16 of type 9.001 stays, and the load succeeds with a warning.
TEST_F(DeviceDataPoints, SizeInBitOutOfRangeKeepsTheDptSize)
{
    EXPECT_TRUE(Process({{"1.xml", DeviceFile("Level", "g1",
                                              TextElement("conf:KnxIntegration", "true") +
                                                  TextElement("conf:DataTypeKnx", "9.001") +
                                                  TextElement("conf:SizeInBit", "99999999999") +
                                                  TextElement("conf:ReadGroupAddress", "1/1/1"))}}));
    EXPECT_EQ(config.GetKnxAddressMap().at(level->GetObjectID()).dpt.size, 16);
    ASSERT_EQ(messages.Entries().size(), 1u);
    EXPECT_EQ(messages.Entries()[0].severity, Lurn::SyslogSeverity::Warning);
}

TEST_F(DeviceDataPoints, SameNameTwiceAndFileSystemError)
{
    EXPECT_TRUE(Process({{"1.xml", DeviceFile("Level", "g1", TextElement("conf:SaveValue", "true"))},
                         {"2.xml", DeviceFile("Level", "g2", TextElement("conf:SaveValue", "false"))}}));
    // For two files with the same name the later flag wins, but the GUID registered first stays
    // and the second is not entered.
    EXPECT_FALSE(level->SaveValue());
    EXPECT_EQ(config.GetGuidIdMap().FindGuid(level->GetObjectID()), "g1");
    EXPECT_FALSE(config.GetGuidIdMap().FindId("g2"));

    // The loader throws as soon as the walk begins; the exception does not leave the call but
    // becomes a message and the result false.
    EXPECT_FALSE(Process({{"THROW", std::nullopt}}));
    // Nothing was cleared since the first load, so this also shows that the repeated name gave no
    // message.
    ASSERT_EQ(messages.Entries().size(), 1u);
    // Only the beginning is compared, as the rest comes from the exception.
    EXPECT_EQ(Texts()[0].rfind("[EboConfigLib::ProcessDeviceDataPoints] Exception occurred: ", 0), 0u);
}

} // namespace
