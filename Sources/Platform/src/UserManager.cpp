#include "UserManager.h"

#include "Journal.h"

namespace Auth {

namespace Internal {

bool User::IsValid() const
{
    if (!manager)
        return false;
    std::lock_guard lock(manager->mutex);
    return manager->entries.count(name) != 0;
}

std::vector<std::string> User::GetGroups(NamingScheme scheme) const
{
    std::vector<std::string> groups;
    if (!manager)
        return groups;
    std::lock_guard lock(manager->mutex);
    auto it = manager->entries.find(name);
    if (it != manager->entries.end())
        for (const auto& [group, groupScheme] : it->second.groups)
            if (groupScheme == scheme)
                groups.push_back(group);
    return groups;
}

bool User::AddToGroup(const std::string& group, NamingScheme scheme)
{
    if (!manager)
        return false;
    StandIn::Record("Auth::User::AddToGroup", name + ", " + group + ", " + std::to_string(scheme));
    std::lock_guard lock(manager->mutex);
    auto it = manager->entries.find(name);
    if (it == manager->entries.end())
        return false;
    it->second.groups[group] = scheme;
    return true;
}

bool User::RemoveFromGroup(const std::string& group)
{
    if (!manager)
        return false;
    StandIn::Record("Auth::User::RemoveFromGroup", name + ", " + group);
    std::lock_guard lock(manager->mutex);
    auto it = manager->entries.find(name);
    return it != manager->entries.end() && it->second.groups.erase(group) != 0;
}

bool User::IsInGroup(const std::string& group) const
{
    if (!manager)
        return false;
    std::lock_guard lock(manager->mutex);
    auto it = manager->entries.find(name);
    return it != manager->entries.end() && it->second.groups.count(group) != 0;
}

} // namespace Internal

std::map<std::string, User> UserManager::GetUsers(NamingScheme) const
{
    std::lock_guard lock(mutex);
    std::map<std::string, User> users;
    for (const auto& entry : entries)
        users.emplace(entry.first, User(const_cast<UserManager*>(this), entry.first));
    return users;
}

User UserManager::GetUserByName(const std::string& name) const
{
    return User(const_cast<UserManager*>(this), name);
}

bool UserManager::AddUser(const std::string& name, NamingScheme scheme)
{
    StandIn::Record("Auth::UserManager::AddUser", name + ", " + std::to_string(scheme));
    if (!addUserResult || name.empty())
        return false;
    std::lock_guard lock(mutex);
    return entries.emplace(name, Entry{}).second;
}

bool UserManager::DelUser(const User& user)
{
    StandIn::Record("Auth::UserManager::DelUser", user.GetName());
    std::lock_guard lock(mutex);
    return entries.erase(user.GetName()) != 0;
}

} // namespace Auth

namespace Lurn {

bool UserRights::CheckEbo(const Auth::Internal::User& user) const
{
    return checkEbo ? checkEbo(user) : user.IsInGroup("/EBO");
}

bool UserRights::CheckSystem(const Auth::Internal::User& user) const
{
    return checkSystem ? checkSystem(user) : user.IsInGroup("/System");
}

} // namespace Lurn
