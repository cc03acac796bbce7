#include "Lifecycle/EboConfigLib.h"
#include "TempFile.h"

#include "ProjectSkeleton.h"
#include "SampleProject.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"
#include "DeviceStack.h"
#include "Core/IEboSave.h"
#include "PathText.h"
#include "Secrets.h"

#include <algorithm>
#include <pugixml.hpp>

using Lurn::EboConfigLib;
using TestSupport::ReadFile;
using TestSupport::WriteFile;
namespace fs = boost::filesystem;

namespace {

using TestSupport::Association;
using TestSupport::Child;
using TestSupport::Element;
using TestSupport::HasMessage;

std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// A project with the own device "Own" and the peer "Peer", written into a
// configuration directory, and the platform's user store beside it.
class Users : public TestSupport::StandInTest {
protected:
    Users()
    {
        Lurn::DeviceConfig::GetInstance().relatedProjectId = "p1";
        Lurn::DeviceConfig::GetInstance().relatedDeviceId = "Own";
        StandIn::BuildDeviceStack(platform, nlohmann::json::parse(R"({"subDevices": [{"name": "Sub", "channels": []}]})"));
        config.Init(base.string().c_str());
        EXPECT_TRUE(config.Create(&platform, ""));
        skeleton.Write();
    }

    fs::path Project() const { return skeleton.Project(); }
    fs::path UserFolder(const std::string& id) const { return Project() / "users" / ("$" + id); }

    void WriteUser(const std::string& id, const std::string& name, const std::string& extra = "")
    {
        WriteFile(UserFolder(id).string() + ".xml",
                  Element("User", Child("EntityId", id) + Child("LogicalName", name) +
                                      Child("EntityName", name + " entity") + extra));
    }
    void WriteGroup(const std::string& id, const std::string& name)
    {
        WriteFile((Project() / "usergroups" / ("$" + id + ".xml")).string(),
                  Element("UserGroup", Child("EntityId", id) + Child("LogicalName", name)));
    }
    void WriteMembership(const std::string& userId, const std::string& groupId)
    {
        WriteFile((UserFolder(userId) / "groups" / ("$" + userId + groupId + ".assoc")).string(),
                  Association({"user", userId}, {"usergroup", groupId}));
    }

    // A store user, made the way an earlier load or the device itself made it.
    void StoreUser(const std::string& name, std::vector<std::string> systemGroups,
                   std::vector<std::string> groups = {}, const std::string& hash = "")
    {
        auto& store = platform.GetUserManager();
        ASSERT_TRUE(store.AddUser(name, Auth::Project));
        auto user = store.GetUserByName(name);
        for (const auto& group : systemGroups)
            user.AddToGroup(group, Auth::System);
        for (const auto& group : groups)
            user.AddToGroup(group, Auth::Project);
        if (!hash.empty())
            user.SetPasswordAsHash(hash, Auth::PasswordHash, true);
    }

    bool Load()
    {
        messages.Clear();
        return config.LoadConfigurationFromDirectory(base / "0", messages);
    }
    Auth::User Store(const std::string& name) { return platform.GetUserManager().GetUserByName(name); }

    TestSupport::TempDir dir;
    fs::path base = dir.path / "base";
    TestSupport::ProjectSkeleton skeleton{base / "0"};
    Lurn::BasePlatform platform;
    EboConfigLib config;
    Lurn::ErrorMessageContainer messages;
};

// One load over a store that holds a local account, planning-tool users (one
// of them a system user) and users the project no longer has.
TEST_F(Users, ReconcilesTheStoreWithTheProject)
{
    StoreUser("local", {}, {"Staff"}, "hash-local");
    StoreUser("sys", {"/EBO", "/System"}, {"Service"}, "hash-sys");
    StoreUser("changed", {"/EBO"}, {"Stale", "Staff"}, "hash-old");
    StoreUser("gone", {"/EBO"}, {"Staff"});
    StoreUser("gonesys", {"/EBO", "/System"});

    WriteGroup("gStaff", "Staff");
    WriteGroup("gAdmin", "Administrator");
    WriteUser("uLocal", "local", Child("Password", "hash-project"));
    WriteUser("uSys", "sys", Child("Password", "hash-project"));
    WriteMembership("uSys", "gStaff");
    WriteUser("uChanged", "changed", Child("Password", "hash-new") + Child("PasswordNeedsChangeByUser", "true"));
    WriteMembership("uChanged", "gStaff");
    WriteUser("uNew", "new", Child("Password", "hash-n") + Child("PinCode", "pin-n"));
    WriteUser("uBoss", "boss", Child("Password", "hash-b"));
    WriteMembership("uBoss", "gAdmin");

    ASSERT_TRUE(Load()) << messages.ToString();

    struct Row {
        const char* name;
        bool exists;
        const char* passwordHash;  // type 2, as the store holds it
        std::vector<std::string> groups;
        std::vector<std::string> systemGroups;
    };
    const Row rows[] = {
        // the device's own account keeps everything and joins nothing
        {"local", true, "hash-local", {"Staff"}, {}},
        // a system user keeps its credentials and its other groups
        {"sys", true, "hash-sys", {"Service", "Staff"}, {"/EBO", "/System"}},
        // a changed user gets the new hash and exactly the project's groups
        {"changed", true, "hash-new", {"Staff"}, {"/EBO"}},
        {"new", true, "hash-n", {}, {"/EBO"}},
        {"boss", true, "hash-b", {"Administrator"}, {"/EBO"}},
        // removed from the project: deleted, unless a system user
        {"gone", false, "", {}, {}},
        {"gonesys", true, "", {}, {"/EBO", "/System"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto user = Store(row.name);
        ASSERT_EQ(user.IsValid(), row.exists);
        if (!row.exists)
            continue;
        EXPECT_EQ(Sorted(user.GetGroups(Auth::Project)), row.groups);
        EXPECT_EQ(Sorted(user.GetGroups(Auth::System)), row.systemGroups);
        if (*row.passwordHash) {
            EXPECT_TRUE(user.CheckPasswordAsHash(row.passwordHash, Auth::PasswordHash));
        }
    }
    EXPECT_TRUE(Store("new").CheckPasswordAsHash("pin-n", Auth::PinHash));
    EXPECT_TRUE(Store("changed").GetPasswordNeedsChangeByUser());
    EXPECT_TRUE(HasMessage(messages, "User \"local\" is an account of the device that the project does not manage; skipped.",
                           Lurn::SyslogSeverity::Warning));

    // Object-model users with their display names and memberships.
    auto root = platform.GetDomRoot();
    auto changed = root->GetUsers_ptr()->GetObjectByName_ptr<AmoUser>("changed");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->GetDisplayName(), "changed entity");
    EXPECT_TRUE(changed->GetPasswordNeedsChangeByUser());
    auto staff = std::dynamic_pointer_cast<AmoGroup>(root->GetGroups_ptr()->GetObjectByName_ptr("Staff", AmoType::Group));
    ASSERT_TRUE(staff);
    EXPECT_EQ(changed->Groups(), std::vector<std::uint32_t>{staff->GetObjectID()});
    EXPECT_EQ(config.GetGuidIdMap().FindId("uChanged"), changed->GetObjectID());

    // No hash ever reaches the log or the journal.
    for (const auto& record : StandIn::LogSink::Instance().Records())
        EXPECT_EQ(record.message.find("hash-"), std::string::npos) << record.message;
    for (const auto& text : StandIn::Journal::Instance().Texts())
        EXPECT_EQ(text.find("hash-"), std::string::npos) << text;
    EXPECT_EQ(StandIn::LogSink::Instance().Find("pin-n").size(), 0u);
}

// The flags handed with the hashes, and which hashes are written at all.
TEST_F(Users, HashWritesFollowTheResetFlags)
{
    struct Case {
        const char* name;
        std::string storedPassword;  // type 2 before the load
        std::string storedPin;       // type 3 before the load
        std::string elements;
        std::vector<std::string> writes;  // "type, flag" per SetPasswordAsHash, in order
    } cases[] = {
        {"noreset", "", "", Child("Password", "pw") + Child("PinCode", "pin"),
         {"0, true", "2, true", "1, true", "3, true"}},
        {"samepin", "", "pin", Child("Password", "pw") + Child("PinCode", "pin"), {"0, true", "2, true"}},
        {"resetsame", "pw", "pin",
         Child("Password", "pw") + Child("ResetPassword", "true") + Child("PinCode", "pin") +
             Child("ResetPinCode", "1"),
         {"0, true", "2, true", "1, true", "3, true"}},
        {"resetdiffers", "old", "oldpin",
         Child("Password", "pw") + Child("ResetPassword", "true") + Child("PinCode", "pin") +
             Child("ResetPinCode", "true"),
         {"0, false", "2, false", "1, false", "3, false"}},
        // an empty hash is never installed
        {"empty", "old", "", "", {}},
    };
    int id = 0;
    for (const auto& c : cases) {
        StoreUser(c.name, {"/EBO"});
        if (!c.storedPassword.empty())
            Store(c.name).SetPasswordAsHash(c.storedPassword, Auth::PasswordHash, true);
        if (!c.storedPin.empty())
            Store(c.name).SetPasswordAsHash(c.storedPin, Auth::PinHash, true);
        const std::string userId = "u" + std::to_string(++id);
        WriteUser(userId, c.name, c.elements);
        // the password is reset only for users associated with this device
        WriteFile((UserFolder(userId) / "applychangedpassword" / "$a.assoc").string(),
                  Association({"user", userId}, {"device", "d1"}));
    }
    StandIn::Journal::Instance().Clear();
    // The walk's steps by hand: a load would also save the users whose reset
    // flags are set, which is the save service's business.
    config.SetErrorContainer(&messages);
    config.AddDevice("d1", {"Own", "Server", "2.0"});
    config.ReadRelatedIdsFromDeviceConfig();
    ASSERT_TRUE(config.ProcessUsers(Lurn::XmlFileLoader(Project() / "users"))) << messages.ToString();
    ASSERT_TRUE(config.ProcessEboUsers()) << messages.ToString();
    config.SetErrorContainer(nullptr);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> writes;
        for (const auto& entry : StandIn::Journal::Instance().Calls("Auth::User::SetPasswordAsHash"))
            if (entry.args.rfind(std::string(c.name) + ", ", 0) == 0)
                writes.push_back(entry.args.substr(std::string(c.name).size() + 2));
        EXPECT_EQ(writes, c.writes);
    }
    EXPECT_TRUE(Store("empty").CheckPasswordAsHash("old", Auth::PasswordHash));
}

TEST_F(Users, ResetPasswordOnlyForThisDevice)
{
    const std::string reset = Child("Password", "pw") + Child("ResetPassword", "true") + Child("ResetPinCode", "yes");
    WriteUser("u1", "own", reset);
    WriteFile((UserFolder("u1") / "applychangedpassword" / "$a.assoc").string(), Association({"device", "d1"}, {"user", "u1"}));
    WriteUser("u2", "peer", reset);
    WriteFile((UserFolder("u2") / "applychangedpassword" / "$a.assoc").string(), Association({"user", "u2"}, {"device", "d2"}));
    WriteUser("u3", "none", reset + Child("PasswordNeedsChangeByUser", "falsely"));
    WriteUser("u4", "upper", Child("PasswordNeedsChangeByUser", "False"));

    config.SetErrorContainer(&messages);
    // The device map as the device walk fills it.
    config.AddDevice("d1", {"Own", "Server", "2.0"});
    config.AddDevice("d2", {"Peer", "Panel", "1.0"});
    config.ReadRelatedIdsFromDeviceConfig();
    Lurn::XmlFileLoader folder(Project() / "users");
    ASSERT_TRUE(config.ProcessUsers(folder)) << messages.ToString();

    EXPECT_TRUE(config.GetEboUsers().at("u1").resetPassword);
    EXPECT_FALSE(config.GetEboUsers().at("u2").resetPassword);
    EXPECT_FALSE(config.GetEboUsers().at("u3").resetPassword);
    EXPECT_TRUE(config.GetEboUsers().at("u2").resetPinCode);
    EXPECT_FALSE(config.GetEboUsers().at("u3").passwordNeedsChangeByUser);
    EXPECT_TRUE(config.GetEboUsers().at("u4").passwordNeedsChangeByUser);
    config.SetErrorContainer(nullptr);
}

// A link in place of a user's folder, of its groups folder or among its
// memberships is not followed, and recorded; every membership of a real
// groups folder is read.
TEST_F(Users, LinksInTheUsersFoldersAreNotFollowed)
{
    TestSupport::TempDir outside;
    WriteFile((outside.path / "applychangedpassword" / "$a.assoc").string(), Association({"device", "d1"}, {"user", "u1"}));
    for (const char* id : {"u1", "u2", "u3"})
        WriteFile((outside.path / "groups" / ("$" + std::string(id) + ".assoc")).string(),
                  Association({"user", id}, {"usergroup", "g1"}));
    const std::string reset = Child("Password", "pw") + Child("ResetPassword", "true");
    WriteUser("u1", "linked", reset);
    fs::create_directory_symlink(outside.path, UserFolder("u1"));
    WriteUser("u2", "linkedgroups");
    fs::create_directories(UserFolder("u2"));
    fs::create_directory_symlink(outside.path / "groups", UserFolder("u2") / "groups");
    WriteUser("u3", "member");
    WriteMembership("u3", "g1");
    WriteMembership("u3", "g2");
    fs::create_symlink(outside.path / "groups" / "$u3.assoc", UserFolder("u3") / "groups" / "$link.assoc");

    StandIn::LogSink::Instance().Clear();
    StandIn::LogSink::Instance().SetMinLevel(0);
    config.SetErrorContainer(&messages);
    config.AddDevice("d1", {"Own", "Server", "2.0"});
    config.ReadRelatedIdsFromDeviceConfig();
    ASSERT_TRUE(config.ProcessUsers(Lurn::XmlFileLoader(Project() / "users"))) << messages.ToString();
    config.SetErrorContainer(nullptr);

    EXPECT_FALSE(config.GetEboUsers().at("u1").resetPassword);
    EXPECT_TRUE(config.GetEboUsers().at("u1").groups.empty());
    EXPECT_TRUE(config.GetEboUsers().at("u2").groups.empty());
    EXPECT_EQ(Sorted(config.GetEboUsers().at("u3").groups), (std::vector<std::string>{"g1", "g2"}));
    const struct {
        fs::path link;
        std::size_t records;
    } links[] = {
        // the users folder's listing records it, and so does the lookup of the user's folder
        {UserFolder("u1"), 2},
        {UserFolder("u2") / "groups", 1},
        {UserFolder("u3") / "groups" / "$link.assoc", 1},
    };
    for (const auto& c : links) {
        SCOPED_TRACE(c.link.string());
        EXPECT_EQ(StandIn::LogSink::Instance().Find("Not following symbolic link " + Lurn::Quoted(c.link)).size(),
                  c.records);
    }
}

// Broken user, group and right files fail the load with their message; the
// load leaves the store exactly as it was, file included.
TEST_F(Users, BadFilesFailTheLoadAndLeaveTheStoreAlone)
{
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string message;
    } cases[] = {
        {"forbidden name", [&] { WriteUser("u9", "device"); }, "User has forbidden name: device"},
        {"no entity id", [&] { WriteFile((Project() / "users" / "$u9.xml").string(), Element("User", Child("LogicalName", "x"))); },
         "$u9.xml: EntityID is empty!"},
        {"group named twice",
         [&] {
             WriteGroup("g9", "Other");
             WriteFile((Project() / "usergroups" / "$g9b.xml").string(),
                       Element("UserGroup", Child("EntityId", "g9") + Child("LogicalName", "Again")));
         },
         "error adding to ebo groups"},
        {"membership of a group without a file", [&] { WriteMembership("uA", "gMissing"); },
         "Can't find group with ID gMissing"},
        {"membership naming an unknown user",
         [&] {
             WriteFile((UserFolder("uA") / "groups" / "$x.assoc").string(), Association({"user", "uZ"}, {"usergroup", "gS"}));
         },
         "User not found with ID uZ"},
        {"right file without a name",
         [&] { WriteFile((Project() / "rights" / "$r9.xml").string(), Element("Right", Child("EntityId", "r9"))); },
         "$r9.xml: LogicalName is empty!"},
        {"right naming an unknown user",
         [&] {
             WriteFile((Project() / "rights" / "$r1" / "users" / "$a.assoc").string(),
                       Association({"right", "r1"}, {"user", "uZ"}));
         },
         "User not found with ID uZ"},
        {"right's user folder linking a group",
         [&] {
             WriteFile((Project() / "rights" / "$r1" / "users" / "$a.assoc").string(),
                       Association({"usergroup", "gS"}, {"right", "r1"}));
         },
         "User-Right association not found in " + (Project() / "rights" / "$r1" / "users" / "$a.assoc").string()},
        {"user name not UTF-8", [&] { WriteUser("u9", "b\xC3\x28rbel"); }, "$u9.xml: LogicalName is not valid UTF-8."},
        {"display name not UTF-8",
         [&] {
             WriteFile(UserFolder("u9").string() + ".xml",
                       Element("User", Child("EntityId", "u9") + Child("LogicalName", "bea") + Child("EntityName", "\xFF")));
         },
         "$u9.xml: EntityName is not valid UTF-8."},
        {"group name not UTF-8", [&] { WriteGroup("g9", "Staff\xED\xA0\x80"); }, "$g9.xml: LogicalName is not valid UTF-8."},
        {"right naming an unknown group",
         [&] {
             WriteFile((Project() / "rights" / "$r1" / "groups" / "$a.assoc").string(),
                       Association({"right", "r1"}, {"usergroup", "gZ"}));
         },
         "Group not found with ID gZ"},
    };

    // The device's own accounts, a system user and a planning-tool user of
    // an earlier project.
    StoreUser("localadmin", {}, {"Administrator"}, "hash-local");
    StoreUser("service", {"/EBO", "/System"}, {"Service"}, "hash-service");
    StoreUser("earlier", {"/EBO"}, {"Staff"}, "hash-earlier");
    const std::string before = ReadFile(Auth::UserManager::StoreFile());
    ASSERT_NE(before.find("earlier"), std::string::npos);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Project() / "users");
        fs::remove_all(Project() / "usergroups");
        fs::remove_all(Project() / "rights");
        WriteGroup("gS", "Staff");
        WriteUser("uA", "alice", Child("Password", "hash-a"));
        WriteUser("uL", "localadmin", Child("Password", "hash-takeover"));
        WriteMembership("uA", "gS");
        WriteFile((Project() / "rights" / "$r1.xml").string(),
                  Element("Right", Child("EntityId", "r1") + Child("LogicalName", "Read")));
        WriteFile((Project() / "rights" / "$r1" / "users" / "$ok.assoc").string(), Association({"user", "uA"}, {"right", "r1"}));
        WriteFile((Project() / "rights" / "$r1" / "groups" / "$ok.assoc").string(),
                  Association({"right", "r1"}, {"usergroup", "gS"}));
        c.write();

        EXPECT_FALSE(Load());
        EXPECT_TRUE(HasMessage(messages, c.message)) << messages.ToString();
        EXPECT_EQ(ReadFile(Auth::UserManager::StoreFile()), before);
    }

    // The store survives a restart of the host.
    Lurn::BasePlatform restarted;
    auto& store = restarted.GetUserManager();
    EXPECT_TRUE(store.GetUserByName("earlier").CheckPasswordAsHash("hash-earlier", Auth::PasswordHash));
    EXPECT_TRUE(store.GetUserByName("service").IsInGroup("/System"));
    EXPECT_FALSE(store.GetUserByName("alice").IsValid());
}

// A saver that names every user's file and fails to rewrite it.
class FailingSaver : public Lurn::Ebo::IEboSave {
public:
    explicit FailingSaver(const Lurn::Ebo::EboDom& dom) : dom(dom) {}
    const Lurn::Ebo::EboDom& GetEboDom() const override { return dom; }
    bool SaveFile(const fs::path&) override { return false; }
    void SaveCurrentProjectFile() override {}
    bool UpdateAssociations(const std::vector<Lurn::IProjectSaver::AssociationData>&) override { return false; }
    fs::path GetObjectPath(const AmoObject* object) const override { return "/p/$" + object->GetName() + ".xml"; }
    bool DeleteObjectData(const AmoObject*) override { return false; }

private:
    Lurn::Ebo::EboDom dom;
};

// A whole load of a project whose user is to get a new password: the user's
// save writes the reset into the user's file, so the next load does not
// reset it again; a user whose file the saver cannot name gets no second
// file, and the failed save names the user.
TEST_F(Users, AFullLoadSavesTheUsersWithResetFlags)
{
    const std::string carol = "2b9d4c1e-5f3a-4e7b-8c6d-1a0f9e8d7c6b";
    WriteUser(carol, "carol", Child("Password", "pw") + Child("ResetPassword", "true"));
    WriteFile((UserFolder(carol) / "applychangedpassword" / "$c.assoc").string(),
              Association({"user", carol}, {"device", "d1"}));
    ASSERT_TRUE(Load()) << messages.ToString();
    for (const auto& e : messages.Entries())
        EXPECT_EQ(e.text.find("Failed to save user"), std::string::npos) << e.text;
    EXPECT_NE(ReadFile(UserFolder(carol).string() + ".xml").find("<conf:ResetPassword>false</conf:ResetPassword>"),
              std::string::npos);
    // The load's own save leaves the mark of writes for the next start.
    EXPECT_TRUE(fs::is_regular_file(base / "0" / Lurn::TempFile::writesMark));

    // GUIDs that are no UUIDs give no path.
    WriteUser("u1", "alice", Child("Password", "pw") + Child("ResetPassword", "true"));
    WriteFile((UserFolder("u1") / "applychangedpassword" / "$a.assoc").string(), Association({"user", "u1"}, {"device", "d1"}));
    WriteUser("u2", "bob", Child("PinCode", "pin") + Child("ResetPinCode", "true"));
    const std::size_t files = TestSupport::CountEntries(Project() / "users");
    EXPECT_FALSE(Load());
    EXPECT_TRUE(HasMessage(messages, "Failed to save user alice whose password or PIN is to be reset.")) << messages.ToString();
    EXPECT_TRUE(HasMessage(messages, "Failed to save user bob whose password or PIN is to be reset.")) << messages.ToString();
    EXPECT_TRUE(Logged("Failed to get path to file for object alice"));
    EXPECT_EQ(TestSupport::CountEntries(Project() / "users"), files);

    config.SetSaver(std::make_unique<FailingSaver>(config.GetSaver()->GetEboDom()));
    EXPECT_FALSE(Load());
    EXPECT_TRUE(HasMessage(messages, "Failed to save user alice whose password or PIN is to be reset.")) << messages.ToString();
    EXPECT_TRUE(HasMessage(messages, "Failed to save user bob whose password or PIN is to be reset.")) << messages.ToString();
}

// The load carries out a PIN reset and saves the user; a password reset
// asked of the peer device stays in the file for the peer.
TEST_F(Users, APeersPasswordResetSurvivesTheLoadsSave)
{
    const std::string dave = "6c1e8a2f-4b7d-4e3a-9f5c-0d2b7e9a1c33";
    WriteUser(dave, "dave",
              Child("PinCode", "pin") + Child("ResetPinCode", "true") + Child("Password", "pw") +
                  Child("ResetPassword", "true"));
    WriteFile((UserFolder(dave) / "applychangedpassword" / "$d.assoc").string(),
              Association({"user", dave}, {"device", "d2"}));
    ASSERT_TRUE(Load()) << messages.ToString();
    const std::string text = ReadFile(UserFolder(dave).string() + ".xml");
    EXPECT_NE(text.find("<conf:ResetPinCode>false</conf:ResetPinCode>"), std::string::npos) << text;
    EXPECT_NE(text.find("<conf:ResetPassword>true</conf:ResetPassword>"), std::string::npos) << text;
}

// A reload deletes the planning-tool users and makes them anew: no group
// keeps the id of a user object that is gone.
TEST_F(Users, NoGroupListsADeletedUser)
{
    WriteGroup("gS", "Staff");
    WriteUser("uA", "alice");
    WriteMembership("uA", "gS");
    const auto staff = [&] {
        return std::dynamic_pointer_cast<AmoGroup>(
            platform.GetDomRoot()->GetGroups_ptr()->GetObjectByName_ptr("Staff", AmoType::Group));
    };
    const auto alice = [&] { return platform.GetDomRoot()->GetUsers_ptr()->GetObjectByName_ptr<AmoUser>("alice"); };
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(Load()) << messages.ToString();
        ASSERT_TRUE(staff() && alice());
        EXPECT_EQ(staff()->Users(), std::vector<std::uint32_t>{alice()->GetObjectID()});
    }
    fs::remove_all(UserFolder("uA"));
    fs::remove(UserFolder("uA").string() + ".xml");
    ASSERT_TRUE(Load()) << messages.ToString();
    EXPECT_FALSE(alice());
    EXPECT_TRUE(staff()->Users().empty());
}

// Deleting an object from the object model unlinks it from every list that
// names it: containers that link it, groups, users.
TEST(ObjectModel, DeletingAnObjectUnlinksItEverywhere)
{
    AmoDOM dom;
    auto root = dom.GetRoot_ptr();
    auto user = root->GetUsers_ptr()->AddUser_ptr(AMO_INVALID_ID, "u");
    auto group = root->GetGroups_ptr()->AddGroup_ptr(AMO_INVALID_ID, "g");
    group->AddUser(user->GetObjectID());
    user->AddGroup(group->GetObjectID());
    auto location = root->GetTypedElementRoot_ptr();
    location->AddSorted(user.get(), "1");
    location->AddSorted(group.get(), "2");

    EXPECT_TRUE(root->GetUsers_ptr()->Delete(user->GetObjectID()));
    EXPECT_TRUE(group->Users().empty());
    EXPECT_FALSE(location->Contains(user->GetObjectID()));
    EXPECT_TRUE(location->Contains(group->GetObjectID()));

    auto other = root->GetUsers_ptr()->AddUser_ptr(AMO_INVALID_ID, "v");
    other->AddGroup(group->GetObjectID());
    EXPECT_TRUE(dom.GetObjectMap().Remove(group->GetObjectID()));
    EXPECT_TRUE(other->Groups().empty());
    EXPECT_FALSE(root->GetGroups_ptr()->Contains(group->GetObjectID()));
    EXPECT_FALSE(location->Contains(group->GetObjectID()));
}

// A load writes the store once, however many users it makes or changes:
// writing it per change made large projects load in quadratic time.
TEST_F(Users, ALoadWritesTheStoreOnce)
{
    StoreUser("earlier", {"/EBO"}, {"Staff"}, "hash-earlier");
    WriteGroup("gS", "Staff");
    for (int i = 0; i < 40; ++i) {
        const std::string id = "u" + std::to_string(i);
        WriteUser(id, "user" + std::to_string(i), Child("Password", "pw" + id) + Child("PinCode", "pin" + id));
        WriteMembership(id, "gS");
    }
    int writes = 0;
    platform.GetUserManager().beforeStoreWrite = [&] { ++writes; };
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        writes = 0;
        ASSERT_TRUE(Load()) << messages.ToString();
        EXPECT_EQ(writes, 1);
    }
    // What the one write holds: every user whole, the earlier one gone.
    Lurn::BasePlatform restarted;
    auto& store = restarted.GetUserManager();
    EXPECT_FALSE(store.GetUserByName("earlier").IsValid());
    for (const char* name : {"user0", "user39"}) {
        SCOPED_TRACE(name);
        const auto user = store.GetUserByName(name);
        EXPECT_TRUE(user.IsInGroup("/EBO"));
        EXPECT_TRUE(user.IsInGroup("Staff"));
        EXPECT_FALSE(user.GetPasswordAsHash(Auth::PinHash).empty());
    }

    // A change outside a load is written at once, as before.
    writes = 0;
    ASSERT_TRUE(platform.GetUserManager().AddUser("direct", Auth::Project));
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(Lurn::BasePlatform().GetUserManager().GetUserByName("direct").IsValid());
}

// A load whose user store cannot be written is not a success: the next
// start would not show the project's users.
TEST_F(Users, ALoadFailsWhenTheStoreCannotBeWritten)
{
    WriteUser("u1", "resident", Child("Password", "pw1"));
    TestSupport::FailStoreWrites(platform.GetUserManager());
    EXPECT_FALSE(Load());
    EXPECT_TRUE(HasMessage(messages, "Failed to write the user store " + Lurn::Quoted(Auth::UserManager::StoreFile()) +
                                         "."))
        << messages.ToString();
}

// Every secret that the sample's users hold, given to their objects as
// parameters as well (in the element form and in the set form), stays out
// of the call journal and the log.
class UserSecrets : public TestSupport::StandInTest {};

TEST_F(UserSecrets, NoSecretOfTheSampleUsersReachesTheJournal)
{
    const fs::path base = root.path / "base";
    TestSupport::InstallSample(base);

    struct Secret {
        std::string user, key, value;
    };
    std::vector<Secret> secrets;
    for (fs::recursive_directory_iterator it(base / "0" / "projects"), end; it != end; ++it) {
        if (it->path().extension() != ".xml" || it->path().parent_path().filename() != "users")
            continue;
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(it->path().c_str()));
        auto user = document.document_element();
        const std::string name = user.child_value("conf:LogicalName");
        auto sets = user.append_child("conf:ParameterSets").append_child("conf:ParameterSet");
        sets.append_attribute("Set") = "Alarm";
        for (auto element : user.children()) {
            const std::string key = std::string(element.name()).substr(5);
            if (!StandIn::IsSecretName(key))
                continue;
            element.append_attribute("ParameterSet") = "Alarm";
            secrets.push_back({name, key, element.text().get()});
            auto parameter = sets.append_child("conf:Parameter");
            parameter.append_attribute("Key") = ("Set" + key).c_str();
            parameter.append_attribute("Value") = (secrets.back().value + "-set").c_str();
            secrets.push_back({name, "Set" + key, secrets.back().value + "-set"});
        }
        ASSERT_TRUE(document.save_file(it->path().c_str()));
    }
    ASSERT_GE(secrets.size(), 8u); // two users, each a password and a PIN, in both forms

    TestSupport::SampleDevice sample(base);
    ASSERT_TRUE(sample.Load());
    const auto users = sample.platform.GetDomRoot()->GetUsers_ptr();
    for (const auto& secret : secrets) {
        SCOPED_TRACE(secret.user + " " + secret.key);
        const auto user = users->GetObjectByName_ptr<AmoUser>(secret.user);
        ASSERT_TRUE(user);
        EXPECT_EQ(user->GetParameter("Alarm", secret.key), secret.value);
        for (const auto& text : StandIn::Journal::Instance().Texts())
            EXPECT_EQ(text.find(secret.value), std::string::npos) << text;
        EXPECT_EQ(StandIn::LogSink::Instance().Find(secret.value).size(), 0u);
    }
    EXPECT_GE(StandIn::Journal::Instance().Count("AmoParameterSet::SetParameter"), secrets.size());
}

// A name that is not UTF-8 never makes the user store's writer raise; it
// is stored with U+FFFD in place of the bad byte.
TEST_F(Users, TheStoreWritesAnyName)
{
    auto& store = platform.GetUserManager();
    EXPECT_NO_THROW(store.AddUser("b\xFFrbel", Auth::Project));
    const auto stored = nlohmann::json::parse(ReadFile(Auth::UserManager::StoreFile()));
    EXPECT_TRUE(stored.contains("b\xEF\xBF\xBDrbel")) << stored.dump();
}

// A filesystem error inside the users folder skips the rest of it; nobody is
// then deleted for being missing.
TEST_F(Users, PartlyReadUsersFolderDeletesNobody)
{
    StoreUser("earlier", {"/EBO"});
    config.SetErrorContainer(&messages);
    ASSERT_TRUE(config.ProcessUsers(Lurn::XmlFileLoader(Project() / "missing-folder")));
    ASSERT_FALSE(messages.Entries().empty());
    EXPECT_EQ(messages.Entries().front().text.rfind("[EboConfigLib::ProcessUsers] Exception occurred: ", 0), 0u);
    EXPECT_TRUE(config.ProcessEboUsers());
    EXPECT_TRUE(Store("earlier").IsValid());
    config.SetErrorContainer(nullptr);
}

// Memberships are bound after every user file is read: a user's folder may
// name a user whose file the listing yields later.
TEST_F(Users, MembershipsDoNotDependOnTheListingOrder)
{
    WriteGroup("g1", "Staff");
    for (const char* id : {"uA", "uB", "uC", "uD"})
        WriteUser(id, std::string("name-") + id);
    for (const char* id : {"uA", "uB", "uC", "uD"})
        WriteFile((UserFolder(id) / "groups" / "$m.assoc").string(), Association({"usergroup", "g1"}, {"user", "uD"}));
    config.SetErrorContainer(&messages);
    ASSERT_TRUE(config.ProcessUsers(Lurn::XmlFileLoader(Project() / "users"))) << messages.ToString();
    // Named four times, kept once.
    EXPECT_EQ(config.GetEboUsers().at("uD").groups, std::vector<std::string>{"g1"});
    config.SetErrorContainer(nullptr);
}

} // namespace
