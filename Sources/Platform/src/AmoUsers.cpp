// Users and groups of the object model and their links.

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "Journal.h"

#include <algorithm>

namespace {

// The lister's link to an object by id, reported to the object map.
bool AddId(const AmoObject& lister, AmoLinkedIds& ids, std::uint32_t id)
{
    if (!ids.Add(id))
        return false;
    if (const auto map = lister.container.lock())
        map->Listed(lister, id);
    return true;
}

bool RemoveId(const AmoObject& lister, AmoLinkedIds& ids, std::uint32_t id)
{
    if (!ids.Remove(id))
        return false;
    if (const auto map = lister.container.lock())
        map->Unlisted(lister, id);
    return true;
}

} // namespace

bool AmoUser::AddGroup(std::uint32_t groupId) { return AddId(*this, groups, groupId); }
bool AmoUser::DelGroup(std::uint32_t groupId) { return RemoveId(*this, groups, groupId); }
bool AmoGroup::AddUser(std::uint32_t userId) { return AddId(*this, users, userId); }
bool AmoGroup::DelUser(std::uint32_t userId) { return RemoveId(*this, users, userId); }

bool AmoLinkedIds::Add(std::uint32_t id)
{
    if (id == AMO_INVALID_ID || Find(id) >= 0)
        return false;
    ids.push_back(id);
    if (index)
        index->positions.emplace(id, ids.size() - 1);
    else if (ids.size() >= indexFrom)
        Reindex();
    return true;
}

bool AmoLinkedIds::Remove(std::uint32_t id)
{
    const std::ptrdiff_t at = Find(id);
    if (at < 0)
        return false;
    if (!index) {
        ids.erase(ids.begin() + at);
        return true;
    }
    index->positions.erase(id);
    ids[static_cast<std::size_t>(at)] = AMO_INVALID_ID;
    // The gaps are closed in one pass once they are as many as the ids.
    if (++index->gaps * 2 >= ids.size())
        Reindex();
    return true;
}

std::vector<std::uint32_t> AmoLinkedIds::Ids() const
{
    if (!index || index->gaps == 0)
        return ids;
    std::vector<std::uint32_t> result;
    result.reserve(ids.size() - index->gaps);
    for (const auto id : ids)
        if (id != AMO_INVALID_ID)
            result.push_back(id);
    return result;
}

std::ptrdiff_t AmoLinkedIds::Find(std::uint32_t id) const
{
    if (index) {
        const auto it = index->positions.find(id);
        return it == index->positions.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
    }
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : it - ids.begin();
}

void AmoLinkedIds::Reindex()
{
    std::erase(ids, AMO_INVALID_ID);
    if (ids.size() < indexFrom) {
        index.reset();
        return;
    }
    if (!index)
        index = std::make_unique<Index>();
    index->gaps = 0;
    index->positions.clear();
    for (std::size_t i = 0; i < ids.size(); ++i)
        index->positions.emplace(ids[i], i);
}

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
