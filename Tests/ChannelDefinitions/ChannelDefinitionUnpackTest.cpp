#include "ChannelDefinitions/EboChannelDefinitionParser.h"

#include "ArchiveBuilder.h"
#include "StandInFixture.h"
#include "AmoLog.h"
#include "DevicePath.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;
using TestSupport::LoggedError;
using TestArchive::Entry;
using TestArchive::Kind;

namespace {

std::string Description(const std::string& manufacturer, const std::string& model, const std::string& version)
{
    return "<DevicePlugInDescription><DeviceInfo><Manufacturer Value=\"" + manufacturer + "\"/><Model Value=\"" +
           model + "\"/><Firmware Version=\"" + version + "\"/></DeviceInfo></DevicePlugInDescription>";
}

// Definitions with one channel type whose data point Level is at the index.
std::string Definitions(int levelIndex)
{
    return "<definitions><channels><channel><urn>A</urn><dataPoint><dataPointName>Level</dataPointName><index>" +
           std::to_string(levelIndex) + "</index><read/><write/><event/></dataPoint></channel></channels></definitions>";
}

TestArchive::Bytes Firmware(const std::string& description, int levelIndex = 3)
{
    return TestArchive::Build(TestArchive::Format::Zip, {{"DevicePlugInDescription.xml", description},
                                                         {"EBO/", "", Kind::Directory},
                                                         {"EBO/defs.xml", Definitions(levelIndex)}});
}

class ChannelDefinitionUnpackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousRoot = StandIn::DeviceRoot();
        StandIn::SetDeviceRoot(scratch.Path());
        StandIn::LogSink::Instance().Clear();
        fs::create_directories(views);
    }
    void TearDown() override { StandIn::SetDeviceRoot(previousRoot); }

    void AddFirmware(const std::string& name, const TestArchive::Bytes& bytes)
    {
        fs::create_directories(firmwares);
        TestArchive::Save(firmwares / name, bytes);
    }

    // The ".bin" files of the firmwares folder in the order the parser meets them.
    std::vector<std::string> ArchiveOrder() const
    {
        std::vector<std::string> names;
        for (fs::directory_iterator it(firmwares), end; it != end; ++it)
            if (it->path().extension() == ".bin")
                names.push_back(it->path().filename().string());
        return names;
    }

    TestSupport::TempDir scratch;
    fs::path previousRoot;
    fs::path root = scratch / "opt/userdata/tmp/channeldefinitions";
    fs::path project = scratch / "config/0/projects/p";
    fs::path views = project / "channelviews";
    fs::path firmwares = project / "firmwares";
};

TEST_F(ChannelDefinitionUnpackTest, NoFirmwaresFolderGivesNoParser)
{
    EXPECT_EQ(Lurn::GetEBOChannelDefinitionParser(views), nullptr);
    TestSupport::WriteFile(firmwares, "not a folder");
    EXPECT_EQ(Lurn::GetEBOChannelDefinitionParser(views), nullptr);
    EXPECT_TRUE(StandIn::LogSink::Instance().Records().empty());
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(ChannelDefinitionUnpackTest, EmptyFirmwaresFolderEmptiesTheRoot)
{
    fs::create_directories(firmwares);
    TestSupport::WriteFile(root / "Old" / "1" / "a.xml", Definitions(1));
    Lurn::EboChannelDefinitionParser parser;
    EXPECT_TRUE(parser.Init(firmwares.string().c_str()));
    EXPECT_EQ(TestSupport::CountEntries(root), 1u); // the empty working folder
    EXPECT_TRUE(fs::is_directory(root / "tmp"));
    EXPECT_NE(Lurn::GetEBOChannelDefinitionParser(views), nullptr);
    EXPECT_TRUE(StandIn::LogSink::Instance().Contains("Using channel definitions from firmwares directory inside project."));
}

TEST_F(ChannelDefinitionUnpackTest, UnpacksOnlyBinFilesIntoDeviceFolders)
{
    AddFirmware("m.bin", Firmware(Description("M", "K2", "1.4")));
    AddFirmware("x.BIN", Firmware(Description("Upper", "", "1")));
    AddFirmware("x.bin.old", Firmware(Description("Old", "", "1")));
    fs::create_directories(firmwares / "y.bin");
    auto parser = Lurn::GetEBOChannelDefinitionParser(views);
    ASSERT_NE(parser, nullptr);
    EXPECT_TRUE(fs::is_regular_file(root / "MK2" / "1.4" / "defs.xml"));
    EXPECT_FALSE(fs::exists(root / "Upper"));
    EXPECT_FALSE(fs::exists(root / "Old"));
    EXPECT_EQ(TestSupport::CountEntries(root / "tmp"), 0u);
    EXPECT_TRUE(StandIn::LogSink::Instance().Contains("Unzipping firmware definitions from: "));
    EXPECT_TRUE(StandIn::LogSink::Instance().Contains("Moving unzipped definitions to: "));

    parser->SetDevice("MK2", "1.4");
    EXPECT_EQ(parser->GetDataPointIndex("A", "Level"), 3);
    EXPECT_EQ(parser->GetOperations("A", 3), 7);

    // The next parser unpacks anew: what is gone from the project is gone.
    fs::remove(firmwares / "m.bin");
    AddFirmware("n.bin", Firmware(Description("N", "", "2")));
    parser = Lurn::GetEBOChannelDefinitionParser(views);
    EXPECT_FALSE(fs::exists(root / "MK2"));
    EXPECT_TRUE(fs::exists(root / "N" / "2" / "defs.xml"));
}

// Firmware archives, or their folder, planted as links to places outside
// the project are not unpacked.
TEST_F(ChannelDefinitionUnpackTest, LinksAreNotFollowed)
{
    TestArchive::Save(scratch / "outside.bin", Firmware(Description("Out", "", "1")));
    AddFirmware("m.bin", Firmware(Description("M", "", "1")));
    fs::create_symlink(scratch / "outside.bin", firmwares / "link.bin");
    ASSERT_NE(Lurn::GetEBOChannelDefinitionParser(views), nullptr);
    EXPECT_TRUE(fs::exists(root / "M" / "1" / "defs.xml"));
    EXPECT_FALSE(fs::exists(root / "Out"));
    EXPECT_TRUE(StandIn::LogSink::Instance().Contains("Not following symbolic link \"" + (firmwares / "link.bin").string()));

    fs::rename(firmwares, scratch / "elsewhere");
    fs::create_directory_symlink(scratch / "elsewhere", firmwares);
    EXPECT_EQ(Lurn::GetEBOChannelDefinitionParser(views), nullptr);
    EXPECT_TRUE(StandIn::LogSink::Instance().Contains("Not following symbolic link \"" + firmwares.string()));
}

TEST_F(ChannelDefinitionUnpackTest, FirstArchiveOfADeviceWins)
{
    AddFirmware("one.bin", Firmware(Description("M", "K", "1"), 1));
    AddFirmware("two.bin", Firmware(Description("M", "K", "1"), 2));
    const int expected = ArchiveOrder().front() == "one.bin" ? 1 : 2;
    auto parser = Lurn::GetEBOChannelDefinitionParser(views);
    ASSERT_NE(parser, nullptr);
    parser->SetDevice("MK", "1");
    EXPECT_EQ(parser->GetDataPointIndex("A", "Level"), expected);
    EXPECT_TRUE(StandIn::LogSink::Instance().Contains("Definitions for the device already exist: "));
    EXPECT_EQ(TestSupport::CountEntries(root / "tmp"), 0u);
}

TEST_F(ChannelDefinitionUnpackTest, BadArchiveStopsTheUnpacking)
{
    const std::string good = Description("M", "K", "1");
    struct Case {
        const char* label;
        TestArchive::Bytes bytes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no version", TestArchive::Build(TestArchive::Format::Zip,
                                          {{"DevicePlugInDescription.xml",
                                            "<DevicePlugInDescription><DeviceInfo><Manufacturer Value=\"B\"/>"
                                            "<Model Value=\"C\"/><Firmware/></DeviceInfo></DevicePlugInDescription>"}}),
         "XML node <Firmware> has no attribute 'Version' in: "},
        {"no model", Firmware("<DevicePlugInDescription><DeviceInfo><Manufacturer Value=\"B\"/>"
                              "</DeviceInfo></DevicePlugInDescription>"),
         "XML node <Model> has no attribute 'Value' in: "},
        {"no manufacturer", Firmware("<DevicePlugInDescription><DeviceInfo/></DevicePlugInDescription>"),
         "XML node <Manufacturer> has no attribute 'Value' in: "},
        {"no device info", Firmware("<DevicePlugInDescription/>"), "Failed to find XML node <DeviceInfo> in: "},
        {"broken description", Firmware("<DevicePlugInDescription>"), "Failed to parse '"},
        {"no archive", TestArchive::Bytes(100, 'x'), "Refusing archive"},
        {"link in archive", TestArchive::Build(TestArchive::Format::Zip, {{"EBO", "", Kind::Symlink, "/etc"}}),
         "is a symbolic link"},
        // Texts that would name other folders than root/(manufacturer + model)/version.
        {"dot-dot version", Firmware(Description("M", "K", "..")), "is not a plain folder name in: "},
        {"slash version", Firmware(Description("M", "K", "../../../x")), "is not a plain folder name in: "},
        {"empty version", Firmware(Description("M", "K", "")), "is not a plain folder name in: "},
        {"slash manufacturer", Firmware(Description("../..", "x", "1")), "is not a plain folder name in: "},
        {"absolute model", Firmware(Description("", "/x", "1")), "is not a plain folder name in: "},
        {"backslash model", Firmware(Description("M", "..\\x", "1")), "is not a plain folder name in: "},
        {"dots together", Firmware(Description(".", ".", "1")), "is not a plain folder name in: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(firmwares);
        StandIn::LogSink::Instance().Clear();
        AddFirmware("a.bin", c.bytes);
        AddFirmware("b.bin", Firmware(good));
        const bool badFirst = ArchiveOrder().front() == "a.bin";

        Lurn::EboChannelDefinitionParser parser;
        EXPECT_FALSE(parser.Init(firmwares.string().c_str()));
        EXPECT_TRUE(LoggedError(c.message));
        // The good archive is usable only when it came first; nothing lies
        // beside the definitions root.
        EXPECT_EQ(fs::exists(root / "MK" / "1" / "defs.xml"), !badFirst);
        parser.SetDevice("MK", "1");
        EXPECT_EQ(parser.GetDataPointIndex("A", "Level"), badFirst ? -4 : 3);
        EXPECT_EQ(TestSupport::CountEntries(root.parent_path()), TestSupport::CountEntries(root) + 1);
        EXPECT_FALSE(fs::exists(scratch / "x"));
        EXPECT_FALSE(fs::exists(root.parent_path() / "x"));
    }
}

TEST_F(ChannelDefinitionUnpackTest, ArchiveWithoutDefinitionsFolderRaises)
{
    AddFirmware("a.bin", TestArchive::Build(TestArchive::Format::TarGz,
                                            {{"DevicePlugInDescription.xml", Description("M", "K", "1")}}));
    EXPECT_THROW(Lurn::GetEBOChannelDefinitionParser(views), fs::filesystem_error);
}

} // namespace
