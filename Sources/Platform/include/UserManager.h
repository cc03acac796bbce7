#pragma once
// The host's user store and the rights that tell planning-tool users from others.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Auth {

// Groups of the store belong to the project's naming or to the system's.
enum NamingScheme : int { Project = 0, System = 1 };

class UserManager;

namespace Internal {

// A value handle to one entry of the store; invalid when the store has no
// entry of that name (any more).
class User {
public:
    User() = default;
    bool IsValid() const;
    const std::string& GetName() const { return name; }
    // The groups joined with that scheme.
    std::vector<std::string> GetGroups(NamingScheme scheme) const;
    bool AddToGroup(const std::string& group, NamingScheme scheme);
    bool RemoveFromGroup(const std::string& group);
    bool IsInGroup(const std::string& group) const;

protected:
    friend class Auth::UserManager;
    User(UserManager* manager, std::string name) : manager(manager), name(std::move(name)) {}
    UserManager* manager = nullptr;
    std::string name;
};

} // namespace Internal

class User : public Internal::User {
public:
    User() = default;

private:
    friend class UserManager;
    User(UserManager* manager, std::string name) : Internal::User(manager, std::move(name)) {}
};

class UserManager {
public:
    // Every user of the store by name (the scheme selects nothing in the stand-in).
    std::map<std::string, User> GetUsers(NamingScheme scheme) const;
    // Invalid when there is no user of that name.
    User GetUserByName(const std::string& name) const;
    bool AddUser(const std::string& name, NamingScheme scheme);
    bool DelUser(const User& user);

    // Stand-in control: AddUser refuses while false.
    bool addUserResult = true;

private:
    friend class Internal::User;
    struct Entry {
        std::map<std::string, NamingScheme> groups;
    };
    mutable std::mutex mutex;
    std::map<std::string, Entry> entries;
};

} // namespace Auth

namespace Lurn {

// Which users the planning tool manages and which are system users.
class UserRights {
public:
    // Default: a member of "/EBO".
    bool CheckEbo(const Auth::Internal::User& user) const;
    // Default: a member of "/System".
    bool CheckSystem(const Auth::Internal::User& user) const;

    // Stand-in controls: replace the predicates.
    std::function<bool(const Auth::Internal::User&)> checkEbo;
    std::function<bool(const Auth::Internal::User&)> checkSystem;
};

} // namespace Lurn
