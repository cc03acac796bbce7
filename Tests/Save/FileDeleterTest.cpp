/*
 * Checks what deleting an object does to its XML file, to the folder of the same name and to the
 * registered GUIDs of the objects filed there. The tests put objects into the fixture's GUID and
 * parent maps, write files at the paths those GUIDs give, delete, and then look at the disk, the
 * maps and the log. Registration and files have to be in place before the deletion, since the
 * deleter works on the fixture's record.
 */
#include "Save/EboFileDeleter.h"
#include "Save/EboSave.h"

#include "Immutable.h"
#include "SaveFixture.h"

#include <boost/filesystem/operations.hpp>

namespace SaveTest {
namespace {

using Lurn::Ebo::EboFileDeleter;
using TestSupport::WriteFile;

class FileDeleter : public SaveFixture {
protected:
    // Registers parents before children: view and other lie under the channel views, dpView under
    // view. Only the file of Guid(3) is written here, as the bystander; each test writes the files
    // of Guid(1) and Guid(2) itself, so that it can leave one out.
    FileDeleter()
    {
        auto views = DomRoot()->GetChannelViews_ptr();
        view = Make<AmoChannelView>("View");
        Register(*view, Guid(1), views.get());
        dpView = Make<AmoDPView>("DpView");
        Register(*dpView, Guid(2), view.get());
        other = Make<AmoChannelView>("Other");
        Register(*other, Guid(3), views.get());
        // An object's file and folder differ only in ".xml". Children lie in the folder, one level
        // down by kind: Guid(2) is at channelviews/$Guid(1)/datapointviews/$Guid(2).xml.
        viewFile = ProjectFolder() / "channelviews" / ("$" + Guid(1) + ".xml");
        viewFolder = ProjectFolder() / "channelviews" / ("$" + Guid(1));
        WriteFile(ProjectFolder() / "channelviews" / ("$" + Guid(3) + ".xml"), "<conf:ChannelView/>");
    }
    bool Delete(const AmoObject& object) const { return EboFileDeleter(record).DeleteAllFilesOf(object); }
    bool Known(const std::string& guid) const { return guids.FindId(guid).has_value(); }
    // Only for objects that still have a GUID: value() throws when there is none, which ends the
    // test as a failure.
    std::string FindGuid(const AmoObject& object) const { return guids.FindGuid(object.GetObjectID()).value(); }

    std::shared_ptr<AmoChannelView> view, other;
    std::shared_ptr<AmoDPView> dpView;
    fs::path viewFile, viewFolder;
};

TEST_F(FileDeleter, FileAndFolderGoWithTheirGuids)
{
    WriteFile(viewFile, "<conf:ChannelView/>");
    WriteFile(viewFolder / "datapointviews" / ("$" + Guid(2) + ".xml"), "<conf:DataPointView/>");
    // Not an XML file and not named by a GUID, but it has to go too, or the folder could not be
    // removed.
    WriteFile(viewFolder / "users" / "$a.assoc", "<Association/>");
    WriteFile(viewFolder / "datapointviews" / ".xml", "<x/>"); // too short to name an object
    EXPECT_TRUE(Delete(*view));
    EXPECT_TRUE(Logged("names no object"));
    EXPECT_FALSE(fs::exists(viewFile));
    EXPECT_FALSE(fs::exists(viewFolder));
    EXPECT_FALSE(Known(Guid(1)));
    EXPECT_FALSE(Known(Guid(2)));
    EXPECT_FALSE(parents.FindParent(dpView->GetObjectID()));
    EXPECT_FALSE(parents.FindParent(view->GetObjectID()));
    // The sibling in the same directory keeps both its GUID and its file.
    EXPECT_TRUE(Known(Guid(3)));
    EXPECT_TRUE(fs::exists(ProjectFolder() / "channelviews" / ("$" + Guid(3) + ".xml")));
}

TEST_F(FileDeleter, FolderOrFileMissing)
{
    // First half: a file without a folder is a complete deletion and returns true.
    WriteFile(viewFile, "<conf:ChannelView/>");
    EXPECT_TRUE(Delete(*view));
    EXPECT_FALSE(Known(Guid(1)));

    // The deletion above dropped the GUID, so the view has to be registered again before it can be
    // deleted a second time.
    Register(*view, Guid(1), DomRoot()->GetChannelViews_ptr().get());
    WriteFile(viewFolder / "datapointviews" / ("$" + Guid(2) + ".xml"), "<conf:DataPointView/>");
    // Second half: a folder without its file. The folder still goes, but the result is false and
    // the view's own GUID stays known.
    EXPECT_FALSE(Delete(*view));
    EXPECT_FALSE(fs::exists(viewFolder));
    EXPECT_FALSE(Known(Guid(2)));
    EXPECT_TRUE(Known(Guid(1)));
    EXPECT_TRUE(Logged("File not found for ChannelView 'View'"));
}

TEST_F(FileDeleter, ObjectOutsideTheProjectTouchesNothing)
{
    // Never registered, so it has no GUID and no place on disk. Having nothing to delete counts as
    // success.
    auto unfiled = Make<AmoChannelView>("New");
    EXPECT_TRUE(Delete(*unfiled));
    EXPECT_TRUE(Logged("is not part of the EBO project."));
}

TEST_F(FileDeleter, ProjectFolderAndDevicesAreNeverDeleted)
{
    devicePath = "projects/$" + projectId + "/projectparts/$" + Guid(90) + "/devices/$" + Guid(91);
    auto device = Make<AmoDevice>("Peer");
    Register(*device, Guid(91));
    auto users = DomRoot()->GetUsers_ptr();
    Register(*users, Guid(92));
    WriteFile(configRoot / devicePath / "x.xml", "<x/>");
    // Taken after the last write, so that an equal count afterwards shows that no entry went or
    // was added anywhere below configRoot.
    const std::size_t before = TestSupport::CountEntries(configRoot);
    EXPECT_FALSE(Delete(*device));
    EXPECT_FALSE(Delete(*users));
    EXPECT_TRUE(fs::exists(configRoot / devicePath / "x.xml"));
    EXPECT_TRUE(fs::exists(ProjectFolder() / "channelviews" / ("$" + Guid(3) + ".xml")));
    EXPECT_EQ(TestSupport::CountEntries(configRoot), before);
    EXPECT_TRUE(Known(Guid(91)));
}

// Whatever part of the object's files cannot be removed, all of them stay,
// and so do their GUIDs.
TEST_F(FileDeleter, NothingGoesWhenOneEntryCannotGo)
{
    const fs::path dpFile = viewFolder / "datapointviews" / ("$" + Guid(2) + ".xml");
    WriteFile(viewFile, "<conf:ChannelView/>");
    WriteFile(dpFile, "<conf:DataPointView/>");
    WriteFile(viewFolder / "users" / "$a.assoc", "<Association/>");
    // One entry is pinned in each pass: a folder inside, a file inside, and the object's own file.
    // The files are written once for all passes, because a refused deletion must leave them for
    // the next one.
    for (const fs::path& pinned : {viewFolder / "datapointviews", dpFile, viewFile}) {
        TestSupport::Immutable guard(pinned);
        // Without the flag the deletion would go through and the expectations below would not
        // hold.
        if (!guard.Active())
            GTEST_SKIP() << "no immutable flag on this file system";
        EXPECT_FALSE(Delete(*view)) << pinned;
        EXPECT_TRUE(fs::exists(viewFile)) << pinned;
        EXPECT_TRUE(fs::exists(dpFile)) << pinned;
        EXPECT_TRUE(fs::exists(viewFolder / "users" / "$a.assoc")) << pinned;
        EXPECT_TRUE(Known(Guid(1)) && Known(Guid(2))) << pinned;
        EXPECT_TRUE(Logged("cannot be removed; nothing is removed.")) << pinned;
    }
}

// The own device sits in a project part inside another; no deletion may
// take the folders that hold it or the project's, through the file deleter
// or the saver's delete hook. A part beside them goes.
TEST_F(FileDeleter, PlacesThatHoldTheProjectOrTheOwnDeviceStay)
{
    auto root = DomRoot();
    auto parts = root->GetProjectParts_ptr();
    auto outer = parts->AddProjectPart_ptr("Building", AMO_INVALID_ID);
    Register(*outer, Guid(80), parts.get());
    auto inner = parts->AddProjectPart_ptr("Floor", AMO_INVALID_ID);
    Register(*inner, Guid(81), outer.get());
    auto beside = parts->AddProjectPart_ptr("Alarm", AMO_INVALID_ID);
    Register(*beside, Guid(82), parts.get());
    Register(*root, projectId);
    Register(*parts, Guid(83));
    const std::string outerPath = "projects/$" + projectId + "/projectparts/$" + Guid(80);
    // Gives projects/$P/projectparts/$80/projectparts/$81/devices/$91, so the outer part, the
    // inner part and the project are all folders above the device.
    devicePath = outerPath + "/projectparts/$" + Guid(81) + "/devices/$" + Guid(91);
    auto device = Make<AmoDevice>("Own");
    Register(*device, Guid(91), inner.get());
    WriteFile(configRoot / (outerPath + ".xml"), "<conf:ProjectPart/>");
    WriteFile(configRoot / outerPath / "projectparts" / ("$" + Guid(81) + ".xml"), "<conf:ProjectPart/>");
    WriteFile(configRoot / (devicePath + ".xml"), "<conf:Device/>");
    WriteFile(configRoot / devicePath / "subdevices" / ("$" + Guid(92) + ".xml"), "<conf:Device/>");
    WriteFile(ProjectFolder().string() + ".xml", "<conf:Project/>");
    const auto before = TestSupport::CountEntries(configRoot / "projects");

    Lurn::Ebo::EboSave saver(record);
    const struct {
        const char* what;
        const AmoObject& object;
    } kept[] = {{"the part that holds the device's part", *outer},
                {"the device's own part", *inner},
                {"the device", *device},
                {"the project", *root},
                {"the project's parts", *parts}};
    // Each object is tried both ways, and the count is compared after each pair, so a loss is
    // reported for the object that caused it.
    for (const auto& c : kept) {
        EXPECT_FALSE(Delete(c.object)) << c.what;
        EXPECT_FALSE(saver.DeleteObjectData(&c.object)) << c.what;
        EXPECT_EQ(TestSupport::CountEntries(configRoot / "projects"), before) << c.what;
        EXPECT_TRUE(Known(FindGuid(c.object))) << c.what;
    }
    // Written after the count was taken: this file adds one entry and its deletion takes one away,
    // so the count must be back at its earlier value.
    WriteFile(ProjectFolder() / "projectparts" / ("$" + Guid(82) + ".xml"), "<conf:ProjectPart/>");
    EXPECT_TRUE(saver.DeleteObjectData(beside.get()));
    EXPECT_FALSE(fs::exists(ProjectFolder() / "projectparts" / ("$" + Guid(82) + ".xml")));
    EXPECT_EQ(TestSupport::CountEntries(configRoot / "projects"), before);
}

} // namespace
} // namespace SaveTest
