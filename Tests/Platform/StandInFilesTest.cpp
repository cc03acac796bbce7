// The stand-in's own files (device configuration, user store) are replaced
// through a temporary file and a rename, never written in place or through
// a link planted where a file or its temporary file would be; the user
// store's text is the JSON library's layout of its entries.

#include "StandInFixture.h"

#include "DeviceConfig.h"
#include "JsonText.h"
#include "UserManager.h"

#include <functional>

namespace {

namespace fs = boost::filesystem;

class StandInFiles : public TestSupport::StandInTest {};

TEST_F(StandInFiles, AreReplacedByARenameAndNeverWrittenThroughALink)
{
    struct Case {
        const char* name;
        fs::path file;
        std::function<void(const std::string&)> write;
        unsigned mode;
    };
    const std::vector<Case> cases = {
        {"device configuration", Lurn::DeviceConfig::StoragePath(),
         [](const std::string& value) {
             auto& config = Lurn::DeviceConfig::GetInstance();
             config.relatedProjectId = value;
             EXPECT_TRUE(config.Save());
         },
         0644},
        {"user store", Auth::UserManager::StoreFile(),
         [](const std::string& value) {
             Auth::UserManager users;
             EXPECT_TRUE(users.AddUser(value, Auth::Project));
         },
         0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = c.file.parent_path();
        const fs::path victim = root.path / (std::string(c.name) + " victim");
        TestSupport::WriteFile(victim, "keep");
        fs::create_directories(folder);
        // Links where the file and where a fixed temporary name would be.
        fs::create_symlink(victim, c.file);
        fs::create_symlink(victim, c.file.string() + ".tmp");

        c.write("first");
        EXPECT_EQ(TestSupport::ReadFile(victim), "keep");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.file)));
        EXPECT_NE(TestSupport::ReadFile(c.file).find("first"), std::string::npos);
        EXPECT_EQ(TestSupport::Permissions(c.file), c.mode);

        // The next write puts a new file in place: a name kept for the old
        // one still shows the old content, whole.
        const fs::path before = root.path / (std::string(c.name) + " before");
        fs::create_hard_link(c.file, before);
        c.write("second");
        EXPECT_NE(TestSupport::ReadFile(c.file).find("second"), std::string::npos);
        EXPECT_EQ(TestSupport::ReadFile(before).find("second"), std::string::npos);
        EXPECT_NE(TestSupport::ReadFile(before).find("first"), std::string::npos);
        // Nothing but the file and the planted link is left in the folder.
        EXPECT_EQ(TestSupport::CountEntries(folder), 2u);
    }
}

// The store writes its text itself: it must be what the JSON library writes
// for the same entries (indent 2, keys in byte order, its escapes, bytes
// that are not UTF-8 replaced), whatever the names, groups and hashes hold.
TEST_F(StandInFiles, UserStoreTextIsTheJsonLibrarysLayout)
{
    struct User {
        std::string name;
        std::vector<std::pair<std::string, Auth::NamingScheme>> groups;
        std::vector<std::pair<Auth::AuthType, std::string>> hashes;
        bool mustChange;
    };
    const std::vector<User> users = {
        {"plain", {{"/EBO", Auth::System}, {"Residents", Auth::Project}},
         {{Auth::Password, "p"}, {Auth::Pin, "q"}, {Auth::PasswordHash, "0123abcd"}, {Auth::PinHash, "ffee"}}, true},
        {"nothing else", {}, {}, false},
        {"quote \" back\\slash /", {{"g \"1\"", Auth::Project}}, {{Auth::PinHash, "h\\\""}}, false},
        {"control \t\n\r\b\f\x01\x1f del \x7f", {{"\x02", Auth::System}}, {{Auth::Password, "\n"}}, true},
        {"Z\xc3\xbcrich \xe2\x82\xac", {{"Gr\xc3\xbcn", Auth::Project}}, {{Auth::PasswordHash, "\xc3\xa9"}}, false},
        {"broken \xc3\x28 \xff utf-8", {{"\xfe", Auth::Project}}, {{Auth::PinHash, "\x80"}}, false},
        {"A upper before lower", {}, {{Auth::Pin, ""}}, false},
        // Types of two digits sort as their texts: "10" before "2".
        {"types of two digits", {}, {{static_cast<Auth::AuthType>(10), "ten"}, {Auth::PasswordHash, "two"}}, false},
    };
    Auth::UserManager store;
    {
        const Auth::UserManager::Batch batch(store);
        for (const auto& user : users) {
            ASSERT_TRUE(store.AddUser(user.name, Auth::Project)) << user.name;
            auto entry = store.GetUserByName(user.name);
            for (const auto& [group, scheme] : user.groups)
                EXPECT_TRUE(entry.AddToGroup(group, scheme));
            for (const auto& [type, hash] : user.hashes)
                EXPECT_TRUE(entry.SetPasswordAsHash(hash, type, true));
            EXPECT_TRUE(entry.WritePasswordNeedsChangeByUser(user.mustChange));
        }
    }
    const std::string text = TestSupport::ReadFile(Auth::UserManager::StoreFile());
    const auto json = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << text;
    EXPECT_EQ(text, StandIn::JsonText(json, 2));
    EXPECT_EQ(json.size(), users.size());

    // A new manager reads back what the store wrote.
    const Auth::UserManager reread;
    const auto plain = reread.GetUserByName("plain");
    EXPECT_TRUE(plain.IsInGroup("/EBO"));
    EXPECT_EQ(plain.GetGroups(Auth::System), std::vector<std::string>{"/EBO"});
    EXPECT_EQ(plain.GetPasswordAsHash(Auth::PinHash), "ffee");
    EXPECT_TRUE(plain.GetPasswordNeedsChangeByUser());
    EXPECT_EQ(reread.GetUserByName("quote \" back\\slash /").GetPasswordAsHash(Auth::PinHash), "h\\\"");
    EXPECT_TRUE(reread.GetUserByName("nothing else").IsValid());
}

// A store larger than one piece of its read reads back whole.
TEST_F(StandInFiles, ALargeUserStoreReadsBackWhole)
{
    constexpr int count = 3000;
    const std::string hash(64, 'a');
    {
        Auth::UserManager store;
        const Auth::UserManager::Batch batch(store);
        for (int u = 0; u < count; ++u) {
            const std::string name = "user" + std::to_string(u);
            ASSERT_TRUE(store.AddUser(name, Auth::Project));
            EXPECT_TRUE(store.GetUserByName(name).SetPasswordAsHash(hash + std::to_string(u), Auth::PinHash, true));
        }
    }
    ASSERT_GT(TestSupport::ReadFile(Auth::UserManager::StoreFile()).size(), 3u * 64 * 1024);
    const Auth::UserManager reread;
    EXPECT_EQ(reread.GetUsers(Auth::Project).size(), static_cast<std::size_t>(count));
    for (const int u : {0, count / 2, count - 1})
        EXPECT_EQ(reread.GetUserByName("user" + std::to_string(u)).GetPasswordAsHash(Auth::PinHash),
                  hash + std::to_string(u));
}

// The store's own layout is read without the JSON library; any other JSON
// (spacing, key order, escapes, numbers, names given twice) and any text
// that is not JSON must read as the library reads it.
TEST_F(StandInFiles, UserStoreReadsAsTheJsonLibraryReadsIt)
{
    // Every user: name, groups ("=1" system), hashes by type, must-change flag.
    const auto describe = [] {
        const Auth::UserManager store;
        std::string text;
        for (const auto& [name, user] : store.GetUsers(Auth::Project)) {
            text += name + ":";
            for (const auto scheme : {Auth::Project, Auth::System})
                for (const auto& group : user.GetGroups(scheme))
                    text += " " + group + "=" + std::to_string(scheme);
            for (const auto type : {Auth::Password, Auth::Pin, Auth::PasswordHash, Auth::PinHash})
                if (const auto hash = user.GetPasswordAsHash(type); !hash.empty())
                    text += " " + std::to_string(type) + "#" + hash;
            text += user.GetPasswordNeedsChangeByUser() ? " change;" : ";";
        }
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string users;
    };
    const std::string layout = "{\n  \"a\": {\n    \"groups\": {\n      \"/EBO\": 1,\n      \"Residents\": 0\n    },\n"
                               "    \"hashes\": {\n      \"0\": \"p\",\n      \"3\": \"h\"\n    },\n"
                               "    \"passwordNeedsChange\": true\n  },\n  \"b\": {\n    \"groups\": {},\n"
                               "    \"hashes\": {},\n    \"passwordNeedsChange\": false\n  }\n}";
    const std::string empty = R"({"groups": {}, "hashes": {}, "passwordNeedsChange": false})";
    const std::vector<Case> cases = {
        {"the store's layout", layout, "a: Residents=0 /EBO=1 0#p 3#h change;b:;"},
        {"no white space",
         R"({"a":{"groups":{"/EBO":1,"Residents":0},"hashes":{"0":"p","3":"h"},"passwordNeedsChange":true},"b":)" + empty +
             "}",
         "a: Residents=0 /EBO=1 0#p 3#h change;b:;"},
        {"other key order, flag left out", R"({"a": {"hashes": {"1": "q"}, "groups": {"G": 0}}})", "a: G=0 1#q;"},
        {"a name twice", R"({"a": {"groups": {}, "hashes": {"0": "old"}, "passwordNeedsChange": true}, "a": )" + empty + "}",
         "a:;"},
        {"schemes as other numbers",
         R"({"a": {"groups": {"one": 1.0, "two": 2, "zero": -0}, "hashes": {}, "passwordNeedsChange": false}})",
         "a: two=0 zero=0 one=1;"},
        {"a type twice", R"({"a": {"groups": {}, "hashes": {"1": "last", "01": "first"}, "passwordNeedsChange": false}})",
         "a: 1#last;"},
        {"escapes", R"({"\u0041li": {"groups": {"G\"1\"": 0}, "hashes": {"2": "\\h"}, "passwordNeedsChange": false}})",
         "Ali: G\"1\"=0 2#\\h;"},
        {"text after the object", layout + " x", ""},
        {"an array", "[" + empty + "]", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::WriteFile(Auth::UserManager::StoreFile(), c.text);
        EXPECT_EQ(describe(), c.users);
    }
}

// A change answers true only when the file holds it: outside a batch each
// changing call answers for its own write, in a batch the outermost Close
// answers for all of them. What was not written is written by the next
// batch that can write, even without a change of its own.
TEST_F(StandInFiles, AFailedStoreWriteIsNotAnsweredAsSuccess)
{
    struct Case {
        const char* name;
        std::function<bool(Auth::UserManager&)> change;
    };
    const std::vector<Case> cases = {
        {"AddUser", [](Auth::UserManager& store) { return store.AddUser("new", Auth::Project); }},
        {"DelUser", [](Auth::UserManager& store) { return store.DelUser(store.GetUserByName("kept")); }},
        {"AddToGroup",
         [](Auth::UserManager& store) { return store.GetUserByName("kept").AddToGroup("Staff", Auth::Project); }},
        {"RemoveFromGroup", [](Auth::UserManager& store) { return store.GetUserByName("kept").RemoveFromGroup("/EBO"); }},
        {"SetPasswordAsHash",
         [](Auth::UserManager& store) {
             return store.GetUserByName("kept").SetPasswordAsHash("new hash", Auth::PasswordHash, true);
         }},
        {"WritePasswordNeedsChangeByUser",
         [](Auth::UserManager& store) { return store.GetUserByName("kept").WritePasswordNeedsChangeByUser(true); }},
    };
    const fs::path file = Auth::UserManager::StoreFile();
    const auto writeKept = [&] {
        fs::remove_all(file.parent_path());
        Auth::UserManager store;
        ASSERT_TRUE(store.AddUser("kept", Auth::Project));
        ASSERT_TRUE(store.GetUserByName("kept").AddToGroup("/EBO", Auth::System));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeKept();
        {
            Auth::UserManager store;
            TestSupport::FailStoreWrites(store);
            EXPECT_FALSE(c.change(store));
        }

        writeKept();
        Auth::UserManager store;
        const std::string written = TestSupport::ReadFile(file);
        TestSupport::FailStoreWrites(store);
        {
            Auth::UserManager::Batch outer(store);
            {
                Auth::UserManager::Batch inner(store);
                EXPECT_TRUE(c.change(store)); // held by the batch
                EXPECT_TRUE(inner.Close());  // the outer batch writes
            }
            EXPECT_FALSE(outer.Close());
        }

        // Once the folder can be written again, an empty batch writes the change.
        store.beforeStoreWrite = nullptr;
        fs::remove_all(file.parent_path());
        Auth::UserManager::Batch retry(store);
        EXPECT_TRUE(retry.Close());
        EXPECT_TRUE(fs::is_regular_file(file));
        EXPECT_NE(TestSupport::ReadFile(file), written);
    }
}

// Handles answer for the entry their name has now: calls that alternate
// between users, and a user deleted and added again under the handle.
TEST_F(StandInFiles, UserHandlesFollowTheStoresEntries)
{
    Auth::UserManager store;
    const Auth::UserManager::Batch batch(store);
    ASSERT_TRUE(store.AddUser("a", Auth::Project));
    ASSERT_TRUE(store.AddUser("b", Auth::Project));
    auto a = store.GetUserByName("a");
    auto b = store.GetUserByName("b");
    ASSERT_TRUE(a.SetPasswordAsHash("ha", Auth::PasswordHash, true));
    ASSERT_TRUE(b.SetPasswordAsHash("hb", Auth::PasswordHash, true));
    EXPECT_TRUE(b.CheckPasswordAsHash("hb", Auth::PasswordHash));
    EXPECT_TRUE(a.CheckPasswordAsHash("ha", Auth::PasswordHash));
    // The deleted user's entry was the one asked for last.
    ASSERT_TRUE(store.DelUser(a));
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(a.CheckPasswordAsHash("ha", Auth::PasswordHash));
    ASSERT_TRUE(store.AddUser("a", Auth::Project));
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(a.GetPasswordAsHash(Auth::PasswordHash), "");
    EXPECT_TRUE(b.IsValid());
}

} // namespace
