#include "Journal.h"

#include "Secrets.h"

#include <algorithm>

namespace StandIn {

Journal& Journal::Instance()
{
    static Journal journal;
    return journal;
}

void Journal::Record(CallName call, std::string text)
{
    // Every entry passes the one rule for secrets, whatever its caller wrote.
    std::string args = PrintableArguments(std::move(text));
    std::lock_guard lock(mutex);
    if (entries.size() < limit) {
        entries.push_back({next++, std::this_thread::get_id(), call, std::move(args)});
        return;
    }
    auto& slot = entries[oldest];
    slot.sequence = next++;
    slot.thread = std::this_thread::get_id();
    slot.call = call;
    slot.args.swap(args);
    oldest = (oldest + 1) % entries.size();
}

template <class Visit>
void Journal::InOrder(Visit&& visit) const
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        visit(entries[(oldest + i) % entries.size()]);
}

std::vector<JournalEntry> Journal::Entries() const
{
    std::lock_guard lock(mutex);
    std::vector<JournalEntry> ordered;
    ordered.reserve(entries.size());
    InOrder([&](const JournalEntry& e) { ordered.push_back(e); });
    return ordered;
}

std::vector<JournalEntry> Journal::Calls(std::string_view call) const
{
    std::lock_guard lock(mutex);
    std::vector<JournalEntry> found;
    InOrder([&](const JournalEntry& e) {
        if (e.call == call)
            found.push_back(e);
    });
    return found;
}

std::vector<std::string> Journal::Texts() const
{
    std::lock_guard lock(mutex);
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    InOrder([&](const JournalEntry& e) { texts.push_back(std::string(e.call) + "(" + e.args + ")"); });
    return texts;
}

void Journal::SetLimit(std::size_t most)
{
    std::lock_guard lock(mutex);
    limit = most == 0 ? 1 : most;
    // Oldest first again, then the oldest go.
    std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(oldest), entries.end());
    oldest = 0;
    if (entries.size() > limit)
        entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(limit));
}

void Journal::Clear()
{
    std::lock_guard lock(mutex);
    entries.clear();
    oldest = 0;
}

} // namespace StandIn
