// Makes the platform's user store follow the project's users: hashes, the
// must-change flag, group memberships and the removal of planning-tool users
// that the project no longer has. Only hash texts travel, and none is logged.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/WalkSupport.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "PathText.h"
#include "UserManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Lurn {

namespace {

void WriteWarning(const Reporter& report, const std::string& text, bool toContainer)
{
    if (toContainer)
        report.Warning(text);
    else
        report.Log(LogLevel::Warning, text);
}

// The project's hashes into the store. An empty hash means "not given": the
// stored one stays, so that no account ends up with an empty password or PIN.
void WriteHashes(const Reporter& report, Auth::User& user, const EboConfigLib::EboUser& record)
{
    const std::string& name = record.logicalName;
    if (record.password.empty()) {
        WriteWarning(report, "User \"" + name + "\" has no password in the project; the stored one is kept.", true);
    } else {
        const bool flag = !record.resetPassword || user.CheckPasswordAsHash(record.password, Auth::PasswordHash);
        user.SetPasswordAsHash(record.password, Auth::Password, flag);
        user.SetPasswordAsHash(record.password, Auth::PasswordHash, flag);
    }
    if (record.pinCode.empty()) {
        WriteWarning(report, "User \"" + name + "\" has no PIN in the project; the stored one is kept.", false);
    } else if (!record.resetPinCode) {
        if (!user.CheckPasswordAsHash(record.pinCode, Auth::PinHash)) {
            user.SetPasswordAsHash(record.pinCode, Auth::Pin, true);
            user.SetPasswordAsHash(record.pinCode, Auth::PinHash, true);
        }
    } else {
        const bool flag = user.CheckPasswordAsHash(record.pinCode, Auth::PinHash);
        user.SetPasswordAsHash(record.pinCode, Auth::Pin, flag);
        user.SetPasswordAsHash(record.pinCode, Auth::PinHash, flag);
    }
}

} // namespace

bool EboConfigLib::ProcessEboUsers()
{
    const Reporter report(__func__, errorContainer);
    const bool deleteMissingUsers = !userWalk.usersWalkIncomplete;
    userWalk.usersWalkIncomplete = false;
    if (!platform || !domAccess) {
        report.Error("Platform interface pointer must not be NULL.");
        return false;
    }
    auto& userManager = platform->GetUserManager();
    auto& userRights = platform->GetUserRights();
    // A user's changes come in several calls; the store takes all of them
    // in one write, so that a kill never leaves a user half made.
    Auth::UserManager::Batch batch(userManager);

    // The records in the order of their names, so that two loads of one
    // project change the store in the same order.
    std::vector<EboUser*> records;
    records.reserve(userWalk.eboUsers.size());
    for (auto& [entityId, record] : userWalk.eboUsers)
        records.push_back(&record);
    std::sort(records.begin(), records.end(),
              [](const EboUser* a, const EboUser* b) { return a->logicalName < b->logicalName; });

    // Every group must be known before the store changes, so that a broken
    // project leaves the store as it was.
    for (const auto* record : records)
        for (const auto& group : record->groups)
            if (userWalk.eboGroups.find(group) == userWalk.eboGroups.end()) {
                report.Error("Can't find group with ID " + group);
                return false;
            }

    // The store's planning-tool users in the order of their names (the
    // store's order), each marked once the project names it: those left
    // unmarked are deleted, in that order.
    std::vector<std::string> planningToolUsers;
    for (const auto& [name, user] : userManager.GetUsers(Auth::Project))
        if (userRights.CheckEbo(user))
            planningToolUsers.push_back(name);
    std::vector<bool> named(planningToolUsers.size(), false);
    const auto markNamed = [&](const std::string& name) {
        const auto at = std::lower_bound(planningToolUsers.begin(), planningToolUsers.end(), name);
        if (at != planningToolUsers.end() && *at == name)
            named[static_cast<std::size_t>(at - planningToolUsers.begin())] = true;
    };

    const auto root = domAccess->GetDomRoot();
    const auto amoUsers = root ? root->GetUsers_ptr() : nullptr;
    const auto amoGroups = root ? root->GetGroups_ptr() : nullptr;
    // Each record looks its object and those of its groups up by name: one
    // index for all of them.
    std::optional<std::unordered_map<std::string, std::shared_ptr<AmoObject>>> amoUsersByName, amoGroupsByName;
    if (amoUsers)
        amoUsersByName = Walk::IndexByName(*amoUsers, AmoType::User);
    if (amoGroups)
        amoGroupsByName = Walk::IndexByName(*amoGroups, AmoType::Group);

    for (auto* record : records) {
        const std::string& name = record->logicalName;
        auto user = userManager.GetUserByName(name);
        if (user.IsValid()) {
            markNamed(name);
            // A local or system account of the device that the planning tool
            // does not own: the project may not take it over.
            if (!userRights.CheckEbo(user)) {
                WriteWarning(report,
                             "User \"" + name +
                                 "\" is an account of the device that the project does not manage; skipped.",
                             true);
                continue;
            }
        } else {
            report.Log(LogLevel::Trace, [&] { return "Adding new user: \"" + name + "\""; });
            userManager.AddUser(name, Auth::Project);
            user = userManager.GetUserByName(name);
            if (!user.IsValid()) {
                report.Log(LogLevel::Warning, "Failed to add user \"" + name + "\"");
                continue;
            }
        }
        const bool systemUser = userRights.CheckSystem(user);
        const auto amoUser =
            amoUsers ? std::dynamic_pointer_cast<AmoUser>(Walk::FindByName(*amoUsers, amoUsersByName, name, AmoType::User))
                     : nullptr;

        if (systemUser) {
            WriteWarning(report, "The credentials of system user \"" + name + "\" are kept.", true);
        } else {
            WriteHashes(report, user, *record);
            if (user.GetPasswordNeedsChangeByUser() != record->passwordNeedsChangeByUser)
                user.WritePasswordNeedsChangeByUser(record->passwordNeedsChangeByUser);
            // The object model is built anew by every load, so its flag is set
            // also when the store already holds the project's value.
            if (amoUser)
                amoUser->SetPasswordNeedsChangeByUser(record->passwordNeedsChangeByUser);
        }

        // The store gives the groups in the order of their names, each once.
        std::vector<std::string> current = user.GetGroups(Auth::Project);
        std::erase(current, std::string());
        if (!userRights.CheckEbo(user)) {
            report.Log(LogLevel::Trace, [&] { return "Adding user \"" + name + "\" to group \"/EBO\""; });
            user.AddToGroup("/EBO", Auth::System);
        }
        for (const auto& groupId : record->groups) {
            const std::string& groupName = userWalk.eboGroups.at(groupId).logicalName;
            const auto amoGroup =
                amoGroups ? std::dynamic_pointer_cast<AmoGroup>(
                                Walk::FindByName(*amoGroups, amoGroupsByName, groupName, AmoType::Group))
                          : nullptr;
            const auto held = std::find(current.begin(), current.end(), groupName);
            if (held == current.end()) {
                user.AddToGroup(groupName, Auth::Project);
                report.Log(LogLevel::Trace,
                           [&] { return "Adding user \"" + name + "\" to group \"" + groupName + "\""; });
            } else {
                current.erase(held);
                report.Log(LogLevel::Trace,
                           [&] { return "User \"" + name + "\" already in group \"" + groupName + "\""; });
            }
            // The object model shows every membership the project gives, new or not.
            if (amoGroup && amoUser) {
                amoGroup->AddUser(amoUser->GetObjectID());
                amoUser->AddGroup(amoGroup->GetObjectID());
            }
        }

        if (systemUser) {
            report.Log(LogLevel::Trace, [&] { return "Skip removing old groups for SystemUser \"" + name + "\"."; });
            continue;
        }
        for (const auto& group : current) {
            report.Log(LogLevel::Trace, [&] { return "Removing user \"" + name + "\" from group \"" + group + "\""; });
            user.RemoveFromGroup(group);
        }
        if (!user.IsInGroup("Administrator"))
            record->restrictedUser = true;
    }

    const bool unnamedLeft = std::find(named.begin(), named.end(), false) != named.end();
    if (!deleteMissingUsers) {
        if (unnamedLeft)
            report.Log(LogLevel::Warning, "The users folder was read only in part; no user is deleted.");
    } else {
        for (std::size_t at = 0; at < planningToolUsers.size(); ++at) {
            if (named[at])
                continue;
            const std::string& name = planningToolUsers[at];
            auto user = userManager.GetUserByName(name);
            if (!user.IsValid() || userRights.CheckSystem(user))
                continue;
            report.Log(LogLevel::Trace, [&] { return "Deleting user: \"" + name + "\""; });
            userManager.DelUser(user);
        }
    }
    // The changes above are held by the batch: only its write tells whether
    // the next start sees them.
    if (!batch.Close()) {
        report.Error("Failed to write the user store " + Quoted(Auth::UserManager::StoreFile()) + ".");
        return false;
    }
    return true;
}

} // namespace Lurn
