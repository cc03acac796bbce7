/*
 * Checks the pairs of .assoc files that tie two configuration objects together: one file in a
 * folder of each object, both under the same name. A test first changes the object model and then
 * runs an update, which brings the files in line with the model and returns true when that changed
 * something. Deletion starts from one object and has to clear the other side too. An object needs
 * a registered GUID to have a place on disk, so the fixture registers its objects before any path
 * is asked for. The last tests block folders to show that a step that fails leaves both sides as
 * they were.
 */
#include "Save/Associations.h"
#include "Save/EboSave.h"

#include "DirectorySnapshot.h"
#include "Immutable.h"
#include "SaveFixture.h"

#include <boost/filesystem/operations.hpp>
#include <regex>

namespace SaveTest {
namespace {

using Lurn::Ebo::AssociationWorker;
using Lurn::IProjectSaver;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

// Lists the .assoc files directly in one folder. A missing folder gives an empty list, because
// directory_iterator would throw on it; tests can therefore check for "no files" whether or not
// the folder was ever made. The iteration order is unspecified, so callers rely on counts or on a
// single entry.
std::vector<fs::path> AssocFiles(const fs::path& dir)
{
    std::vector<fs::path> files;
    if (fs::is_directory(dir))
        for (fs::directory_iterator it(dir), end; it != end; ++it)
            if (it->path().extension() == ".assoc")
                files.push_back(it->path());
    return files;
}

// A channel view V with a channel C of the own device, a location L and a
// profile P holding V, and a user U.
class Associations : public SaveFixture {
protected:
    // The order matters: the device is registered before the channel that names it as parent, and
    // the channel exists before the view that takes its object ID. The view is linked to the
    // channel from the start, but location and profile do not hold it yet; tests add it with
    // AddSorted.
    Associations()
    {
        devicePath = "projects/$" + projectId + "/projectparts/$" + Guid(90) + "/devices/$" + Guid(91);
        subDevicePath = "subdevices/$" + Guid(92);
        auto root = DomRoot();
        device = Make<AmoDevice>("Own");
        Register(*device, Guid(91));
        channel = Make<AmoChannel>("Switch");
        channel->device = device;
        Register(*channel, Guid(1), device.get());
        view = root->GetChannelViews_ptr()->AddChannelView_ptr("View", channel->GetObjectID(), "t", "", 0, "View", "1",
                                                              AMO_INVALID_ID);
        Register(*view, Guid(2), root->GetChannelViews_ptr().get());
        auto elements = root->GetTypedElementRoot_ptr();
        location = elements->AddTypedElement_ptr("Kitchen", "Location", "", 0, "Kitchen", "1", AMO_INVALID_ID);
        Register(*location, Guid(3), elements.get());
        profile = elements->AddTypedElement_ptr("Home", "Profile", "User", 0, "Home", "2", AMO_INVALID_ID);
        Register(*profile, Guid(4), elements.get());
        user = root->GetUsers_ptr()->AddUser_ptr(AMO_INVALID_ID, "anna");
        Register(*user, Guid(5), root->GetUsers_ptr().get());
    }
    // GetPath gives a path relative to configRoot. It is worked out anew on each call, so it
    // follows the object's current registration.
    fs::path Folder(const AmoObject& object) const { return configRoot / AssociationWorker(record).GetPath(object); }
    // Each call uses a new worker, so nothing carries over between updates except the model and
    // the files on disk. The result is true when the files changed, which includes a pure removal.
    bool Update(const AmoObject& object, const std::string& data)
    {
        AssociationWorker worker(record);
        return worker.UpdateAssociations({&object, data});
    }

    std::shared_ptr<AmoDevice> device;
    std::shared_ptr<AmoChannel> channel;
    std::shared_ptr<AmoChannelView> view;
    std::shared_ptr<AmoTypedElement> location;
    std::shared_ptr<AmoTypedElement> profile;
    std::shared_ptr<AmoUser> user;
};

TEST_F(Associations, KindOfARecord)
{
    // A kind is found from the object's type and the text together; 0 means that they do not fit.
    // Thus "loc2chv" gives 1 for a location, while "prf2chv" on the same location gives 0.
    struct Case {
        const AmoObject* object;
        std::string data;
        unsigned kind;
    };
    // Differs from the fixture's profile in the lower-case "profile" and "user", and gets kind 0
    // for it.
    auto lowerProfile = DomRoot()->GetTypedElementRoot_ptr()->AddTypedElement_ptr("p", "profile", "user", 0, "p", "3",
                                                                                AMO_INVALID_ID);
    // Text after a colon is tolerated for "chv2usr" but required for "chv2trd": without a number
    // the latter gives 0, with ":12" it gives 8. A null object and an empty text give 0 as well.
    for (const Case& c : {Case{location.get(), "loc2chv", 1}, Case{profile.get(), "prf2chv", 2},
                          Case{location.get(), "prf2chv", 0}, Case{lowerProfile.get(), "prf2chv", 0},
                          Case{view.get(), "chv2usr", 3}, Case{view.get(), "chv2usr:anything", 3},
                          Case{view.get(), "chv2chn", 4}, Case{view.get(), "chv2dev", 5},
                          Case{view.get(), "chv2ftc", 7}, Case{view.get(), "chv2trd", 0},
                          Case{view.get(), "chv2trd:12", 8}, Case{user.get(), "usr2grp", 9},
                          Case{user.get(), "chv2chn", 0}, Case{nullptr, "chv2chn", 0}, Case{view.get(), "", 0}})
        EXPECT_EQ(Lurn::Ebo::GetAssociationKind({c.object, c.data}).kind, c.kind) << c.data;
}

TEST_F(Associations, PairInTheDevicesByteFormat)
{
    // The pair depends on both the restriction flag and the user's rights on the view. The user is
    // added to the manager before its group and the rights refer to it by name.
    view->userRestricted = true;
    platform.GetUserManager().AddUser("anna", Auth::Project);
    platform.GetUserManager().GetUserByName("anna").AddToGroup("/EBO", Auth::Project);
    view->rights.SetRights(platform.GetUserManager(), "//anna", 7, 0);
    ASSERT_TRUE(Update(*view, "chv2usr"));

    const auto own = AssocFiles(Folder(*view) / "users");
    const auto twin = AssocFiles(Folder(*user) / "channelviews");
    ASSERT_EQ(own.size(), 1u);
    ASSERT_EQ(twin.size(), 1u);
    EXPECT_EQ(own[0].filename(), twin[0].filename());
    // The file name is "$" plus the pair's uid plus ".assoc"; stem() drops the extension and
    // substr(1) the "$".
    const std::string uid = own[0].stem().string().substr(1);
    // The form of a random UUID in lower case: the third group starts with the version digit 4 and
    // the fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(uid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    const std::string v = "projects/$" + projectId + "/channelviews/$" + Guid(2);
    const std::string u = "projects/$" + projectId + "/users/$" + Guid(5);
    // Compared byte for byte, line breaks and blanks included. Each file names its own object
    // first, so selfurl and the order of the End elements differ between the two, while uaid and
    // uid are the same. The sort index stays with the user's End in both files and does not move
    // with the position.
    EXPECT_EQ(ReadFile(own[0]), "<Association uaid=\"u2cv\" uid=\"" + uid + "\" selfurl=\"" + v + "/users/$" + uid +
                                    "\" removable=\"true\" xmlns=\"urn:lurn:ebo:configuration\">\n"
                                    "  <End href=\"" + v + "\" cat=\"channelview\" uid=\"" + Guid(2) +
                                    "\" sortindex=\"\" />\n"
                                    "  <End href=\"" + u + "\" cat=\"user\" uid=\"" + Guid(5) +
                                    "\" sortindex=\"5\" />\n"
                                    "</Association>");
    EXPECT_EQ(ReadFile(twin[0]), "<Association uaid=\"u2cv\" uid=\"" + uid + "\" selfurl=\"" + u + "/channelviews/$" +
                                     uid + "\" removable=\"true\" xmlns=\"urn:lurn:ebo:configuration\">\n"
                                     "  <End href=\"" + u + "\" cat=\"user\" uid=\"" + Guid(5) +
                                     "\" sortindex=\"5\" />\n"
                                     "  <End href=\"" + v + "\" cat=\"channelview\" uid=\"" + Guid(2) +
                                     "\" sortindex=\"\" />\n"
                                     "</Association>");
    // Nothing changed: a second update keeps the pair.
    EXPECT_FALSE(Update(*view, "chv2usr"));
    // No longer restricted: the pair goes on both sides.
    view->userRestricted = false;
    // Removing a pair counts as a change too, hence true although nothing is written.
    EXPECT_TRUE(Update(*view, "chv2usr"));
    EXPECT_TRUE(AssocFiles(Folder(*view) / "users").empty());
    EXPECT_TRUE(AssocFiles(Folder(*user) / "channelviews").empty());
}

// Both files of a pair carry the namespace URI that the project's files
// use, and a URI with markup characters stays one attribute.
TEST_F(Associations, PairTakesTheProjectsNamespace)
{
    // The second URI contains an ampersand, a quote and a less-than sign. Written unescaped, they
    // would end the attribute early or break the document; parsing the file must give back exactly
    // the text put in.
    for (const std::string uri : {"urn:example:planning:conf", "urn:a&b\"<c"}) {
        SCOPED_TRACE(uri);
        projectNamespace = uri;
        location->AddSorted(view.get(), "1");
        ASSERT_TRUE(Update(*location, "loc2chv"));
        for (const fs::path& dir : {Folder(*location) / "locationchannelviews", Folder(*view) / "locations"}) {
            const auto files = AssocFiles(dir);
            ASSERT_EQ(files.size(), 1u) << dir;
            pugi::xml_document document;
            ASSERT_TRUE(document.load_file(files[0].c_str())) << ReadFile(files[0]);
            EXPECT_EQ(std::string(document.child("Association").attribute("xmlns").value()), uri);
        }
        // Taking the view out and updating again removes the pair, so the next round has to write
        // new files under its own URI.
        location->Remove(view->GetObjectID());
        ASSERT_TRUE(Update(*location, "loc2chv"));
    }
}

TEST_F(Associations, ChangedSortIndexReplacesThePair)
{
    // AddSorted changes just the model; the files follow with the next Update.
    location->AddSorted(view.get(), "2");
    ASSERT_TRUE(Update(*location, "loc2chv"));
    const auto before = AssocFiles(Folder(*location) / "locationchannelviews");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_NE(ReadFile(before[0]).find("sortindex=\"2\""), std::string::npos);
    location->AddSorted(view.get(), "3");
    ASSERT_TRUE(Update(*location, "loc2chv"));
    const auto after = AssocFiles(Folder(*location) / "locationchannelviews");
    ASSERT_EQ(after.size(), 1u);
    // The pair is not edited in place: a new sort index gives a new file name, and so a new uid.
    // The twin must follow, or the two sides would no longer share a name.
    EXPECT_NE(after[0], before[0]);
    EXPECT_NE(ReadFile(after[0]).find("sortindex=\"3\""), std::string::npos);
    const auto twins = AssocFiles(Folder(*view) / "locations");
    ASSERT_EQ(twins.size(), 1u);
    EXPECT_EQ(twins[0].filename(), after[0].filename());
}

TEST_F(Associations, StaleDuplicateAndBrokenFilesGo)
{
    // The view still names its one channel throughout this test, so exactly one pair is wanted and
    // whatever else lies in the folder is surplus.
    ASSERT_TRUE(Update(*view, "chv2chn"));
    const fs::path dir = Folder(*view) / "channels";
    const auto first = AssocFiles(dir);
    ASSERT_EQ(first.size(), 1u);
    // A copy naming the same target, one naming an unknown GUID, one that does not parse.
    fs::copy_file(first[0], dir / "$copy.assoc");
    // The first End is the view itself, the second the target; GUID 77 was never registered, so
    // the target cannot be found.
    WriteFile(dir / "$stale.assoc", "<Association><End uid=\"" + Guid(2) + "\"/><End uid=\"" + Guid(77) +
                                        "\" sortindex=\"5\"/></Association>");
    WriteFile(dir / "$broken.assoc", "<Association>");
    EXPECT_TRUE(Update(*view, "chv2chn"));
    // One of the two files naming the channel has to go. Which one stays is left open, so the test
    // counts files and does not look for the first name.
    EXPECT_EQ(AssocFiles(dir).size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "$stale.assoc"));
    EXPECT_FALSE(fs::exists(dir / "$broken.assoc"));
    EXPECT_TRUE(Logged("Failed to parse"));
}

TEST_F(Associations, TradeNumberMustBeADecimalId)
{
    // An empty number, one with a letter in front, and 99999999999, which is above 4294967295, the
    // largest 32-bit value. Each must be refused before anything is written.
    for (const std::string data : {"chv2trd:", "chv2trd:x12", "chv2trd:99999999999"})
        EXPECT_FALSE(Update(*view, data)) << data;
    EXPECT_TRUE(AssocFiles(Folder(*view) / "trades").empty());
    auto trade = DomRoot()->GetTypedElementRoot_ptr()->AddTypedElement_ptr("T", "Trade", "", 0, "T", "4", AMO_INVALID_ID);
    Register(*trade, Guid(6), DomRoot()->GetTypedElementRoot_ptr().get());
    // The number after the colon is the trade's object ID, so the target comes from the text and
    // not from a list in the model. The trade was registered above because its side of the pair
    // needs a path.
    EXPECT_TRUE(Update(*view, "chv2trd:" + std::to_string(trade->GetObjectID())));
    EXPECT_EQ(AssocFiles(Folder(*view) / "trades").size(), 1u);
    EXPECT_EQ(AssocFiles(Folder(*trade) / "tradechannelviews").size(), 1u);
}

TEST_F(Associations, TargetWithoutFileIsSkipped)
{
    // This view is never registered, so it has no GUID from which a path could be made.
    auto unfiled = DomRoot()->GetChannelViews_ptr()->AddChannelView_ptr("New", channel->GetObjectID(), "t", "", 0,
                                                                        "New", "2", AMO_INVALID_ID);
    // The view without a file comes first in the sort order, which shows that skipping it does not
    // end the loop: the second view still gets its pair.
    profile->AddSorted(unfiled.get(), "1");
    profile->AddSorted(view.get(), "2");
    EXPECT_TRUE(Update(*profile, "prf2chv"));
    EXPECT_EQ(AssocFiles(Folder(*profile) / "profilechannelviews").size(), 1u);
    // Guards against an object without a path being treated as if its folder were the
    // configuration root itself.
    EXPECT_TRUE(AssocFiles(configRoot / "profiles").empty());
    EXPECT_TRUE(Logged("has no file in the project"));
}

TEST_F(Associations, DeletingAnObjectRemovesBothSidesOfItsAndItsChildrensFiles)
{
    location->AddSorted(view.get(), "1");
    profile->AddSorted(view.get(), "1");
    ASSERT_TRUE(Update(*location, "loc2chv"));
    ASSERT_TRUE(Update(*profile, "prf2chv"));
    ASSERT_TRUE(Update(*view, "chv2chn"));
    // This file cannot be parsed, so its other side cannot be read from it. It still has to go
    // with the view's folder.
    WriteFile(Folder(*view) / "trades" / "$broken.assoc", "<Association");
    // The one call starts from the view, yet the location, profile and channel must lose their
    // files as well; otherwise they would point to an object that is gone.
    EXPECT_TRUE(AssociationWorker(record).DeleteAllAssociations(*view));
    EXPECT_TRUE(AssocFiles(Folder(*location) / "locationchannelviews").empty());
    EXPECT_TRUE(AssocFiles(Folder(*profile) / "profilechannelviews").empty());
    EXPECT_TRUE(AssocFiles(Folder(*channel) / "channelviews").empty());
    for (fs::recursive_directory_iterator it(Folder(*view)), end; it != end; ++it)
        EXPECT_NE(it->path().extension(), ".assoc") << it->path();
    EXPECT_FALSE(fs::exists(Folder(*view) / "trades" / "$broken.assoc"));
}

TEST_F(Associations, ChildrensTwinsGoWithTheirParent)
{
    // The sink is a child of the location and has a pair of its own with the same view, so the
    // view ends up with two files in its locations folder.
    auto sink = location->AddTypedElement_ptr("Sink", "Location", "", 0, "Sink", "1", AMO_INVALID_ID);
    Register(*sink, Guid(9), location.get());
    sink->AddSorted(view.get(), "1");
    location->AddSorted(view.get(), "1");
    ASSERT_TRUE(Update(*sink, "loc2chv"));
    ASSERT_TRUE(Update(*location, "loc2chv"));
    ASSERT_EQ(AssocFiles(Folder(*view) / "locations").size(), 2u);
    // Only the parent is named here. The child's pair has to be reached through it, on the view's
    // side as well as in the child's own folder.
    EXPECT_TRUE(AssociationWorker(record).DeleteAllAssociations(*location));
    EXPECT_TRUE(AssocFiles(Folder(*view) / "locations").empty());
    EXPECT_TRUE(AssocFiles(Folder(*sink) / "locationchannelviews").empty());
}

TEST_F(Associations, DeleteWithoutFolderOrFile)
{
    // Without a GUID: nothing to do.
    auto unfiled = Make<AmoChannelView>("New");
    // The result tells whether the object is in order, not whether files were removed: having no
    // associations is a success.
    EXPECT_TRUE(AssociationWorker(record).DeleteAllAssociations(*unfiled));
    // A file but no folder.
    WriteFile(Folder(*user).string() + ".xml", "<conf:User/>");
    EXPECT_TRUE(AssociationWorker(record).DeleteAllAssociations(*user));
    EXPECT_TRUE(Logged("has no associations."));
    // Neither.
    EXPECT_FALSE(AssociationWorker(record).DeleteAllAssociations(*view));
    EXPECT_TRUE(Logged("File not found for ChannelView 'View'"));
}

TEST_F(Associations, HostileHrefsLeaveEverythingOutsideAlone)
{
    const fs::path outside = root.path / "outside";
    // Placed where the twin would be looked for if the href were taken as the channel's path: a
    // channelviews folder below it.
    WriteFile(outside / "channelviews" / "$x.assoc", "<Association><End uid=\"" + Guid(2) + "\"/></Association>");
    // Covers a path that climbs out of the configuration, an absolute path, and three that name a
    // parent folder or no folder of their own. The End carries the channel's registered GUID, so
    // the odd part is the href alone. The delete succeeds for each and the outside file stays.
    for (const std::string& href : std::vector<std::string>{"../../../outside", outside.string(), "..", "", "."}) {
        WriteFile(Folder(*view) / "channels" / "$h.assoc",
                  "<Association uaid=\"cv2c\"><End uid=\"" + Guid(2) + "\"/><End href=\"" + href + "\" uid=\"" +
                      Guid(1) + "\"/></Association>");
        EXPECT_TRUE(AssociationWorker(record).DeleteAllAssociations(*view)) << href;
        EXPECT_TRUE(fs::exists(outside / "channelviews" / "$x.assoc")) << href;
    }
    // A project-level container has no folder of its own to clear.
    WriteFile(ProjectFolder() / "users" / "$keep.assoc", "<Association/>");
    // The container gets a GUID, so that the refusal below cannot come from a missing one.
    Register(*DomRoot()->GetUsers_ptr(), Guid(93));
    EXPECT_FALSE(AssociationWorker(record).DeleteAllAssociations(*DomRoot()->GetUsers_ptr()));
    EXPECT_FALSE(AssociationWorker(record).DeleteAllAssociations(*device));
    EXPECT_TRUE(fs::exists(ProjectFolder() / "users" / "$keep.assoc"));
}

// Association files that cannot be written or removed are reported and
// count as no change; a pair stays whole; nothing escapes as an exception.
TEST_F(Associations, WritesAndRemovalsThatFailChangeNothing)
{
    profile->AddSorted(view.get(), "1");
    // A plain file at this path makes it impossible to create the profile's folder, so the
    // profile's half of the pair cannot be written.
    WriteFile(Folder(*profile), "a file where the profile's folder must be");
    EXPECT_FALSE(Update(*profile, "prf2chv"));
    // The view's folder could have been written to, but half a pair must not be left there.
    EXPECT_TRUE(AssocFiles(Folder(*view) / "profiles").empty());
    EXPECT_TRUE(Logged("Failed to write association file"));

    ASSERT_TRUE(Update(*view, "chv2chn"));
    // Without a channel the view wants no pair, so the next update has to try to remove the
    // existing one.
    view->channelId = AMO_INVALID_ID;
    // In an immutable folder no entry can be added or removed. It is set after the pair exists,
    // since the update above could not have written into it.
    TestSupport::Immutable pinned(Folder(*view) / "channels");
    // Where the flag cannot be set, the removal would succeed and the checks below would fail for
    // no fault of the code. The checks on writing have already run.
    if (!pinned.Active())
        GTEST_SKIP() << "no immutable flag on this file system";
    EXPECT_FALSE(Update(*view, "chv2chn"));
    EXPECT_EQ(AssocFiles(Folder(*view) / "channels").size(), 1u);
    // The channel's folder is not pinned, so its file could have been removed; it stays because
    // its twin had to.
    EXPECT_EQ(AssocFiles(Folder(*channel) / "channelviews").size(), 1u);
    EXPECT_TRUE(Logged("Failed to remove association file"));
}

TEST_F(Associations, DeletingKeepsEveryFileWhenATwinCannotGo)
{
    ASSERT_TRUE(Update(*view, "chv2chn"));
    // Here the far side is pinned, the reverse of the test before: the view's own file could go,
    // but removing it would leave the channel's file without a twin.
    TestSupport::Immutable pinned(Folder(*channel) / "channelviews");
    if (!pinned.Active())
        GTEST_SKIP() << "no immutable flag on this file system";
    EXPECT_FALSE(AssociationWorker(record).DeleteAllAssociations(*view));
    EXPECT_EQ(AssocFiles(Folder(*view) / "channels").size(), 1u);
    EXPECT_EQ(AssocFiles(Folder(*channel) / "channelviews").size(), 1u);
}

// The delete hook gathers what goes first: a folder of the view that
// cannot be emptied keeps the view's files, its associations and their
// twins, and its GUID.
TEST_F(Associations, ADeleteThatCannotFinishDoesNotBegin)
{
    location->AddSorted(view.get(), "1");
    ASSERT_TRUE(Update(*location, "loc2chv"));
    ASSERT_TRUE(Update(*view, "chv2chn"));
    WriteFile(Folder(*view).string() + ".xml", "<conf:ChannelView/>");
    // This file does not belong to any association. It is there to make the view's folder
    // impossible to empty once its parent folder is pinned.
    WriteFile(Folder(*view) / "datapointviews" / ("$" + Guid(20) + ".xml"), "<conf:DataPointView/>");
    TestSupport::Immutable pinned(Folder(*view) / "datapointviews");
    if (!pinned.Active())
        GTEST_SKIP() << "no immutable flag on this file system";
    // Taken when all files are in place, so the comparison covers the whole projects tree and
    // would show even a single file removed before the delete gave up.
    const auto before = TestSupport::TakeSnapshot(configRoot / "projects");
    EXPECT_FALSE(Lurn::Ebo::EboSave(record).DeleteObjectData(view.get()));
    EXPECT_EQ(TestSupport::TakeSnapshot(configRoot / "projects").contents, before.contents);
    // The GUID must stay mapped as well: without it the files that were kept would no longer
    // belong to a known object.
    EXPECT_TRUE(guids.FindId(Guid(2)));
}

} // namespace
} // namespace SaveTest
