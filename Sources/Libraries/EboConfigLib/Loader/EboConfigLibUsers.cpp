// The project's users and user groups: their records for the reconciliation
// and their objects in the object model.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/ObjectFile.h"
#include "Loader/WalkSupport.h"
#include "ReleaseRoom.h"
#include "ScopeExit.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace Lurn {

bool EboConfigLib::ProcessUsers(const IXmlFileLoader& folder)
{
    userWalk.usersWalkIncomplete = false;
    userWalk.userGroupFolders.clear();
    // Every user file looks its object up by name: one index for the walk
    // spares a search through all users per file.
    const auto domRoot = domAccess ? domAccess->GetDomRoot() : nullptr;
    if (const auto users = domRoot ? domRoot->GetUsers_ptr() : nullptr)
        userWalk.usersByName = Walk::IndexByName(*users, AmoType::User);
    const ScopeExit dropIndex([this] { userWalk.usersByName.reset(); });
    bool finished = false;
    const Reporter report(__func__, errorContainer);
    // The groups step belongs to the user's reader and reports under its name.
    const Reporter groupsStep("ProcessUser", errorContainer);
    const bool result = Walk::GuardFilesystem(
        report,
        [&] {
            if (!Walk::ForEachFile(folder, report, [&](const FileIterator& file) { return ProcessUser(file); }))
                return false;
            finished = true;
            // Memberships are bound once every user has its record, so that
            // the outcome does not depend on the order of the listing. The
            // folders in the order of their texts: comparing paths element
            // by element took many times as long.
            std::sort(userWalk.userGroupFolders.begin(), userWalk.userGroupFolders.end(),
                      [](const auto& a, const auto& b) { return a->Path().native() < b->Path().native(); });
            for (const auto& groups : userWalk.userGroupFolders) {
                const bool added = Walk::GuardFilesystem(groupsStep, [&] { return AddGroupsToUser(*groups); });
                if (!added)
                    return false;
            }
            return true;
        },
        true);
    // With its room: one folder per user, not needed after the walk.
    ReleaseRoom(userWalk.userGroupFolders);
    if (!finished && result) {
        userWalk.usersWalkIncomplete = true;
        report.Log(LogLevel::Warning, "The users folder was not read to its end; no user will be deleted.");
    }
    return result;
}

bool EboConfigLib::ProcessUser(const FileIterator& file)
{
    const Reporter report(__func__, errorContainer);
    const auto opened =
        Walk::Open(*this, file, report, Walk::ConfigurationOpening(Processor::tagUser, file));
    if (!opened)
        return false;
    const auto root = opened->root;
    const std::string& entityId = opened->entityId;
    const std::string& name = opened->logicalName;
    if (std::find(FORBIDDEN_USER_NAMES.begin(), FORBIDDEN_USER_NAMES.end(), name) != FORBIDDEN_USER_NAMES.end()) {
        report.Error("User has forbidden name: " + name);
        return false;
    }

    EboUser record;
    record.logicalName = name;
    record.pinCode = root.child_value(Processor::tagPinCode);
    record.password = root.child_value(Processor::tagPassword);
    const std::string_view mustChange = root.child_value(Processor::tagPasswordNeedsChangeByUser);
    record.passwordNeedsChangeByUser = !mustChange.empty() && mustChange.substr(0, 5) != "false";
    record.resetPinCode = Walk::AsBool(root.child(Processor::tagResetPinCode));

    // The user's folder is opened once, and what lies in it is looked up
    // there: a link in its place is not followed.
    const auto folder = GetAppropriateDirectoryPath(file.Path());
    const auto own = file.Directory(folder);
    // Most users have no reset folder: reading the open folder's few names
    // costs less than a failing open.
    if (own)
        own->ExpectLookups();
    // The password is reset only for a user associated with this device.
    if (auto devices = own ? own->Directory(folder / "applychangedpassword") : nullptr) {
        Walk::ForEachAssociation(*this, *devices, report, [&](const FileIterator&, const auto& ends) {
            const auto& device = ends[0].cat == "device" ? ends[0] : ends[1];
            {
                std::shared_lock lock(deviceMapMutex);
                const auto it = deviceMap.find(device.uid);
                if (it == deviceMap.end() || it->second.logicalName != projectWalk.relatedDeviceId)
                    return true;
            }
            report.Log(LogLevel::Info,
                       "User to device association exists for user '" + name + "', parsing resetPassword element.");
            record.resetPassword = Walk::AsBool(root.child(Processor::tagResetPassword));
            return false;
        });
    }
    AddEboUser(entityId, std::move(record));

    const auto domRoot = domAccess->GetDomRoot();
    const auto users = domRoot ? domRoot->GetUsers_ptr() : nullptr;
    if (users) {
        auto user = std::dynamic_pointer_cast<AmoUser>(
            Walk::FindByName(*users, userWalk.usersByName, name, AmoType::User));
        if (!user) {
            user = users->AddUser_ptr(0xFFFFFFFF, name);
            if (user && userWalk.usersByName)
                userWalk.usersByName->emplace(name, user);
        }
        if (user) {
            user->SetDisplayName(GetValueFromXml(root, Processor::tagEntityName, false));
            user->removable = Walk::AsBool(root.child(Processor::tagRemovable));
            user->builtInType = root.child_value(Processor::tagBuiltInType);
            ExtractParameterSetFromXmlDocument(opened->document, user->GetObjectID(), user);
            if (!Walk::Record(*this, file, report, entityId, user->GetObjectID(), users->GetObjectID()))
                return false;
        }
    }

    // The groups folder is listed now, while its lookup is at hand, and its
    // associations are read after the last user file.
    return Walk::GuardFilesystem(report, [&] {
        if (auto groups = own ? file.Directory(folder / "groups") : nullptr) {
            groups->ReadAhead();
            userWalk.userGroupFolders.push_back(std::move(groups));
        }
        return true;
    });
}

bool EboConfigLib::AddGroupsToUser(const IXmlFileLoader& folder)
{
    const Reporter report(__func__, errorContainer);
    return Walk::GuardFilesystem(report, [&] {
        return Walk::ForEachAssociation(*this, folder, report, [&](const FileIterator& file, const auto& ends) {
            const AssociationEntry* user = nullptr;
            const AssociationEntry* group = nullptr;
            if (ends[0].cat == "user" && ends[1].cat == "usergroup") {
                user = &ends[0];
                group = &ends[1];
            } else if (ends[1].cat == "user" && ends[0].cat == "usergroup") {
                user = &ends[1];
                group = &ends[0];
            } else {
                report.Error("User-Usergroup association not found in " + file.Path().string());
                return false;
            }
            const auto record = userWalk.eboUsers.find(user->uid);
            if (record == userWalk.eboUsers.end()) {
                report.Error("User not found with ID " + user->uid);
                return false;
            }
            // A group named twice is kept once.
            auto& groups = record->second.groups;
            if (std::find(groups.begin(), groups.end(), group->uid) == groups.end())
                groups.push_back(group->uid);
            return true;
        });
    });
}

bool EboConfigLib::ProcessUserGroups(const IXmlFileLoader& folder)
{
    const Reporter report(__func__, errorContainer);
    return Walk::GuardFilesystem(
        report,
        [&] {
            return Walk::ForEachFile(folder, report, [&](const FileIterator& file) { return ProcessUserGroup(file); });
        },
        true);
}

bool EboConfigLib::ProcessUserGroup(const FileIterator& file)
{
    const Reporter report(__func__, errorContainer);
    const auto opened =
        Walk::Open(*this, file, report, Walk::ConfigurationOpening(Processor::tagUserGroup, file));
    if (!opened)
        return false;
    const std::string& entityId = opened->entityId;
    const std::string& name = opened->logicalName;
    if (!userWalk.eboGroups.emplace(entityId, EboGroup{name}).second) {
        // The load fails here, so the answer must say why.
        report.Error("error adding to ebo groups");
        return false;
    }

    const auto domRoot = domAccess->GetDomRoot();
    const auto groups = domRoot ? domRoot->GetGroups_ptr() : nullptr;
    std::shared_ptr<AmoGroup> group;
    if (groups) {
        group = std::dynamic_pointer_cast<AmoGroup>(groups->GetObjectByName_ptr(name, AmoType::Group));
        if (!group)
            group = groups->AddGroup_ptr(0xFFFFFFFF, name);
    }
    if (!group) {
        report.Log(LogLevel::Error, "could not create group");
        return true;
    }
    if (!Walk::Record(*this, file, report, entityId, group->GetObjectID(), groups->GetObjectID()))
        return false;
    return true;
}

} // namespace Lurn
