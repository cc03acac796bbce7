/*
 * Runs the saver against a project tree on disk and checks both the files and the commissioning
 * guid, which is the mark that a save took place. The fixture writes a fresh project file for each
 * test; a test then changes device settings or model objects, calls the saver and compares the
 * file's text and the guid with what they were before. Calls that change no file must leave both
 * alone. A direct save of the project file renews the guid even if the file cannot be parsed.
 */
#include "Save/EboSave.h"

#include "SaveFixture.h"

#include "DeviceConfig.h"

#include <boost/filesystem/operations.hpp>
#include <cmath>

namespace SaveTest {
namespace {

using TestSupport::ReadFile;
using TestSupport::WriteFile;

// Has no NtpActive element, and its time stamp and values differ from those the tests set, so that
// each change or its absence can be seen in the text.
const char* projectXml = R"(<?xml version="1.0" encoding="utf-8"?>
<conf:Project xmlns:conf="urn:lurn:ebo:configuration">
  <conf:EntityId>5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34</conf:EntityId>
  <conf:LastModified>2020-01-01T00:00:00.0000000Z</conf:LastModified>
  <conf:Latitude>1.0</conf:Latitude>
  <conf:Longitude>2.0</conf:Longitude>
  <conf:TimeZoneId>7</conf:TimeZoneId>
  <conf:NtpServerAddress>old</conf:NtpServerAddress>
  <conf:Password>secret-hash</conf:Password>
</conf:Project>)";

class Rewriters : public SaveFixture {
protected:
    Rewriters()
    {
        projectFile = configRoot / "projects" / ("$" + projectId + ".xml");
        WriteFile(projectFile, projectXml);
    }
    fs::path projectFile;
    Lurn::Ebo::EboSave saver{record};
};

TEST_F(Rewriters, ProjectFileTakesTheDeviceSettings)
{
    auto& device = Lurn::DeviceConfig::GetInstance();
    // Coordinates are written with six decimals: 48.5 becomes 48.500000.
    device.latitude = 48.5;
    device.longitude = -9.25;
    // A negative time zone id counts as a value and is written, replacing the file's 7.
    device.timeZoneId = -1;
    device.ntpServer = "pool.example";
    const std::string before = settings.GetCommissioningGuid();
    saver.SaveCurrentProjectFile();
    const std::string text = ReadFile(projectFile);
    // A search from the end limited to position 0 finds the text only at the very start. The
    // input's "utf-8" is thus also replaced by the upper-case form.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<conf:Project", 0), 0u) << text;
    EXPECT_NE(text.find("<conf:Latitude>48.500000</conf:Latitude>"), std::string::npos);
    EXPECT_NE(text.find("<conf:Longitude>-9.250000</conf:Longitude>"), std::string::npos);
    EXPECT_NE(text.find("<conf:TimeZoneId>-1</conf:TimeZoneId>"), std::string::npos);
    EXPECT_NE(text.find("<conf:NtpServerAddress>pool.example</conf:NtpServerAddress>"), std::string::npos);
    EXPECT_EQ(text.find("NtpActive"), std::string::npos) << "never created";
    EXPECT_NE(text.find("<conf:Password>secret-hash</conf:Password>"), std::string::npos);
    EXPECT_EQ(text.find("2020-01-01"), std::string::npos);
    EXPECT_NE(settings.GetCommissioningGuid(), before);
    EXPECT_TRUE(fs::exists(configRoot / Lurn::EboProjectSettings::fileName));
}

// A value the device does not hold (a coordinate that is not finite, a time
// zone or an NTP address never handed to it) leaves the file's own.
TEST_F(Rewriters, ValuesTheDeviceDoesNotHoldStay)
{
    // Only the latitude is set, to a value that is not a number; the time zone and the NTP address
    // are left as a device that was never given them has them.
    Lurn::DeviceConfig::GetInstance().latitude = std::nan("");
    saver.SaveCurrentProjectFile();
    const std::string text = ReadFile(projectFile);
    EXPECT_NE(text.find("<conf:Latitude>1.0</conf:Latitude>"), std::string::npos);
    EXPECT_NE(text.find("<conf:TimeZoneId>7</conf:TimeZoneId>"), std::string::npos);
    EXPECT_NE(text.find("<conf:NtpServerAddress>old</conf:NtpServerAddress>"), std::string::npos) << text;
}

TEST_F(Rewriters, FileThatDoesNotParseKeepsItsBytes)
{
    WriteFile(projectFile, "<conf:Project><conf:Latitude>");
    const std::string before = settings.GetCommissioningGuid();
    saver.SaveCurrentProjectFile();
    EXPECT_EQ(ReadFile(projectFile), "<conf:Project><conf:Latitude>");
    EXPECT_TRUE(Logged("Project file does not parse, left unchanged"));
    EXPECT_TRUE(Logged("Failed to save file \"projects/$" + projectId + ".xml\""));
    EXPECT_NE(settings.GetCommissioningGuid(), before) << "renewed all the same";
    // The one entry is the project file itself.
    EXPECT_EQ(TestSupport::CountEntries(configRoot / "projects"), 1u) << "no temporary file left";
}

TEST_F(Rewriters, ProjectPartTakesItsMetadata)
{
    auto part = DomRoot()->GetProjectParts_ptr()->AddProjectPart_ptr("Part", AMO_INVALID_ID);
    // Registering the part below its container gives it the guid from which GetObjectPath forms
    // the file name.
    Register(*part, Guid(1), DomRoot()->GetProjectParts_ptr().get());
    part->SetMetaData("UseKnx", "false");
    const fs::path file = ProjectFolder() / "projectparts" / ("$" + Guid(1) + ".xml");
    // The elements are deliberately not in the order expected below: the id comes last here and
    // first in the result. VdsConformity has no metadata on the part and keeps its text.
    WriteFile(file, "<conf:ProjectPart><conf:VdsConformity>keep</conf:VdsConformity><conf:Comment>c</conf:Comment>"
                    "<conf:UseKnx>true</conf:UseKnx><conf:EntityId>" + Guid(1) + "</conf:EntityId></conf:ProjectPart>");
    EXPECT_EQ(saver.GetObjectPath(part.get()), file.lexically_normal());
    EXPECT_TRUE(saver.SaveFile(saver.GetObjectPath(part.get())));
    // Compares the whole file, so the order, the tabs and the line ends count too, as does the
    // fact that no LastModified is added where the file had none.
    EXPECT_EQ(ReadFile(file), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<conf:ProjectPart>\n"
                              "\t<conf:EntityId>" + Guid(1) + "</conf:EntityId>\n"
                              "\t<conf:UseKnx>false</conf:UseKnx>\n"
                              "\t<conf:VdsConformity>keep</conf:VdsConformity>\n"
                              "\t<conf:Comment>c</conf:Comment>\n</conf:ProjectPart>");
}

TEST_F(Rewriters, PathsOutsideOrOffTheLayout)
{
    const fs::path outside = root.path / "elsewhere" / "projects" / ("$" + projectId + ".xml");
    WriteFile(outside, projectXml);
    EXPECT_FALSE(saver.SaveFile(outside));
    // Names the same file by way of "..", so its path begins with the configuration root although
    // it leads out of it; a comparison of the unresolved beginnings would let it through.
    EXPECT_FALSE(saver.SaveFile(configRoot / ".." / "elsewhere" / "projects" / ("$" + projectId + ".xml")));
    EXPECT_EQ(ReadFile(outside), projectXml);
    // The file exists and lies inside the root, but the layout has no channels folder directly
    // below a project.
    WriteFile(ProjectFolder() / "channels" / "x.xml", "<x/>");
    EXPECT_FALSE(saver.SaveFile(ProjectFolder() / "channels" / "x.xml"));
    EXPECT_TRUE(Logged("Failed to save file \"projects/$" + projectId + "/channels/x.xml\""));
}

TEST_F(Rewriters, WholeTreeSaveRenewsTheGuidWhenTheProjectFileWasRewritten)
{
    const std::string before = settings.GetCommissioningGuid();
    // An empty path stands for the whole tree.
    EXPECT_TRUE(saver.SaveFile({}));
    EXPECT_NE(settings.GetCommissioningGuid(), before);
    EXPECT_NE(ReadFile(projectFile), projectXml);
}

TEST_F(Rewriters, DeleteAndAssociationsSaveTheProjectFileOnlyOnChange)
{
    // Not registered yet, so the view has no file. Deleting it then succeeds with nothing to do,
    // while a null object is refused, and neither touches the guid or the project file.
    auto view = Make<AmoChannelView>("View");
    const std::string before = settings.GetCommissioningGuid();
    EXPECT_TRUE(saver.DeleteObjectData(view.get()));
    EXPECT_FALSE(saver.DeleteObjectData(nullptr));
    EXPECT_FALSE(saver.UpdateAssociations({}));
    EXPECT_FALSE(saver.UpdateAssociations({{view.get(), "chv2chn"}}));
    EXPECT_EQ(settings.GetCommissioningGuid(), before);
    EXPECT_EQ(ReadFile(projectFile), projectXml);

    Register(*view, Guid(2), DomRoot()->GetChannelViews_ptr().get());
    const fs::path viewFile = ProjectFolder() / "channelviews" / ("$" + Guid(2) + ".xml");
    WriteFile(viewFile, "<conf:ChannelView/>");
    // Now that a file exists, the same call removes it and saves the project file, which renews
    // the guid.
    EXPECT_TRUE(saver.DeleteObjectData(view.get()));
    EXPECT_FALSE(fs::exists(viewFile));
    EXPECT_NE(settings.GetCommissioningGuid(), before);
    // The object itself is still alive here, but it no longer has a path.
    EXPECT_EQ(saver.GetObjectPath(view.get()), fs::path());
}

// Records that change no file save nothing: a profile whose only view has
// no file, and one whose folder cannot be made.
TEST_F(Rewriters, AssociationsThatWriteNothingSaveNothing)
{
    auto root = DomRoot();
    auto elements = root->GetTypedElementRoot_ptr();
    auto profile = elements->AddTypedElement_ptr("Home", "Profile", "User", 0, "Home", "2", AMO_INVALID_ID);
    Register(*profile, Guid(4), elements.get());
    auto views = root->GetChannelViews_ptr();
    // Left unregistered on purpose, so there is no file that an association with it could refer
    // to.
    auto unfiled = views->AddChannelView_ptr("New", AMO_INVALID_ID, "t", "", 0, "New", "1", AMO_INVALID_ID);
    auto view = views->AddChannelView_ptr("View", AMO_INVALID_ID, "t", "", 0, "View", "2", AMO_INVALID_ID);
    Register(*view, Guid(2), views.get());
    const std::string before = settings.GetCommissioningGuid();
    profile->AddSorted(unfiled.get(), "1");
    EXPECT_FALSE(saver.UpdateAssociations({{profile.get(), "prf2chv"}}));
    profile->AddSorted(view.get(), "2");
    // A plain file with the name of the folder keeps the folder from being created, so this
    // association cannot be written although the view is registered.
    WriteFile(ProjectFolder() / "typedelements" / ("$" + Guid(4)), "a file where the profile's folder must be");
    EXPECT_FALSE(saver.UpdateAssociations({{profile.get(), "prf2chv"}}));
    EXPECT_EQ(settings.GetCommissioningGuid(), before);
    EXPECT_EQ(ReadFile(projectFile), projectXml);
}

} // namespace
} // namespace SaveTest
