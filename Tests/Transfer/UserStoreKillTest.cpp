// A rejected import killed at every write of the user store: the store
// file is whole each time, and the next start makes it the store of the
// previous project again, user by user.

#include "TransferFixture.h"

#include "UserManager.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace TransferTest {
namespace {

struct ProjectUser {
    std::string id;
    std::string name;
    std::string password;
    std::string pin;
    bool inGroup;
};

const std::string groupId = "6d1f0a2b-3c4e-4f5a-8b6c-7d8e9f0a1b2c";

std::string UsersAssociation(const std::string& userId)
{
    const std::string project = "projects/$" + projectId + "/";
    return "<Association><End href=\"" + project + "users/$" + userId + "\" cat=\"user\" uid=\"" + userId +
           "\"/><End href=\"" + project + "usergroups/$" + groupId + "\" cat=\"usergroup\" uid=\"" + groupId +
           "\"/></Association>";
}

// The project's files with its users and their one group.
std::vector<TestArchive::Entry> ProjectWithUsers(const std::string& guid, const std::vector<ProjectUser>& users)
{
    auto entries = ProjectEntries(guid, "House");
    const std::string project = "projects/$" + projectId + "/";
    entries.emplace_back(project + "usergroups/$" + groupId + ".xml",
                         TestSupport::Element("UserGroup", Child("EntityId", groupId) + Child("LogicalName", "Residents")));
    for (const auto& user : users) {
        entries.emplace_back(project + "users/$" + user.id + ".xml",
                             TestSupport::Element("User", Child("EntityId", user.id) + Child("LogicalName", user.name) +
                                                              Child("EntityName", user.name) +
                                                              Child("Password", user.password) +
                                                              Child("PinCode", user.pin)));
        if (user.inGroup)
            entries.emplace_back(project + "users/$" + user.id + "/groups/$m" + user.id + ".assoc",
                                 UsersAssociation(user.id));
    }
    return entries;
}

class UserStoreKill : public TransferTest {
protected:
    // Runs the import in a child process that is killed at the store's
    // write `killAt` (0: never); gives the number of store writes reached.
    int ImportInChild(const Bytes& archive, int killAt)
    {
        session.reset(); // the child must not share the worker thread
        const fs::path count = root.path / "writes";
        const pid_t child = ::fork();
        if (child == 0) {
            Session importer(base.Path());
            importer.platform.checkScript.defaultResult = false; // an application rejects it
            int writes = 0;
            importer.platform.GetUserManager().beforeStoreWrite = [&] {
                if (++writes == killAt)
                    ::kill(::getpid(), SIGKILL);
            };
            Lurn::ErrorMessageContainer messages;
            importer.Import(archive, messages);
            TestSupport::WriteFile(count, std::to_string(writes));
            ::_exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        if (killAt == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            return std::stoi(TestSupport::ReadFile(count));
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        return killAt;
    }
};

TEST_F(UserStoreKill, EveryKillLeavesAStoreThatTheNextStartRepairs)
{
    // The previous project's users, and the imported project: one user
    // changed, one gone, one new.
    const std::vector<ProjectUser> previous = {
        {"1a2b3c4d-0000-4000-8000-000000000001", "anna", "pw-anna", "pin-anna", true},
        {"1a2b3c4d-0000-4000-8000-000000000002", "ben", "pw-ben", "pin-ben", true},
        {"1a2b3c4d-0000-4000-8000-000000000003", "carl", "pw-carl", "pin-carl", false},
    };
    const std::vector<ProjectUser> imported = {
        {"1a2b3c4d-0000-4000-8000-000000000001", "anna", "pw-anna-2", "pin-anna-2", false},
        {"1a2b3c4d-0000-4000-8000-000000000003", "carl", "pw-carl", "pin-carl", true},
        {"1a2b3c4d-0000-4000-8000-000000000004", "dora", "pw-dora", "pin-dora", true},
    };
    for (const auto& entry : ProjectWithUsers(oldGuid, previous))
        TestSupport::WriteFile(base / "0" / entry.name, entry.content);
    Start();
    ASSERT_TRUE(S().created);
    const fs::path store = Auth::UserManager::StoreFile();
    const std::string reconciled = TestSupport::ReadFile(store);
    ASSERT_TRUE(S().platform.GetUserManager().GetUserByName("ben").CheckPasswordAsHash("pin-ben", Auth::PinHash));

    const Bytes archive = TestArchive::Build(TestArchive::Format::Zip, ProjectWithUsers(newGuid, imported));
    const int writes = ImportInChild(archive, 0);
    ASSERT_GT(writes, 0);
    Start();
    ASSERT_EQ(TestSupport::ReadFile(store), reconciled);

    for (int killAt = 1; killAt <= writes; ++killAt) {
        SCOPED_TRACE("killed at store write " + std::to_string(killAt) + " of " + std::to_string(writes));
        ImportInChild(archive, killAt);
        // Whole: the store of the previous or of the imported project.
        EXPECT_FALSE(nlohmann::json::parse(TestSupport::ReadFile(store), nullptr, false).is_discarded());
        Start();
        EXPECT_EQ(S().Guid(), oldGuid);
        EXPECT_EQ(TestSupport::ReadFile(store), reconciled);
    }
}

} // namespace
} // namespace TransferTest
