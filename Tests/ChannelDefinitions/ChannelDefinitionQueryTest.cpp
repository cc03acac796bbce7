#include "ChannelDefinitions/EboChannelDefinitionParser.h"

#include "StandInFixture.h"
#include "AmoLog.h"
#include "DevicePath.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using TestSupport::ErrorsLogged;
using Parser = Lurn::EboChannelDefinitionParser;

namespace {

// Channel types of one device, in one definition file:
//   A: Level at 3 (read, write), Ops6 at 4, NoEvent at 5 (no operations),
//      an unnamed data point at 7, and four data points with bad indexes;
//   B: derives from A, own data point at 1, index 3 without name or operations;
//   C: derives from A and gives index 3 other operations;
//   Orphan: derives from an undefined type; Cyc1 <-> Cyc2 and Self: cycles.
const char* const DEFINITIONS = R"(<?xml version="1.0"?>
<definitions><channels>
  <channel><urn>A</urn>
    <dataPoint><dataPointName>Level</dataPointName><index>3</index><read/><write>rw</write><event>-</event></dataPoint>
    <dataPoint><dataPointName>Ops6</dataPointName><index>4</index><read>-</read><write>rw</write><event></event></dataPoint>
    <dataPoint><dataPointName>NoEvent</dataPointName><index>5</index><read/><write/></dataPoint>
    <dataPoint><dataPointName>Late</dataPointName><index>4</index><read/><write/><event/></dataPoint>
    <dataPoint><index> 7</index><read/><write/><event/></dataPoint>
    <dataPoint><dataPointName>Big</dataPointName><index>65536</index></dataPoint>
    <dataPoint><dataPointName>Negative</dataPointName><index>-1</index></dataPoint>
    <dataPoint><dataPointName>Letters</dataPointName><index>x</index></dataPoint>
    <dataPoint><dataPointName>Empty</dataPointName><index></index></dataPoint>
  </channel>
  <channel><urn>B</urn><baseTypeUrn>A</baseTypeUrn>
    <dataPoint><dataPointName>Own</dataPointName><index>1</index><read/><write>-</write><event>-x</event></dataPoint>
    <dataPoint><index>3</index></dataPoint>
  </channel>
  <channel><urn>C</urn><baseTypeUrn>A</baseTypeUrn>
    <dataPoint><index>3</index><read>-</read><write>-</write><event/></dataPoint>
  </channel>
  <channel><urn>A</urn>
    <dataPoint><dataPointName>Second</dataPointName><index>9</index><read/><write/><event/></dataPoint>
  </channel>
  <channel><urn>Orphan</urn><baseTypeUrn>Missing</baseTypeUrn></channel>
  <channel><urn>Cyc1</urn><baseTypeUrn>Cyc2</baseTypeUrn></channel>
  <channel><urn>Cyc2</urn><baseTypeUrn>Cyc1</baseTypeUrn></channel>
  <channel><urn>Self</urn><baseTypeUrn>Self</baseTypeUrn></channel>
</channels></definitions>
)";

const char* const OTHER_TYPE = "<definitions><channels><channel><urn>T</urn>"
                               "<dataPoint><dataPointName>Level</dataPointName><index>8</index></dataPoint>"
                               "</channel></channels></definitions>";

class ChannelDefinitionQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousRoot = StandIn::DeviceRoot();
        StandIn::SetDeviceRoot(scratch.Path());
        StandIn::LogSink::Instance().Clear();
        const fs::path device = root / "MK2" / "1.4";
        TestSupport::WriteFile(device / "a.xml", DEFINITIONS);
        // Files that are skipped: broken, without channels, other extensions.
        TestSupport::WriteFile(device / "broken.xml", "<definitions><channels>");
        TestSupport::WriteFile(device / "plain.xml", "<definitions/>");
        TestSupport::WriteFile(device / "notes.txt", OTHER_TYPE);
        TestSupport::WriteFile(device / "upper.XML", OTHER_TYPE);
        fs::create_directories(device / "sub.xml");
        parser.SetDevice("MK2", "1.4");
    }
    void TearDown() override { StandIn::SetDeviceRoot(previousRoot); }

    TestSupport::TempDir scratch;
    fs::path previousRoot;
    fs::path root = scratch / "opt/userdata/tmp/channeldefinitions";
    Parser parser;
};

TEST_F(ChannelDefinitionQueryTest, DataPointIndexFollowsBaseTypes)
{
    struct Case {
        const char* urn;
        const char* name;
        int expected;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"A", "Level", 3, nullptr},
        {"B", "Level", 3, nullptr},
        {"B", "Own", 1, nullptr},
        {"C", "Level", 3, nullptr},
        {"A", "Own", -3, "Data point 'Own' not found in channel type 'A'."},
        {"B", "Nothing", -3, "Data point 'Nothing' not found in channel type 'A'."},
        {"A", "level", -3, "Data point 'level' not found in channel type 'A'."},
        {"A", "Second", -3, "Data point 'Second' not found in channel type 'A'."}, // the first A stays
        {"A", "Big", -3, "Data point 'Big' not found"},
        {"A", "Late", -3, "Data point 'Late' not found"}, // index 4 was taken by Ops6
        {"T", "Level", -2, "Channel with type URN 'T' not found."},
        {"Orphan", "Level", -2, "Channel with type URN 'Missing' not found."},
        {"Cyc1", "Level", -3, "Base types of channel type 'Cyc1' form a cycle at 'Cyc1'."},
        {"Cyc2", "Level", -3, "Data point 'Level' not found in channel type 'Cyc1'."},
        {"Self", "Level", -3, "Base types of channel type 'Self' form a cycle at 'Self'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.urn) + "/" + c.name);
        StandIn::LogSink::Instance().Clear();
        EXPECT_EQ(parser.GetDataPointIndex(c.urn, c.name), c.expected);
        if (c.message) {
            EXPECT_EQ(ErrorsLogged(c.message), 1u);
        }
    }
}

TEST_F(ChannelDefinitionQueryTest, OperationsFollowBaseTypes)
{
    struct Case {
        const char* urn;
        std::uint16_t index;
        int expected;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"A", 3, 3, nullptr},
        {"A", 4, 6, nullptr},
        {"A", 7, 7, nullptr},
        {"B", 1, 1, nullptr},
        {"B", 3, 3, nullptr}, // B's own index 3 has no operations: A's count
        {"C", 3, 4, nullptr},
        {"A", 5, 253, "Data point at index 5 not found or has no operations set in channel type 'A'."},
        {"B", 65535, 253, "Data point at index 65535 not found or has no operations set in channel type 'A'."},
        {"T", 8, 254, "Channel with type URN 'T' not found."},
        {"Orphan", 0, 254, "Channel with type URN 'Missing' not found."},
        {"Cyc2", 0, 253, "Base types of channel type 'Cyc2' form a cycle at 'Cyc2'."},
        {"Self", 0, 253, "in channel type 'Self'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.urn) + "/" + std::to_string(c.index));
        StandIn::LogSink::Instance().Clear();
        EXPECT_EQ(parser.GetOperations(c.urn, c.index), c.expected);
        if (c.message) {
            EXPECT_EQ(ErrorsLogged(c.message), 1u);
        }
    }
}

TEST_F(ChannelDefinitionQueryTest, InvalidIndexesAreLoggedAndDropped)
{
    EXPECT_EQ(parser.GetDataPointIndex("A", "Level"), 3);
    for (const char* text : {"65536", "-1", "x"})
        EXPECT_EQ(ErrorsLogged(std::string("invalid index value: ") + text), 1u) << text;
    EXPECT_EQ(ErrorsLogged("invalid index value: "), 4u); // the empty text too
}

TEST_F(ChannelDefinitionQueryTest, DevicesAreReadOnceAndMissesEveryTime)
{
    TestSupport::WriteFile(root / "OT" / "2.0" / "t.xml", OTHER_TYPE);
    EXPECT_EQ(parser.GetDataPointIndex("A", "Level"), 3);
    parser.SetDevice("OT", "2.0");
    EXPECT_EQ(parser.GetDataPointIndex("T", "Level"), 8);
    // Both stay cached: the files are not read again.
    fs::remove_all(root);
    parser.SetDevice("MK2", "1.4");
    EXPECT_EQ(parser.GetDataPointIndex("A", "Level"), 3);
    parser.SetDevice("OT", "2.0");
    EXPECT_EQ(parser.GetOperations("T", 8), 253);

    // A missing device folder is looked for, and logged, at every query.
    parser.SetDevice("Nope", "1.0");
    EXPECT_EQ(parser.GetDataPointIndex("A", "Level"), -4);
    EXPECT_EQ(parser.GetOperations("A", 3), 252);
    EXPECT_EQ(ErrorsLogged("Failed to load definitions from: "), 2u);
    EXPECT_EQ(ErrorsLogged("Channel definitions for device 'Nope' with version '1.0' not found."), 2u);

    // A folder without valid files is an empty set of definitions.
    fs::create_directories(root / "Empty" / "1");
    TestSupport::WriteFile(root / "Empty" / "1" / "broken.xml", "<definitions>");
    parser.SetDevice("Empty", "1");
    EXPECT_EQ(parser.GetDataPointIndex("A", "Level"), -2);
    EXPECT_EQ(parser.GetOperations("A", 3), 254);
}

TEST_F(ChannelDefinitionQueryTest, UnsafeDeviceTextsFindNothing)
{
    // Reachable with "..": a folder beside the definitions root.
    TestSupport::WriteFile(root.parent_path() / "MK2" / "1.4" / "a.xml", DEFINITIONS);
    TestSupport::WriteFile(root / "MK2" / "sub" / "a.xml", DEFINITIONS);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"../MK2", "1.4"},  {"..", "MK2/1.4"}, {"MK2", "../MK2/1.4"}, {"MK2/1.4", "."},
        {"MK2", "sub/."},   {"MK2\\..", "1.4"}, {std::string("MK2\0x", 5), "1.4"}, {"", ""},
        {"/abs", "1.4"},
    };
    for (const auto& [device, version] : cases) {
        SCOPED_TRACE(device + " / " + version);
        StandIn::LogSink::Instance().Clear();
        parser.SetDevice(device, version);
        EXPECT_EQ(parser.GetDataPointIndex("A", "Level"), -4);
        EXPECT_EQ(parser.GetOperations("A", 3), 252);
        EXPECT_EQ(ErrorsLogged("is not a plain folder name."), 2u);
    }
}

TEST_F(ChannelDefinitionQueryTest, HostInterfaceRemainder)
{
    IChannelDef& library = parser;
    std::string text = "kept";
    library.GetChannelDef("A", text);
    library.GetDatapointDef("A", text);
    library.GetValueTypeDef("A", text);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(library.GetChannelDefStructure("A"), nullptr);
    EXPECT_TRUE(library.Refresh());
    EXPECT_EQ(library.GetDataPointIndex("B", "Level"), 3);
}

} // namespace
