/*
 * Runs KnxDataPointProcessor over scripted files and checks which KNX data point of a channel each
 * file configures. The byName flag selects between two ways of binding. With true, files are bound
 * one by one during the walk, by logical name or else by a running position counter. With false,
 * the folder is read first, then files get the data point of their name, and the others take the
 * first one left over. The remaining tests cover the DPT check before values are applied, GUID
 * conflicts, and the difference between skipping a file and failing the channel.
 */
#include "DataPointFixture.h"
#include "DataPoints/KnxDataPointProcessor.h"

using Lurn::KnxDataPointProcessor;
using TestSupport::TextElement;
using TestSupport::ScriptedLoader;

namespace {

// The logical name serves the lookup, while messages about the DPT use the entity name, so a file
// for A is reported as E-A. The write address is the same in every file.
std::string KnxFile(const std::string& name, const std::string& guid, const std::string& dpt = "9.001",
                    const std::string& type = "Float")
{
    return TestSupport::DataPointFile(
        "conf:KnxDataPoint", TextElement("conf:LogicalName", name) + TextElement("conf:EntityId", guid) +
                                 TextElement("conf:EntityName", "E-" + name) +
                                 TextElement("conf:ValueTypeUrn", "de.lurn.schema.valuetypes." + type) +
                                 TextElement("conf:DataTypeKnx", dpt) + TextElement("conf:WriteGroupAddress", "1/2/3"));
}

class KnxDataPoints : public TestSupport::DataPointTest {
protected:
    // The converter is what DPTs are validated against; passing false for withConverter hands over
    // a null pointer instead. The maps belong to the fixture and keep their pairs from one call to
    // the next.
    bool Process(std::vector<ScriptedLoader::Entry> files, bool byName, bool withConverter = true)
    {
        KnxDataPointProcessor processor(messages, withConverter ? &converter : nullptr, &guids, &parents);
        return processor.ProcessKnxDataPoints(ScriptedLoader(std::move(files)), *channel, byName);
    }
    std::string AppliedTo(const std::shared_ptr<AmoKnxDP>& dp, const std::string& guid) const
    {
        return std::to_string(dp->GetObjectID()) + " " + guid;
    }
    std::vector<std::string> Applied() const { return DataPointTest::Applied("SrvcKnxDataPoint::ApplyValuesToKnxDP"); }

    Lurn::KnxValueConverter converter;
    GuidIdBimap guids;
    ParentChildBimap parents;
    // As members are initialised in this order, A is position 0 and B is position 1. Data points a
    // test adds itself follow from position 2.
    std::shared_ptr<AmoKnxDP> a = Add<AmoKnxDP>("A");
    std::shared_ptr<AmoKnxDP> b = Add<AmoKnxDP>("B");
};

// Files whose logical names no data point has.
TEST_F(KnxDataPoints, ByPositionInWalkOrder)
{
    // The broken file and notes.txt use no position, and notes.txt does not even cause a message.
    // The files are not sorted: 2.xml comes first in the walk and so takes A.
    EXPECT_TRUE(Process({{"bad.xml", std::nullopt}, {"notes.txt", "x"}, {"2.xml", KnxFile("Y", "g2")},
                         {"1.xml", KnxFile("X", "g1")}},
                        false));
    EXPECT_EQ(Applied(), (std::vector<std::string>{AppliedTo(a, "g2"), AppliedTo(b, "g1")}));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Failed to load XML file: bad.xml"});
    EXPECT_EQ(guids.FindId("g2"), a->GetObjectID());
    EXPECT_EQ(parents.FindParent(b->GetObjectID()), channel->GetObjectID());
    EXPECT_EQ(a->address.write, AmoKnxDP::AddressFromString("1/2/3"));
    // The size stays 0 here, as the file gives none; 9 and 1 are the two halves of "9.001".
    EXPECT_EQ(a->address.dpt, (KNXDPT{0, 9, 1}));
}

TEST_F(KnxDataPoints, TooManyFiles)
{
    // A and B are found by name, which leaves nothing for the file named C. The channel fails, but
    // the two bindings made before stay.
    EXPECT_FALSE(Process({{"1.xml", KnxFile("A", "g1")}, {"2.xml", KnxFile("B", "g2")}, {"3.xml", KnxFile("C", "g3")}},
                         false));
    EXPECT_EQ(Applied().size(), 2u);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Too many KNX data points configured!"});
}

TEST_F(KnxDataPoints, ByNameWithPositionFallback)
{
    // B is found by name; Z is not, and takes the position counter (1), which
    // is B again; the counter still rises for every bound file.
    EXPECT_TRUE(Process({{"1.xml", KnxFile("B", "g1")}, {"2.xml", KnxFile("Z", "g2")}}, true));
    EXPECT_EQ(Applied(), (std::vector<std::string>{AppliedTo(b, "g1"), AppliedTo(b, "g2")}));
    EXPECT_TRUE(Logged("Data point Z not found in channel Light, accessing by index instead."));
    EXPECT_EQ(StandIn::LogSink::Instance().Find("Data point Z not found").at(0).function, "ProcessKnxDataPoints");
    // The values of g2 were applied to B as well, but the map does not replace a GUID that a data
    // point already has.
    EXPECT_EQ(guids.FindGuid(b->GetObjectID()), "g1"); // the first pairing stays

    messages.Clear();
    // The counter alone decides when the channel is full. The two files for B raise it to 2, the
    // number of data points, so the third file is refused although A exists and has no file.
    EXPECT_FALSE(Process({{"1.xml", KnxFile("B", "g1")}, {"2.xml", KnxFile("B", "g3")}, {"3.xml", KnxFile("A", "g4")}},
                         true));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Too many KNX data points configured!"});
}

TEST_F(KnxDataPoints, PositionHoldsNoKnxDataPoint)
{
    // The channel is now A, B, V, C. X and Y take A and B, and Z gets index 2, which is V. The
    // processor fails there and does not move on to the KNX data point C behind it.
    Add<AmoVarDP>("V");
    Add<AmoKnxDP>("C");
    EXPECT_FALSE(Process({{"1.xml", KnxFile("X", "g1")}, {"2.xml", KnxFile("Y", "g2")}, {"3.xml", KnxFile("Z", "g3")}},
                         false));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Failed to get KNX data point by name 'Z' or by index 2"});
}

// A device's channel: a file configures the data point its logical name
// names, in any listing order; a file whose name no free data point has
// takes the first one that no file has.
TEST_F(KnxDataPoints, ADeviceChannelsFileFindsItsOwnDataPoint)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // logical name, GUID, in walk order
        std::vector<std::string> applied;
    };
    // The entries in applied follow the order of the files, not that of the channel. In the second
    // case Z comes first but gets B, because A is kept for the file that names it. In the third
    // the second file named A finds it taken and falls back to B.
    const Case cases[] = {
        {"listed against the channel's order", {{"B", "g1"}, {"A", "g2"}}, {AppliedTo(b, "g1"), AppliedTo(a, "g2")}},
        {"an unknown name leaves the named data point to its file",
         {{"Z", "g3"}, {"A", "g4"}},
         {AppliedTo(b, "g3"), AppliedTo(a, "g4")}},
        {"a name taken already", {{"A", "g5"}, {"A", "g6"}}, {AppliedTo(a, "g5"), AppliedTo(b, "g6")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn::Journal::Instance().Clear();
        // A pairing once made is kept, so the maps must be emptied for each case. Otherwise B
        // would still be paired with g1 in the second case, and looking up g3 below would give no
        // ID.
        guids.clear();
        parents.clear();
        std::vector<ScriptedLoader::Entry> files;
        for (const auto& [name, guid] : c.files)
            files.push_back({"$" + guid + ".xml", KnxFile(name, guid)});
        EXPECT_TRUE(Process(std::move(files), false));
        EXPECT_EQ(Applied(), c.applied);
        EXPECT_TRUE(Texts().empty());
        for (const auto& [name, guid] : c.files)
            EXPECT_EQ(parents.FindParent(guids.FindId(guid).value()), channel->GetObjectID());
    }
}

// Only the first data point of a name answers to it: when that is no KNX
// data point, a later KNX one of the same name is not taken by name, and
// the file takes the first data point that no file has.
TEST_F(KnxDataPoints, ADeviceChannelsFirstDataPointOfANameAnswers)
{
    Add<AmoVarDP>("C");
    Add<AmoKnxDP>("C"); // named as the file, but not the first of its name
    // The first C is the AmoVarDP at position 2, so the KNX data point C at position 3 is passed
    // over. A belongs to the second file, which leaves B as the first free one for g1.
    EXPECT_TRUE(Process({{"1.xml", KnxFile("C", "g1")}, {"2.xml", KnxFile("A", "g2")}}, false));
    EXPECT_EQ(Applied(), (std::vector<std::string>{AppliedTo(b, "g1"), AppliedTo(a, "g2")}));
    EXPECT_TRUE(Texts().empty());
}

// A DPT must have the right form, be known to the converter and fit the value type. A file failing
// any of these is skipped with one message and nothing is applied.
TEST_F(KnxDataPoints, DptTexts)
{
    // parserCalled tells apart two refusals that have the same message: "9", "9.", "x9.001" and ""
    // are turned down before KNXDPT::parse is reached, while ".001" gets that far and is refused
    // afterwards.
    struct Case {
        std::string dpt;
        std::string type;
        std::string message; // empty: accepted
        bool parserCalled;
    } cases[] = {
        {"9.001", "Float", "", true},
        {"9.001", "Double", "", true}, // the alternative type
        {"14.056", "Float", "", true},
        {"1.001", "Boolean", "", true},
        {"5.001", "UInt8", "", true},
        {"9", "Float", "Invalid KNX DPT 9 configured at KnxDataPoint E-A", false},
        {"9.", "Float", "Invalid KNX DPT 9. configured at KnxDataPoint E-A", false},
        {"x9.001", "Float", "Invalid KNX DPT x9.001 configured at KnxDataPoint E-A", false},
        {"", "Float", "Invalid KNX DPT  configured at KnxDataPoint E-A", false},
        {".001", "Float", "Invalid KNX DPT .001 configured at KnxDataPoint E-A", true},
        {"250.001", "Float", "Unknown KNX DPT 250.001 configured at KnxDataPoint E-A", true},
        {"1.001", "Float",
         "Wrong value type configured at KnxDataPoint E-A for the KNX DPT 1.001: Float (9) instead of expected "
         "Boolean (2)",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpt + " " + c.type);
        messages.Clear();
        StandIn::Journal::Instance().Clear();
        // The result is true even for a refused DPT. This differs from internal data points, where
        // an invalid DPT ends the walk with false after the values were applied.
        EXPECT_TRUE(Process({{"1.xml", KnxFile("A", "g1", c.dpt, c.type)}}, false));
        EXPECT_EQ(Applied().size(), c.message.empty() ? 1u : 0u);
        EXPECT_EQ(Texts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        // An accepted DPT is parsed exactly once, so a second call for the same file would also
        // fail here.
        EXPECT_EQ(StandIn::Journal::Instance().Count("KNXDPT::parse"), c.parserCalled ? 1u : 0u);
    }
}

TEST_F(KnxDataPoints, WithoutConverterEveryWellFormedDptPasses)
{
    // With a converter both files would be refused: 250.001 is unknown, and 1.001 expects Boolean
    // while the file says Float. Without one both are applied, and the missing check shows up as
    // warnings.
    EXPECT_TRUE(Process({{"1.xml", KnxFile("A", "g1", "250.001")}, {"2.xml", KnxFile("B", "g2", "1.001")}}, false,
                        false));
    EXPECT_EQ(Applied().size(), 2u);
    const auto entries = messages.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "VakBasePlatform is not initialized. Unable to validate the KNX DPT.");
    EXPECT_EQ(entries[0].severity, Lurn::SyslogSeverity::Warning);
    EXPECT_TRUE(Logged("KnxValueConverter is not initialized. Unable to validate DPTs during processing of EBO "
                       "configuration."));
}

TEST_F(KnxDataPoints, BrokenFilesAreSkipped)
{
    // Neither broken file takes a data point or fails the channel. 2.xml leaves two messages,
    // first for the tag with the bad value and then for the file as a whole.
    EXPECT_TRUE(Process({{"1.xml", "<conf:Other/>"},
                         {"2.xml", TestSupport::DataPointFile("conf:KnxDataPoint", TextElement("conf:Visible", "no"))},
                         {"3.xml", KnxFile("A", "g1")}},
                        false));
    EXPECT_EQ(Applied(), std::vector<std::string>{AppliedTo(a, "g1")});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1.xml: KnxDataPoint configuration is empty!",
                                                  "XML tag 'conf:Visible' has invalid value: 'no'.",
                                                  "2.xml: KnxDataPoint has invalid configuration!"}));
}

TEST_F(KnxDataPoints, WithoutMapsNothingIsRecorded)
{
    // Built here directly because Process always passes both maps. Null maps switch off the
    // recording alone; the values are still applied.
    KnxDataPointProcessor processor(messages, &converter, nullptr, nullptr);
    EXPECT_TRUE(processor.ProcessKnxDataPoints(ScriptedLoader({{"1.xml", KnxFile("A", "g1")}}), *channel, false));
    EXPECT_EQ(Applied().size(), 1u);
}

// With the load's file record, a GUID that a second file gives to another
// data point stops the channel.
TEST_F(KnxDataPoints, AGuidGivenToTwoDataPointsFailsTheChannel)
{
    // Handing over this record as the last argument turns on the check for GUIDs used twice. It
    // remembers which file brought a GUID, so the message can name both files.
    Lurn::GuidFiles files;
    KnxDataPointProcessor processor(messages, &converter, &guids, &parents, &files);
    EXPECT_FALSE(processor.ProcessKnxDataPoints(
        ScriptedLoader({{"1.xml", KnxFile("A", "g1")}, {"2.xml", KnxFile("B", "g1")}}), *channel, false));
    // The first file keeps its data point; the second is stopped before its values reach B.
    EXPECT_EQ(Applied(), std::vector<std::string>{AppliedTo(a, "g1")});
    EXPECT_EQ(Texts(), std::vector<std::string>{"1.xml and 2.xml have the same EntityId g1."});
    EXPECT_TRUE(files.Conflicted());
}

// By name the files before the error stay applied; a device's channel
// reads its whole folder before it binds, and the error leaves its data
// points untouched.
TEST_F(KnxDataPoints, FileSystemErrorFailsTheChannel)
{
    for (const auto& [byName, applied] : {std::pair{true, 1u}, std::pair{false, 0u}}) {
        SCOPED_TRACE(byName);
        StandIn::Journal::Instance().Clear();
        messages.Clear();
        // The exception does not leave the processor; the caller sees false and a single message
        // in both modes.
        EXPECT_FALSE(Process({{"1.xml", KnxFile("A", "g1")}, {"THROW", std::nullopt}}, byName));
        EXPECT_EQ(Applied().size(), applied);
        // This has to be an ASSERT, since the next line reads element 0 and must not run on an
        // empty list.
        ASSERT_EQ(messages.Entries().size(), 1u);
        EXPECT_EQ(Texts()[0].rfind("[EboConfigLib::ProcessKnxDataPoints] Exception occurred: ", 0), 0u);
    }
}

} // namespace
