#pragma once
// The host's user store and the rights that tell planning-tool users from others.

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Auth {

// Groups of the store belong to the project's naming or to the system's.
enum NamingScheme : int { Project = 0, System = 1 };

// What a stored credential is: the password or PIN, each also as a hash.
enum AuthType : int { Password = 0, Pin = 1, PasswordHash = 2, PinHash = 3 };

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
    // The changing calls answer false as UserManager::AddUser does.
    bool AddToGroup(const std::string& group, NamingScheme scheme);
    bool RemoveFromGroup(const std::string& group);
    bool IsInGroup(const std::string& group) const;
    // True when the store holds exactly this hash for the type.
    bool CheckPasswordAsHash(const std::string& hash, AuthType type) const;
    // The stored hash of the type; empty when there is none.
    std::string GetPasswordAsHash(AuthType type) const;
    // Stores the hash for the type; the journal records the type and the
    // flag, never the hash.
    bool SetPasswordAsHash(const std::string& hash, AuthType type, bool flag);
    bool GetPasswordNeedsChangeByUser() const;
    bool WritePasswordNeedsChangeByUser(bool value);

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
    // The changing calls answer false also when the store file could not
    // be written (outside a batch); the change is then kept in memory only.
    bool AddUser(const std::string& name, NamingScheme scheme);
    bool DelUser(const User& user);

    // The store is kept in this file below the device root (password and
    // PIN hashes only), read at first use and written after every change
    // that no batch holds back.
    static boost::filesystem::path StoreFile();

    // Ours, not the platform's: while a batch lives, the changes are kept in
    // memory and the file is written once, when the outermost batch ends, so
    // that a kill leaves the store as it was before the batch or after it.
    // Batches nest; the changes are visible through the manager at once.
    // Inside a batch the changing calls answer true for what they change;
    // whether it reached the file tells the outermost batch's Close.
    class [[nodiscard]] Batch {
    public:
        explicit Batch(UserManager& manager);
        // Writes what the batch holds when Close was not called.
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // Ends the batch: the outermost one writes the changes it holds and
        // answers whether they were written; an inner one leaves the write to
        // the outer one and answers true. Later calls answer true.
        [[nodiscard]] bool Close();

    private:
        UserManager& manager;
        bool closed = false;
    };

    // Stand-in control: AddUser refuses while false.
    bool addUserResult = true;
    // Stand-in control: called before every write of the store file.
    std::function<void()> beforeStoreWrite;

private:
    friend class Internal::User;
    struct Entry {
        std::map<std::string, NamingScheme> groups;
        std::map<int, std::string> hashes;
        bool passwordNeedsChange = false;
    };
    // The entries, read from the store file at first use; callers hold the mutex.
    std::map<std::string, Entry>& Entries() const;
    // The entry of that name, or the entries' end; callers hold the mutex.
    // A handle's calls come many at a time for one user: the entry found
    // last is kept, so that they do not each search all entries.
    std::map<std::string, Entry>::iterator Find(const std::string& name) const;
    // The entries of a store text in the layout StoreText writes (plain
    // ASCII texts, any JSON white space); false for any other text, which
    // the JSON library then reads.
    [[nodiscard]] static bool ReadStoreLayout(std::string_view text, std::map<std::string, Entry>& read);
    // After a change: writes the store, or notes the change for the batch.
    // False when the write failed; the change stays in memory then, so the
    // store answers with it until the next start, which shows the file.
    [[nodiscard]] bool Changed();
    // Writes the store and notes whether it is still to be written.
    [[nodiscard]] bool Write();
    // Writes the store file; false when it was not written.
    [[nodiscard]] bool Persist() const;
    // The store file's text: the entries as JSON, indented by 2.
    std::string StoreText() const;
    mutable std::mutex mutex;
    mutable bool loaded = false;
    mutable std::map<std::string, Entry> entries;
    // The entry Find found last; dropped when an entry is deleted.
    mutable std::map<std::string, Entry>::iterator last;
    mutable bool hasLast = false;
    int batches = 0;
    // Changes the file does not hold yet.
    bool pending = false;
};

// Rights of principals ("//" + user name) on one object. Without an entry
// for a user nothing is allowed.
class ObjectRights {
public:
    void SetRights(const UserManager& manager, const std::string& principal, std::uint32_t allowed,
                   std::uint32_t denied);
    // True when the user's entry allows all of the mask and denies none of it.
    bool CheckRights(const Internal::User& user, std::uint32_t mask) const;
    struct Entry {
        std::uint32_t allowed = 0;
        std::uint32_t denied = 0;
    };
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
