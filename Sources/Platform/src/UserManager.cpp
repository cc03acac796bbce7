#include "UserManager.h"

#include "DevicePath.h"
#include "Journal.h"
#include "JsonText.h"
#include "TempFile.h"

#include <boost/filesystem/operations.hpp>
#include <fstream>
#include <utility>
#include <nlohmann/json.hpp>

namespace Auth {

namespace Internal {

bool User::IsValid() const
{
    if (!manager)
        return false;
    std::lock_guard lock(manager->mutex);
    return manager->Entries().count(name) != 0;
}

std::vector<std::string> User::GetGroups(NamingScheme scheme) const
{
    std::vector<std::string> groups;
    if (!manager)
        return groups;
    std::lock_guard lock(manager->mutex);
    auto it = manager->Entries().find(name);
    if (it != manager->Entries().end())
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
    auto it = manager->Entries().find(name);
    if (it == manager->Entries().end())
        return false;
    it->second.groups[group] = scheme;
    manager->Changed();
    return true;
}

bool User::RemoveFromGroup(const std::string& group)
{
    if (!manager)
        return false;
    StandIn::Record("Auth::User::RemoveFromGroup", name + ", " + group);
    std::lock_guard lock(manager->mutex);
    auto it = manager->Entries().find(name);
    if (it == manager->Entries().end() || it->second.groups.erase(group) == 0)
        return false;
    manager->Changed();
    return true;
}

bool User::IsInGroup(const std::string& group) const
{
    if (!manager)
        return false;
    std::lock_guard lock(manager->mutex);
    auto it = manager->Entries().find(name);
    return it != manager->Entries().end() && it->second.groups.count(group) != 0;
}

bool User::CheckPasswordAsHash(const std::string& hash, AuthType type) const
{
    if (!manager)
        return false;
    std::lock_guard lock(manager->mutex);
    auto it = manager->Entries().find(name);
    if (it == manager->Entries().end())
        return false;
    auto stored = it->second.hashes.find(type);
    return stored != it->second.hashes.end() && stored->second == hash;
}

std::string User::GetPasswordAsHash(AuthType type) const
{
    if (!manager)
        return {};
    std::lock_guard lock(manager->mutex);
    auto it = manager->Entries().find(name);
    if (it == manager->Entries().end())
        return {};
    auto stored = it->second.hashes.find(type);
    return stored == it->second.hashes.end() ? std::string() : stored->second;
}

bool User::SetPasswordAsHash(const std::string& hash, AuthType type, bool flag)
{
    if (!manager)
        return false;
    StandIn::Record("Auth::User::SetPasswordAsHash",
                    name + ", " + std::to_string(type) + ", " + (flag ? "true" : "false"));
    std::lock_guard lock(manager->mutex);
    auto it = manager->Entries().find(name);
    if (it == manager->Entries().end())
        return false;
    it->second.hashes[type] = hash;
    manager->Changed();
    return true;
}

bool User::GetPasswordNeedsChangeByUser() const
{
    if (!manager)
        return false;
    std::lock_guard lock(manager->mutex);
    auto it = manager->Entries().find(name);
    return it != manager->Entries().end() && it->second.passwordNeedsChange;
}

bool User::WritePasswordNeedsChangeByUser(bool value)
{
    if (!manager)
        return false;
    StandIn::Record("Auth::User::WritePasswordNeedsChangeByUser", name + ", " + (value ? "true" : "false"));
    std::lock_guard lock(manager->mutex);
    auto it = manager->Entries().find(name);
    if (it == manager->Entries().end())
        return false;
    it->second.passwordNeedsChange = value;
    manager->Changed();
    return true;
}

} // namespace Internal

boost::filesystem::path UserManager::StoreFile()
{
    return Lurn::DevicePath("/opt/lurn/etc/auth/users.json");
}

std::map<std::string, UserManager::Entry>& UserManager::Entries() const
{
    if (loaded)
        return entries;
    loaded = true;
    std::ifstream in(StoreFile().string(), std::ios::binary);
    if (!in)
        return entries;
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object())
        return entries;
    for (const auto& [userName, value] : json.items()) {
        Entry entry;
        entry.passwordNeedsChange = value.value("passwordNeedsChange", false);
        const auto groups = value.value("groups", nlohmann::json::object());
        for (const auto& [group, scheme] : groups.items())
            entry.groups[group] = scheme.get<int>() == System ? System : Project;
        const auto hashes = value.value("hashes", nlohmann::json::object());
        for (const auto& [type, hash] : hashes.items())
            entry.hashes[std::stoi(type)] = hash.get<std::string>();
        entries.emplace(userName, std::move(entry));
    }
    return entries;
}

UserManager::Batch::Batch(UserManager& manager) : manager(manager)
{
    std::lock_guard lock(manager.mutex);
    ++manager.batches;
}

UserManager::Batch::~Batch()
{
    std::lock_guard lock(manager.mutex);
    if (--manager.batches == 0 && std::exchange(manager.pending, false))
        manager.Persist();
}

void UserManager::Changed()
{
    if (batches > 0)
        pending = true;
    else
        Persist();
}

void UserManager::Persist() const
{
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [userName, entry] : entries) {
        auto& value = json[userName];
        value["passwordNeedsChange"] = entry.passwordNeedsChange;
        value["groups"] = nlohmann::json::object();
        for (const auto& [group, scheme] : entry.groups)
            value["groups"][group] = static_cast<int>(scheme);
        value["hashes"] = nlohmann::json::object();
        for (const auto& [type, hash] : entry.hashes)
            value["hashes"][std::to_string(type)] = hash;
    }
    // Written to a private temporary file first and renamed over the store,
    // so that a crash leaves the old or the new store, readable by the owner only.
    if (beforeStoreWrite)
        beforeStoreWrite();
    const auto file = StoreFile();
    boost::system::error_code ec;
    boost::filesystem::create_directories(file.parent_path(), ec);
    Lurn::ReplaceFileContent(file, StandIn::JsonText(json, 2), 0600);
}

std::map<std::string, User> UserManager::GetUsers(NamingScheme) const
{
    std::lock_guard lock(mutex);
    std::map<std::string, User> users;
    for (const auto& entry : Entries())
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
    if (!Entries().emplace(name, Entry{}).second)
        return false;
    Changed();
    return true;
}

bool UserManager::DelUser(const User& user)
{
    StandIn::Record("Auth::UserManager::DelUser", user.GetName());
    std::lock_guard lock(mutex);
    if (Entries().erase(user.GetName()) == 0)
        return false;
    Changed();
    return true;
}

void ObjectRights::SetRights(const UserManager&, const std::string& principal, std::uint32_t allowed,
                             std::uint32_t denied)
{
    StandIn::Record("Auth::ObjectRights::SetRights",
                    principal + ", " + std::to_string(allowed) + ", " + std::to_string(denied));
    entries[principal] = Entry{allowed, denied};
}

bool ObjectRights::CheckRights(const Internal::User& user, std::uint32_t mask) const
{
    const auto it = entries.find("//" + user.GetName());
    return it != entries.end() && (it->second.allowed & mask) == mask && (it->second.denied & mask) == 0;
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
