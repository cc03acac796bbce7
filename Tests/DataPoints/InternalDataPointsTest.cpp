/*
 * Runs InternalDataPointProcessor over scripted lists of files and checks how each file is bound
 * to a data point of one channel. The fixture puts two AmoVarDP objects into the channel; usable
 * files take them in walk order, whatever their names. A run's outcome is read in four places: the
 * return value, the journal of applied values, the messages, and the GUID, parent and KNX address
 * maps. Journal, messages and maps keep their content between runs, so a test that runs the
 * processor more than once must clear what it compares exactly.
 */
#include "DataPointFixture.h"
#include "DataPoints/InternalDataPointProcessor.h"

using Lurn::InternalDataPointProcessor;
using TestSupport::TextElement;
using TestSupport::ScriptedLoader;

namespace {

std::string InternalFile(const std::string& guid, const std::string& more = "")
{
    return TestSupport::DataPointFile("conf:InternalDataPoint",
                                      TextElement("conf:EntityId", guid) +
                                          TextElement("conf:ValueTypeUrn", "de.lurn.schema.valuetypes.Float") + more);
}

// All four elements are written even when an argument is empty, so "" stands for an element that
// is present without text, not for one that is missing.
std::string Knx(const std::string& dpt, const std::string& read, const std::string& write, const std::string& more = "")
{
    return TextElement("conf:KnxIntegration", "true") + TextElement("conf:DataTypeKnx", dpt) +
           TextElement("conf:ReadGroupAddress", read) + TextElement("conf:WriteGroupAddress", write) + more;
}

class InternalDataPoints : public TestSupport::DataPointTest {
protected:
    // Each call builds a new processor, so positions start at 0 again, while the maps and
    // knxAddresses belong to the fixture and carry over. Without maps the processor gets null
    // pointers for both.
    bool Process(std::vector<ScriptedLoader::Entry> files, bool withMaps = true)
    {
        InternalDataPointProcessor processor(messages, withMaps ? &guids : nullptr, withMaps ? &parents : nullptr);
        return processor.ProcessInternalDataPoints(ScriptedLoader(std::move(files)), channel.get(), knxAddresses);
    }
    // Gives the text a journal entry has for this pairing: the object ID, a space and the GUID.
    std::string AppliedTo(const std::shared_ptr<AmoVarDP>& dp, const std::string& guid) const
    {
        return std::to_string(dp->GetObjectID()) + " " + guid;
    }
    std::vector<std::string> Applied() const
    {
        return DataPointTest::Applied("SrvcDataPoint::ApplyValuesToInternalDP");
    }

    GuidIdBimap guids;
    ParentChildBimap parents;
    std::unordered_map<std::uint32_t, KNXADR> knxAddresses;
    // Declaration order matters: members are initialised from top to bottom, which makes first
    // position 0 and second position 1 of the channel.
    std::shared_ptr<AmoVarDP> first = Add<AmoVarDP>("Level");
    std::shared_ptr<AmoVarDP> second = Add<AmoVarDP>("State");
};

TEST_F(InternalDataPoints, BrokenFileUsesNoPositionInAnyOrder)
{
    // A file that cannot be loaded must not use up a position. If a.xml counted in the first
    // order, gb would land on second and gc would find no data point left.
    const std::vector<std::vector<ScriptedLoader::Entry>> orders = {
        {{"a.xml", std::nullopt}, {"b.xml", InternalFile("gb")}, {"c.xml", InternalFile("gc")}},
        {{"b.xml", InternalFile("gb")}, {"c.xml", InternalFile("gc")}, {"a.xml", std::nullopt}},
    };
    for (const auto& order : orders) {
        StandIn::Journal::Instance().Clear();
        messages.Clear();
        EXPECT_TRUE(Process(order));
        EXPECT_EQ(Applied(), (std::vector<std::string>{AppliedTo(first, "gb"), AppliedTo(second, "gc")}));
        EXPECT_EQ(Texts(), std::vector<std::string>{"Failed to load XML file: a.xml"});
    }
    EXPECT_EQ(guids.FindId("gc"), second->GetObjectID());
    EXPECT_EQ(parents.FindParent(first->GetObjectID()), channel->GetObjectID());
}

// Shows what ends the walk with false and what merely skips a file. Data points bound before the
// stop stay applied.
TEST_F(InternalDataPoints, EndOfTheWalk)
{
    struct Case {
        std::vector<ScriptedLoader::Entry> files;
        bool result;
        std::size_t applied;
        std::vector<std::string> messages;
    };
    // In the first case g1 and g2 take both positions and g3 has none left. In the second both
    // files are unusable, yet the result is true, and 2.xml leaves two messages, one for the tag
    // and one for the file. The case with the DPT 'nine' must stay last, because the checks after
    // the loop read the addresses it leaves.
    const std::vector<Case> cases = {
        {{{"1.xml", InternalFile("g1")}, {"2.xml", InternalFile("g2")}, {"3.xml", InternalFile("g3")}},
         false,
         2,
         {"To many internal datapoints configured!"}},
        {{{"1.xml", "<conf:KnxDataPoint/>"}, {"2.xml", InternalFile("g2", TextElement("conf:Visible", "TRUE"))}},
         true,
         0,
         {"1.xml: Internal datapoint configuration is empty!", "XML tag 'conf:Visible' has invalid value: 'TRUE'.",
          "2.xml: Internal datapoint has invalid configuration!"}},
        // An invalid DPT stops the walk; the data point itself stays configured.
        {{{"1.xml", InternalFile("g1", Knx("9.001", "", "1/1/1"))},
          {"2.xml", InternalFile("g2", Knx("nine", "", "1/1/2"))},
          {"3.xml", InternalFile("g3")}},
         false,
         2,
         {"Invalid KNX DPT 'nine' configured at data point Light:State"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        StandIn::Journal::Instance().Clear();
        messages.Clear();
        // Needed because an existing record for a data point is not replaced, so an old one would
        // hide what this case writes.
        knxAddresses.clear();
        EXPECT_EQ(Process(cases[i].files), cases[i].result);
        EXPECT_EQ(Applied().size(), cases[i].applied);
        EXPECT_EQ(Texts(), cases[i].messages);
    }
    EXPECT_EQ(knxAddresses.count(first->GetObjectID()), 1u);
    EXPECT_EQ(knxAddresses.count(second->GetObjectID()), 0u);
}

TEST_F(InternalDataPoints, PositionWithoutInternalDataPoint)
{
    // The channel's sole entry becomes a KNX data point. Position 0 is then occupied, but by the
    // wrong type, and the processor reports it as NULL and fails instead of skipping it.
    auto knx = dom.Create<AmoKnxDP>(AMO_INVALID_ID, "K");
    channel->DataPoints().RemoveAll();
    channel->DataPoints().Add(*knx);
    EXPECT_FALSE(Process({{"1.xml", InternalFile("g1")}}));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Internal data point with index 0 is NULL."});
    EXPECT_TRUE(Applied().empty());
}

TEST_F(InternalDataPoints, KnxIntegration)
{
    const auto level = first->GetObjectID();
    struct Case {
        std::string knx;
        std::optional<KNXADR> record;
        // Part of a log line is enough here, as in the second case, which gives just the end of
        // it. Empty means the log is not checked.
        std::string logged;
    } cases[] = {
        {Knx("9.001", "", "1/2/3"), KNXADR{0, AmoKnxDP::AddressFromString("1/2/3"), {16, 9, 1}, {}},
         "Using KNX integration for internal data point Light:Level with DPT 9.1, write address 1/2/3 and read address "
         "<none>"},
        {Knx("9.001", "2/0/1", "", TextElement("conf:SizeInBit", "32")),
         KNXADR{AmoKnxDP::AddressFromString("2/0/1"), 0, {32, 9, 1}, {}}, "write address <none> and read address 2/0/1"},
        {Knx("9.001", "", "", "<conf:ListenerGroupAddresses><a>4353</a></conf:ListenerGroupAddresses>"), std::nullopt,
         "KNX integration enabled for data point Light:Level but no read or write address set."},
        {Knx("", "1/1/1", ""), std::nullopt, "KNX integration enabled for data point Light:Level but no DPT set"},
        {TextElement("conf:KnxIntegration", "TRUE") + TextElement("conf:DataTypeKnx", "9.001") +
             TextElement("conf:ReadGroupAddress", "1/1/1"),
         std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.knx);
        StandIn::LogSink::Instance().Clear();
        knxAddresses.clear();
        EXPECT_TRUE(Process({{"1.xml", InternalFile("g1", c.knx)}}));
        if (c.record) {
            ASSERT_EQ(knxAddresses.count(level), 1u);
            EXPECT_EQ(knxAddresses.at(level), *c.record);
        } else {
            EXPECT_TRUE(knxAddresses.empty());
        }
        if (!c.logged.empty()) {
            EXPECT_TRUE(Logged(c.logged));
        }
        // Incomplete KNX settings go to the log and not to the messages, and the file still counts
        // as processed.
        EXPECT_TRUE(messages.Empty());
    }
    // The first record for a data point stays.
    knxAddresses = {{level, KNXADR{1, 1, {}, {}}}};
    // The file asks for 1/2/3, but the record put in beforehand keeps its write address 1.
    EXPECT_TRUE(Process({{"1.xml", InternalFile("g1", Knx("9.001", "", "1/2/3"))}}));
    EXPECT_EQ(knxAddresses.at(level).write, 1);
}

TEST_F(InternalDataPoints, WithoutMapsAndOnFileSystemError)
{
    EXPECT_TRUE(Process({{"1.xml", InternalFile("g1")}}, false));
    EXPECT_EQ(Applied().size(), 1u);
    EXPECT_TRUE(guids.empty());

    // The scripted name THROW makes the walk fail with an exception. The processor turns it into
    // false and one message; since messages was not cleared, the count also proves that the first
    // run left none.
    EXPECT_FALSE(Process({{"THROW", std::nullopt}}));
    ASSERT_EQ(messages.Entries().size(), 1u);
    // Finding the prefix at position 0 means the text starts with it. What follows depends on the
    // exception and is not compared.
    EXPECT_EQ(Texts()[0].rfind("[EboConfigLib::ProcessInternalDataPoints] Exception occurred: ", 0), 0u);
}

} // namespace
