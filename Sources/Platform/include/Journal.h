#pragma once
// The stand-in's call journal: every platform call that has an effect is
// recorded with its arguments (secrets masked), so that tests can assert
// which calls the plug-in made and in which order. It keeps the newest
// entries up to a limit, so that a long-running host does not grow with
// every load; sequence numbers go on counting across dropped entries.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace StandIn {

// A call's name, "Class::Method": a string literal, kept without a copy.
class CallName {
public:
    template <std::size_t N>
    consteval CallName(const char (&text)[N]) : text(text, N - 1)
    {
    }
    constexpr operator std::string_view() const { return text; }

private:
    std::string_view text;
};

struct JournalEntry {
    std::uint64_t sequence;
    std::thread::id thread;
    std::string_view call; // "Class::Method"
    std::string args;
};

class Journal {
public:
    static Journal& Instance();

    void Record(CallName call, std::string args = {});
    std::vector<JournalEntry> Entries() const;
    // The entries whose call is the given one, in order.
    std::vector<JournalEntry> Calls(std::string_view call) const;
    // "call(args)" texts of all entries, for order checks.
    std::vector<std::string> Texts() const;
    std::size_t Count(std::string_view call) const { return Calls(call).size(); }
    void Clear();
    // The most entries kept; the oldest go first. At least one.
    void SetLimit(std::size_t entries);
    static constexpr std::size_t defaultLimit = 65536;

private:
    // The entries oldest first, from `oldest` round to it again once the
    // limit is reached: the newest entry takes the oldest one's place.
    template <class Visit>
    void InOrder(Visit&& visit) const;

    mutable std::mutex mutex;
    std::vector<JournalEntry> entries;
    std::size_t oldest = 0;
    std::size_t limit = defaultLimit;
    std::uint64_t next = 0;
};

inline void Record(CallName call, std::string args = {})
{
    Journal::Instance().Record(call, std::move(args));
}

} // namespace StandIn
