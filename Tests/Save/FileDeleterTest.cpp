#include "Save/EboFileDeleter.h"

#include "SaveFixture.h"

#include <boost/filesystem/operations.hpp>

namespace SaveTest {
namespace {

using Lurn::Ebo::EboFileDeleter;
using TestSupport::WriteFile;

class FileDeleter : public SaveFixture {
protected:
    FileDeleter()
    {
        auto views = DomRoot()->GetChannelViews_ptr();
        view = Make<AmoChannelView>("View");
        Register(*view, Guid(1), views.get());
        dpView = Make<AmoDPView>("DpView");
        Register(*dpView, Guid(2), view.get());
        other = Make<AmoChannelView>("Other");
        Register(*other, Guid(3), views.get());
        viewFile = ProjectFolder() / "channelviews" / ("$" + Guid(1) + ".xml");
        viewFolder = ProjectFolder() / "channelviews" / ("$" + Guid(1));
        WriteFile(ProjectFolder() / "channelviews" / ("$" + Guid(3) + ".xml"), "<conf:ChannelView/>");
    }
    bool Delete(const AmoObject& object) const { return EboFileDeleter(record).DeleteAllFilesOf(object); }
    bool Known(const std::string& guid) const { return guids.left.count(guid) != 0; }

    std::shared_ptr<AmoChannelView> view, other;
    std::shared_ptr<AmoDPView> dpView;
    fs::path viewFile, viewFolder;
};

TEST_F(FileDeleter, FileAndFolderGoWithTheirGuids)
{
    WriteFile(viewFile, "<conf:ChannelView/>");
    WriteFile(viewFolder / "datapointviews" / ("$" + Guid(2) + ".xml"), "<conf:DataPointView/>");
    WriteFile(viewFolder / "users" / "$a.assoc", "<Association/>");
    EXPECT_TRUE(Delete(*view));
    EXPECT_FALSE(fs::exists(viewFile));
    EXPECT_FALSE(fs::exists(viewFolder));
    EXPECT_FALSE(Known(Guid(1)));
    EXPECT_FALSE(Known(Guid(2)));
    EXPECT_EQ(parents.right.count(dpView->GetObjectID()), 0u);
    EXPECT_EQ(parents.right.count(view->GetObjectID()), 0u);
    EXPECT_TRUE(Known(Guid(3)));
    EXPECT_TRUE(fs::exists(ProjectFolder() / "channelviews" / ("$" + Guid(3) + ".xml")));
}

TEST_F(FileDeleter, FolderOrFileMissing)
{
    WriteFile(viewFile, "<conf:ChannelView/>");
    EXPECT_TRUE(Delete(*view));
    EXPECT_FALSE(Known(Guid(1)));

    Register(*view, Guid(1), DomRoot()->GetChannelViews_ptr().get());
    WriteFile(viewFolder / "datapointviews" / ("$" + Guid(2) + ".xml"), "<conf:DataPointView/>");
    EXPECT_FALSE(Delete(*view));
    EXPECT_FALSE(fs::exists(viewFolder));
    EXPECT_FALSE(Known(Guid(2)));
    EXPECT_TRUE(Known(Guid(1)));
    EXPECT_TRUE(Logged("File not found for ChannelView 'View'"));
}

TEST_F(FileDeleter, ObjectOutsideTheProjectTouchesNothing)
{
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
    const std::size_t before = TestSupport::CountEntries(configRoot);
    WriteFile(configRoot / devicePath / "x.xml", "<x/>");
    EXPECT_FALSE(Delete(*device));
    EXPECT_FALSE(Delete(*users));
    EXPECT_TRUE(fs::exists(configRoot / devicePath / "x.xml"));
    EXPECT_TRUE(fs::exists(ProjectFolder() / "channelviews" / ("$" + Guid(3) + ".xml")));
    EXPECT_GE(TestSupport::CountEntries(configRoot), before);
    EXPECT_TRUE(Known(Guid(91)));
}

} // namespace
} // namespace SaveTest
