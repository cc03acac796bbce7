// Users and groups of the object model and their links.

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "Journal.h"

#include <algorithm>

namespace {

// The lister's link to an object by id, reported to the object map.
bool AddId(const AmoObject& lister, std::vector<std::uint32_t>& ids, std::uint32_t id)
{
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
        return false;
    ids.push_back(id);
    if (const auto map = lister.container.lock())
        map->Listed(lister, id);
    return true;
}

bool RemoveId(const AmoObject& lister, std::vector<std::uint32_t>& ids, std::uint32_t id)
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end())
        return false;
    ids.erase(it);
    if (const auto map = lister.container.lock())
        map->Unlisted(lister, id);
    return true;
}

} // namespace

bool AmoUser::AddGroup(std::uint32_t groupId) { return AddId(*this, groups, groupId); }
bool AmoUser::DelGroup(std::uint32_t groupId) { return RemoveId(*this, groups, groupId); }
bool AmoGroup::AddUser(std::uint32_t userId) { return AddId(*this, users, userId); }
bool AmoGroup::DelUser(std::uint32_t userId) { return RemoveId(*this, users, userId); }

std::string AmoUser::GetPasswordHash() const
{
    // The store is written after every change, so a fresh view of it holds
    // what every other one wrote.
    const Auth::UserManager store;
    return store.GetUserByName(GetName()).GetPasswordAsHash(Auth::Password);
}

std::shared_ptr<AmoUser> AmoUsers::AddUser_ptr(std::uint32_t id, const std::string& name)
{
    StandIn::Record("AmoUsers::AddUser_ptr", name);
    return CreateMember<AmoUser>(id, name);
}

std::shared_ptr<AmoGroup> AmoGroups::AddGroup_ptr(std::uint32_t id, const std::string& name)
{
    StandIn::Record("AmoGroups::AddGroup_ptr", name);
    return CreateMember<AmoGroup>(id, name);
}
