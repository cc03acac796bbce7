#include "Journal.h"

namespace StandIn {

Journal& Journal::Instance()
{
    static Journal journal;
    return journal;
}

void Journal::Record(std::string call, std::string args)
{
    std::lock_guard lock(mutex);
    entries.push_back({next++, std::this_thread::get_id(), std::move(call), std::move(args)});
    while (entries.size() > limit)
        entries.pop_front();
}

std::vector<JournalEntry> Journal::Entries() const
{
    std::lock_guard lock(mutex);
    return {entries.begin(), entries.end()};
}

std::vector<JournalEntry> Journal::Calls(std::string_view call) const
{
    std::lock_guard lock(mutex);
    std::vector<JournalEntry> found;
    for (const auto& e : entries)
        if (e.call == call)
            found.push_back(e);
    return found;
}

std::vector<std::string> Journal::Texts() const
{
    std::lock_guard lock(mutex);
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const auto& e : entries)
        texts.push_back(e.call + "(" + e.args + ")");
    return texts;
}

void Journal::SetLimit(std::size_t most)
{
    std::lock_guard lock(mutex);
    limit = most == 0 ? 1 : most;
    while (entries.size() > limit)
        entries.pop_front();
}

void Journal::Clear()
{
    std::lock_guard lock(mutex);
    entries.clear();
}

} // namespace StandIn
