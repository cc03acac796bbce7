/*
 * A counted lock built from a mutex, a condition variable and the token of the holding thread.
 * Acquire waits until the lock is free or already belongs to the caller, then adds a hold; the
 * release of the last hold clears the owner and wakes the waiters. The internal mutex is held just
 * for these state changes, not for the time a hold lasts.
 */
#include "Core/FileModificationAccess.h"

namespace Lurn {

namespace {
// Tokens start at 1, so an owner of 0 matches no thread.
std::uint64_t CurrentThreadToken()
{
    static std::atomic<std::uint64_t> next{0};
    thread_local const std::uint64_t token = ++next;
    return token;
}
} // namespace

void FileModificationAccess::Acquire(bool afterActivation)
{
    std::unique_lock lock(mutex);
    const auto self = CurrentThreadToken();
    // A holder calling again goes from count 1 to 2 and then needs two releases. With
    // afterActivation even the holder waits while an activation runs.
    released.wait(lock, [&] {
        return (count.load() == 0 || owner == self) && (!afterActivation || activations == 0);
    });
    owner = self;
    count.fetch_add(1);
}

FileModificationAccess::LockGuard FileModificationAccess::GetLockGuardAfterActivation()
{
    // The hold is already counted, so the tagged constructor wraps it without acquiring again.
    Acquire(true);
    return LockGuard(*this, LockGuard::Taken{});
}

std::optional<FileModificationAccess::LockGuard> FileModificationAccess::TryGetLockGuard()
{
    {
        std::lock_guard lock(mutex);
        // Unlike Acquire, this refuses the holding thread too.
        if (count.load() != 0 || activations != 0)
            return std::nullopt;
        owner = CurrentThreadToken();
        count.fetch_add(1);
    }
    return LockGuard(*this, LockGuard::Taken{});
}

FileModificationAccess::Activation::Activation(FileModificationAccess& a) : access(a)
{
    std::lock_guard lock(a.mutex);
    ++a.activations;
}

FileModificationAccess::Activation::~Activation()
{
    std::lock_guard lock(access.mutex);
    --access.activations;
    access.released.notify_all();
}

void FileModificationAccess::ReleaseOne()
{
    std::lock_guard lock(mutex);
    // Keeps the unsigned count from wrapping below zero when TryUnlock has already let the hold
    // go.
    if (count.load() == 0)
        return;
    if (count.fetch_sub(1) == 1) {
        owner = 0;
        // Wakes the whole group, since a single woken waiter might still have to wait for an
        // activation.
        released.notify_all();
    }
}

void FileModificationAccess::Adopt()
{
    std::lock_guard lock(mutex);
    if (count.load() != 0)
        owner = CurrentThreadToken();
}

bool FileModificationAccess::TryUnlock()
{
    std::lock_guard lock(mutex);
    if (count.load() == 0)
        return false;
    if (count.fetch_sub(1) == 1) {
        owner = 0;
        released.notify_all();
    }
    return true;
}

void FileModificationAccess::Lock()
{
    Acquire();
}

FileModificationAccess::LockGuard::LockGuard(FileModificationAccess& a) : access(&a)
{
    a.Acquire();
}

FileModificationAccess::LockGuard::~LockGuard()
{
    Release();
}

FileModificationAccess::LockGuard::LockGuard(LockGuard&& other) noexcept : access(other.access)
{
    other.access = nullptr;
}

FileModificationAccess::LockGuard& FileModificationAccess::LockGuard::operator=(LockGuard&& other) noexcept
{
    if (this != &other) {
        Release();
        access = other.access;
        other.access = nullptr;
    }
    return *this;
}

void FileModificationAccess::LockGuard::AdoptCurrentThread()
{
    if (access)
        access->Adopt();
}

void FileModificationAccess::LockGuard::Release()
{
    if (access) {
        access->ReleaseOne();
        // Makes a later Release, or the destructor, do nothing.
        access = nullptr;
    }
}

} // namespace Lurn
