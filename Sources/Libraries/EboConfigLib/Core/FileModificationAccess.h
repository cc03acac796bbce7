#pragma once
// The project lock: serialises imports, exports, backups, restores and the
// writing save hooks. It is re-entrant for the thread that holds it, counts
// its holds, and can be asked whether anyone holds it.
//
// A hold is not tied to a thread for its release: an import takes the lock
// on one host thread and may release it on another, and an export's hold
// travels with its stream. The holding side can move the re-entrance to the
// thread it now runs on with LockGuard::AdoptCurrentThread.
//
// An activation lets go of the lock while the platform's applications check
// a new project, so that they can save. From then until the activation
// ends, the save hooks take the lock as usual, but work on whole
// configuration directories stays out: restores wait for the activation to
// end (GetLockGuardAfterActivation) and the others are refused
// (TryGetLockGuard).
//
// The writers into the active configuration directory take the lock with
// GetWriteGuard, which also leaves the mark of writes there (WriteMark).

#include "Core/WriteMark.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <optional>

namespace Lurn {

class FileModificationAccess {
public:
    class LockGuard {
    public:
        explicit LockGuard(FileModificationAccess& access);
        ~LockGuard();
        LockGuard(LockGuard&& other) noexcept;
        LockGuard& operator=(LockGuard&& other) noexcept;
        LockGuard(const LockGuard&) = delete;
        LockGuard& operator=(const LockGuard&) = delete;

        [[nodiscard]] bool OwnsLock() const { return access != nullptr; }
        // Makes the calling thread the one that may take the lock again
        // without waiting (the hold moved to this thread).
        void AdoptCurrentThread();
        void Release();

    private:
        friend class FileModificationAccess;
        struct Taken {};
        LockGuard(FileModificationAccess& access, Taken) : access(&access) {}

        FileModificationAccess* access;
    };

    // Marks an activation from its construction to its end.
    class Activation {
    public:
        explicit Activation(FileModificationAccess& access);
        ~Activation();
        Activation(const Activation&) = delete;
        Activation& operator=(const Activation&) = delete;

    private:
        FileModificationAccess& access;
    };

    // Waits for the lock.
    LockGuard GetLockGuard() { return LockGuard(*this); }
    // Waits for the lock and makes sure of the mark of writes, for a writer
    // into the active configuration directory.
    LockGuard GetWriteGuard()
    {
        LockGuard guard(*this);
        (void)writeMark.Ensure(); // a mark that cannot be made fails no write
        return guard;
    }
    // The mark of writes; used under the lock only.
    WriteMark& Writes() { return writeMark; }
    // Waits for the lock and for a running activation to end.
    LockGuard GetLockGuardAfterActivation();
    // A hold only when nobody holds the lock and no activation runs.
    std::optional<LockGuard> TryGetLockGuard();
    // A snapshot: true while any hold exists, also the caller's own.
    [[nodiscard]] bool IsLocked() const { return count.load() != 0; }
    // Lets go of one hold; false (and nothing changes) when the lock is free.
    [[nodiscard]] bool TryUnlock();
    // Takes one hold (waits for it).
    void Lock();

    unsigned HoldCount() const { return count.load(); }

private:
    void Acquire(bool afterActivation = false);
    void ReleaseOne();
    void Adopt();

    mutable std::mutex mutex;
    std::condition_variable released;
    // The holding thread, by a token that is never reused (thread ids are).
    std::uint64_t owner = 0;
    std::atomic<unsigned> count{0};
    unsigned activations = 0;
    WriteMark writeMark;
};

} // namespace Lurn
