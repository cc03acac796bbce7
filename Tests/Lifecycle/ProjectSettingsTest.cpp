/*
 * Tests how the commissioning GUID is loaded from eboproject.vak, renewed and saved. Load also
 * ties the settings object to a folder, and Save writes there, so a Load must come first even if
 * the folder has no file yet. A renewed GUID lives in memory until Save succeeds.
 */
#include "Core/EboProjectSettings.h"

#include "Immutable.h"
#include "StandInFixture.h"

#include <regex>

using Lurn::EboProjectSettings;
using TestSupport::StandInTest;
using TestSupport::WriteFile;

namespace {

using ProjectSettings = StandInTest;

TEST_F(ProjectSettings, SaveLoadRoundTripWithRandomV4Guid)
{
    EboProjectSettings settings;
    // A missing file is no error: Load returns true and remembers the folder, which the Save below
    // depends on.
    ASSERT_TRUE(settings.Load(root.path)); // no file yet
    settings.UpdateCommissioningGuid();
    const std::string guid = settings.GetCommissioningGuid();
    // The fixed 4 is the UUID version and [89ab] the variant bits, which mark a random version 4
    // UUID.
    EXPECT_TRUE(std::regex_match(guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << guid;
    ASSERT_TRUE(settings.Save());

    // The file is compared byte for byte, so a change of indentation, attribute layout or final
    // newline fails here.
    EXPECT_EQ(TestSupport::ReadFile(root.path / "eboproject.vak"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<EboProject>\n  <Commissioning Guid=\"" + guid +
                  "\" />\n</EboProject>\n");
    EboProjectSettings other;
    ASSERT_TRUE(other.Load(root.path));
    EXPECT_EQ(other.GetCommissioningGuid(), guid);
    settings.UpdateCommissioningGuid();
    EXPECT_NE(settings.GetCommissioningGuid(), guid);
}

TEST_F(ProjectSettings, LoadCases)
{
    // A failed Load keeps the GUID held before. An empty Guid attribute is a valid value and
    // replaces "before" with "", while a missing attribute is an error.
    struct Case {
        const char* content; // nullptr: no file
        bool result;
        const char* guid;    // after Load, starting from "before"
        const char* logged;  // nullptr: the Load logs nothing
    } cases[] = {
        {nullptr, true, "before", nullptr},
        {"<EboProject><Commissioning Guid=\"abc\"/></EboProject>", true, "abc", "Loaded EBO commissioning Guid 'abc'."},
        {"<EboProject><Commissioning Guid=\"\"/></EboProject>", true, "", "Loaded EBO commissioning Guid ''."},
        {"<EboProject><Commissioning/></EboProject>", false, "before",
         "Missing XML element <EboProject><Commissioning Guid=\"\">"},
        {"<Other><Commissioning Guid=\"x\"/></Other>", false, "before", "Missing XML element"},
        {"<EboProject><Commissioning", false, "before", "Failed to parse xml from \""},
    };
    for (const auto& c : cases) {
        // The file of the previous row would otherwise still be there; a row with null content
        // relies on its absence.
        boost::filesystem::remove(root.path / "eboproject.vak");
        if (c.content)
            WriteFile(root.path / "eboproject.vak", c.content);
        EboProjectSettings settings;
        (void)settings.Load(root.path / "elsewhere"); // only its folder; checked below
        WriteFile(root.path / "elsewhere" / "eboproject.vak", "<EboProject><Commissioning Guid=\"before\"/></EboProject>");
        // Puts "before" in memory, so that a GUID left untouched can be told from one set to
        // empty.
        ASSERT_TRUE(settings.Load(root.path / "elsewhere"));
        // The preparing loads write log records of their own, which would break the row that
        // expects silence.
        StandIn::LogSink::Instance().Clear();
        EXPECT_EQ(settings.Load(root.path), c.result) << (c.content ? c.content : "no file");
        EXPECT_EQ(settings.GetCommissioningGuid(), c.guid) << (c.content ? c.content : "no file");
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.logged;
        } else {
            EXPECT_TRUE(StandIn::LogSink::Instance().Records().empty()) << "no file";
        }
    }
}

TEST_F(ProjectSettings, SaveWithoutDirectoryFailsAndFailedWriteKeepsOldFile)
{
    EboProjectSettings settings;
    // No Load has run, so there is no folder to write to and the path in the message is empty.
    EXPECT_FALSE(settings.Save());
    EXPECT_TRUE(Logged("No project path set or path is not a directory: \"\""));

    WriteFile(root.path / "p" / "eboproject.vak", "<EboProject><Commissioning Guid=\"old\"/></EboProject>");
    ASSERT_TRUE(settings.Load(root.path / "p"));
    // A folder that takes no new entry makes the write fail.
    settings.UpdateCommissioningGuid();
    {
        // Limited to this block, so the lock object is destroyed before the file is read again.
        TestSupport::Immutable locked(root.path / "p");
        // Skipping leaves the test function at once, so the checks below run only where the write
        // could be made to fail.
        if (!locked.Active())
            GTEST_SKIP() << "the file system has no immutable flag";
        EXPECT_FALSE(settings.Save());
    }
    EXPECT_TRUE(Logged("Failed to save EBO project settings to "));
    EboProjectSettings reread;
    ASSERT_TRUE(reread.Load(root.path / "p"));
    // Finding "old" shows that the failed Save neither emptied nor replaced the existing file.
    EXPECT_EQ(reread.GetCommissioningGuid(), "old");
}

} // namespace
