#include "UserManager.h"

#include "DevicePath.h"
#include "Journal.h"
#include "JsonText.h"
#include "TempFile.h"

#include <boost/filesystem/operations.hpp>
#include <algorithm>
#include <fstream>
#include <functional>
#include <tuple>
#include <vector>
#include <utility>
#include <nlohmann/json.hpp>

namespace Auth {

namespace Internal {

bool User::IsValid() const
{
    if (!manager)
        return false;
    std::lock_guard lock(manager->mutex);
    return manager->Find(name) != manager->Entries().end();
}

std::vector<std::string> User::GetGroups(NamingScheme scheme) const
{
    std::vector<std::string> groups;
    if (!manager)
        return groups;
    std::lock_guard lock(manager->mutex);
    auto it = manager->Find(name);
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
    auto it = manager->Find(name);
    if (it == manager->Entries().end())
        return false;
    it->second.groups[group] = scheme;
    return manager->Changed();
}

bool User::RemoveFromGroup(const std::string& group)
{
    if (!manager)
        return false;
    StandIn::Record("Auth::User::RemoveFromGroup", name + ", " + group);
    std::lock_guard lock(manager->mutex);
    auto it = manager->Find(name);
    if (it == manager->Entries().end() || it->second.groups.erase(group) == 0)
        return false;
    return manager->Changed();
}

bool User::IsInGroup(const std::string& group) const
{
    if (!manager)
        return false;
    std::lock_guard lock(manager->mutex);
    auto it = manager->Find(name);
    return it != manager->Entries().end() && it->second.groups.count(group) != 0;
}

bool User::CheckPasswordAsHash(const std::string& hash, AuthType type) const
{
    if (!manager)
        return false;
    std::lock_guard lock(manager->mutex);
    auto it = manager->Find(name);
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
    auto it = manager->Find(name);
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
    auto it = manager->Find(name);
    if (it == manager->Entries().end())
        return false;
    it->second.hashes[type] = hash;
    return manager->Changed();
}

bool User::GetPasswordNeedsChangeByUser() const
{
    if (!manager)
        return false;
    std::lock_guard lock(manager->mutex);
    auto it = manager->Find(name);
    return it != manager->Entries().end() && it->second.passwordNeedsChange;
}

bool User::WritePasswordNeedsChangeByUser(bool value)
{
    if (!manager)
        return false;
    StandIn::Record("Auth::User::WritePasswordNeedsChangeByUser", name + ", " + (value ? "true" : "false"));
    std::lock_guard lock(manager->mutex);
    auto it = manager->Find(name);
    if (it == manager->Entries().end())
        return false;
    it->second.passwordNeedsChange = value;
    return manager->Changed();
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
    // Parsed from memory: the library reads a stream a character at a time.
    // Read in large pieces: a character at a time, a store of many users
    // took longer to read than to parse.
    std::string text;
    constexpr std::size_t piece = 64 * 1024;
    for (std::size_t filled = 0;;) {
        text.resize(filled + piece);
        in.read(text.data() + filled, piece);
        filled += static_cast<std::size_t>(in.gcount());
        if (!in) {
            text.resize(filled);
            break;
        }
    }
    // The store's own layout is read directly, many times faster than
    // through the library; any other text is read by the library.
    if (ReadStoreLayout(text, entries))
        return entries;
    entries.clear();
    const auto json = nlohmann::json::parse(text, nullptr, false);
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

std::map<std::string, UserManager::Entry>::iterator UserManager::Find(const std::string& name) const
{
    auto& all = Entries();
    if (!(hasLast && last->first == name)) {
        last = all.find(name);
        hasLast = last != all.end();
    }
    return last;
}

namespace {

// Reads JSON of the kinds the store's layout holds: objects, strings of the
// bytes StoreText writes as they are (no escapes, plain ASCII), the numbers
// 0 and 1, true and false. Each step answers false for any other text.
class LayoutReader {
public:
    explicit LayoutReader(std::string_view text) : text(text) {}

    // Takes the character when it comes next after white space.
    [[nodiscard]] bool Take(char c)
    {
        SkipSpace();
        if (at == text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    }

    // Takes the word when it comes next after white space; what follows it
    // is checked by the next step.
    [[nodiscard]] bool Word(std::string_view word)
    {
        SkipSpace();
        if (text.substr(at, word.size()) != word)
            return false;
        at += word.size();
        return true;
    }

    [[nodiscard]] bool String(std::string_view& value)
    {
        if (!Take('"'))
            return false;
        for (const std::size_t start = at; at < text.size(); ++at) {
            const auto byte = static_cast<unsigned char>(text[at]);
            if (byte == '"') {
                value = text.substr(start, at++ - start);
                return true;
            }
            if (byte < 0x20 || byte >= 0x80 || byte == '\\')
                return false;
        }
        return false;
    }

    // The key, then its colon.
    [[nodiscard]] bool Key(std::string_view expected)
    {
        std::string_view key;
        return String(key) && key == expected && Take(':');
    }

    // An object: `member` reads each member's value after its key and colon.
    template <class Member>
    [[nodiscard]] bool Object(Member&& member)
    {
        if (!Take('{'))
            return false;
        if (Take('}'))
            return true;
        do {
            std::string_view key;
            if (!String(key) || !Take(':') || !member(key))
                return false;
        } while (Take(','));
        return Take('}');
    }

    [[nodiscard]] bool AtEnd()
    {
        SkipSpace();
        return at == text.size();
    }

private:
    void SkipSpace()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
            ++at;
    }

    std::string_view text;
    std::size_t at = 0;
};

// A hash type's key as std::to_string writes it; false for any other text.
bool TypeKey(std::string_view key, int& type)
{
    if (key.empty() || key.size() > 9 || (key[0] == '0' && key.size() > 1))
        return false;
    type = 0;
    for (const char c : key) {
        if (c < '0' || c > '9')
            return false;
        type = type * 10 + (c - '0');
    }
    return true;
}

// Adds the member unless the map has its key; false when it has. StoreText
// writes the keys in the map's order, so the member usually goes last, where
// the hint spares the search.
template <class Map, class Key, class... Value>
bool EmplaceNew(Map& map, const Key& key, Value&&... value)
{
    if (map.empty() || std::less<>()(map.rbegin()->first, key)) {
        map.emplace_hint(map.end(), std::piecewise_construct, std::forward_as_tuple(key),
                         std::forward_as_tuple(std::forward<Value>(value)...));
        return true;
    }
    return map.emplace(key, std::forward<Value>(value)...).second;
}

} // namespace

bool UserManager::ReadStoreLayout(std::string_view text, std::map<std::string, Entry>& read)
{
    LayoutReader reader(text);
    // The keys of an entry in the order StoreText writes them; a name, group
    // or type given twice goes to the library, which keeps the last one.
    const bool object = reader.Object([&](std::string_view name) {
        Entry entry;
        const bool members =
            reader.Take('{') && reader.Key("groups") && reader.Object([&](std::string_view group) {
                NamingScheme scheme = Project;
                if (reader.Word("1"))
                    scheme = System;
                else if (!reader.Word("0"))
                    return false;
                return EmplaceNew(entry.groups, group, scheme);
            }) &&
            reader.Take(',') && reader.Key("hashes") && reader.Object([&](std::string_view key) {
                int type = 0;
                std::string_view hash;
                return TypeKey(key, type) && reader.String(hash) && EmplaceNew(entry.hashes, type, hash);
            }) &&
            reader.Take(',') && reader.Key("passwordNeedsChange");
        if (!members)
            return false;
        if (reader.Word("true"))
            entry.passwordNeedsChange = true;
        else if (!reader.Word("false"))
            return false;
        return reader.Take('}') && EmplaceNew(read, name, std::move(entry));
    });
    return object && reader.AtEnd();
}

UserManager::Batch::Batch(UserManager& manager) : manager(manager)
{
    std::lock_guard lock(manager.mutex);
    ++manager.batches;
}

UserManager::Batch::~Batch()
{
    // A caller that must know whether the changes reached the file calls
    // Close; here the write can only be tried.
    if (!closed)
        static_cast<void>(Close());
}

bool UserManager::Batch::Close()
{
    std::lock_guard lock(manager.mutex);
    if (std::exchange(closed, true))
        return true;
    if (--manager.batches > 0 || !manager.pending)
        return true;
    return manager.Write();
}

bool UserManager::Changed()
{
    if (batches > 0) {
        pending = true;
        return true;
    }
    return Write();
}

bool UserManager::Write()
{
    // A store that could not be written stays pending, so that the end of
    // the next batch writes it even without a change of its own.
    pending = !Persist();
    return !pending;
}

namespace {

// A JSON string as StandIn::JsonText writes it: plain ASCII as it is, any
// other text through the library, which escapes it and replaces bytes that
// are not UTF-8.
void AppendJsonString(std::string& out, const std::string& text)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
    });
    if (!plain) {
        out += StandIn::JsonText(nlohmann::json(text));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// The members of one object at that depth, each written by `value`, in the
// layout of StandIn::JsonText with an indent of 2; the keys in the order of
// the map, which is the library's order of object keys.
template <class Map, class Key, class Value>
void AppendJsonObject(std::string& out, int depth, const Map& map, Key&& key, Value&& value)
{
    if (map.empty()) {
        out += "{}";
        return;
    }
    out += "{\n";
    bool first = true;
    for (const auto& member : map) {
        if (!std::exchange(first, false))
            out += ",\n";
        out.append(2 * (depth + 1), ' ');
        AppendJsonString(out, key(member));
        out += ": ";
        value(member);
    }
    out += '\n';
    out.append(2 * depth, ' ');
    out += '}';
}

} // namespace

// The store's text is built directly, without a JSON tree of every entry:
// the same text as StandIn::JsonText(json, 2) of the entries, for a fraction
// of the time a store of many users takes that way.
std::string UserManager::StoreText() const
{
    std::string text;
    // Room for the whole text at once (a little more than it takes): grown
    // step by step, a store of many users was copied over and over.
    std::size_t size = 2;
    for (const auto& [name, entry] : entries) {
        size += name.size() + 96;
        for (const auto& group : entry.groups)
            size += group.first.size() + 16;
        for (const auto& hash : entry.hashes)
            size += hash.second.size() + 24;
    }
    text.reserve(size);
    const auto firstOf = [](const auto& member) -> const std::string& { return member.first; };
    AppendJsonObject(text, 0, entries, firstOf, [&](const auto& user) {
        const Entry& entry = user.second;
        // The keys of an entry in the library's (byte) order.
        text += "{\n    \"groups\": ";
        AppendJsonObject(text, 2, entry.groups, firstOf,
                         [&](const auto& group) { text += std::to_string(static_cast<int>(group.second)); });
        text += ",\n    \"hashes\": ";
        // Hash types are keyed by their decimal text, in that text's order;
        // for types of one digit that is the map's order.
        const auto typeText = [](const auto& hash) { return std::to_string(hash.first); };
        if (entry.hashes.empty() || (entry.hashes.begin()->first >= 0 && entry.hashes.rbegin()->first <= 9)) {
            AppendJsonObject(text, 2, entry.hashes, typeText,
                             [&](const auto& hash) { AppendJsonString(text, hash.second); });
        } else {
            std::vector<std::pair<std::string, const std::string*>> hashes;
            hashes.reserve(entry.hashes.size());
            for (const auto& [type, hash] : entry.hashes)
                hashes.emplace_back(std::to_string(type), &hash);
            std::sort(hashes.begin(), hashes.end());
            AppendJsonObject(text, 2, hashes, firstOf,
                             [&](const auto& hash) { AppendJsonString(text, *hash.second); });
        }
        text += ",\n    \"passwordNeedsChange\": ";
        text += entry.passwordNeedsChange ? "true" : "false";
        text += "\n  }";
    });
    return text;
}

bool UserManager::Persist() const
{
    // Written to a private temporary file first and renamed over the store,
    // so that a crash leaves the old or the new store, readable by the owner only.
    if (beforeStoreWrite)
        beforeStoreWrite();
    const auto file = StoreFile();
    boost::system::error_code ec;
    boost::filesystem::create_directories(file.parent_path(), ec);
    return Lurn::ReplaceFileContent(file, StoreText(), 0600);
}

std::map<std::string, User> UserManager::GetUsers(NamingScheme) const
{
    std::lock_guard lock(mutex);
    std::map<std::string, User> users;
    for (const auto& entry : Entries())
        users.emplace_hint(users.end(), entry.first, User(const_cast<UserManager*>(this), entry.first));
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
    return Changed();
}

bool UserManager::DelUser(const User& user)
{
    StandIn::Record("Auth::UserManager::DelUser", user.GetName());
    std::lock_guard lock(mutex);
    hasLast = false;
    if (Entries().erase(user.GetName()) == 0)
        return false;
    return Changed();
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
