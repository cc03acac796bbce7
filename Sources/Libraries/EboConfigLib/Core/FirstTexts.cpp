/*
 * Copies noted texts into an arena and indexes them by key when first looked up. The list and the
 * index hold views into that arena, so they are emptied before it is released.
 */
#include "Core/FirstTexts.h"

#include "ReleaseRoom.h"

#include <algorithm>

namespace Lurn {

void FirstTexts::Note(std::string_view key, std::string_view value)
{
    noted.push_back({Keep(key), Keep(value)});
}

std::optional<std::string_view> FirstTexts::Find(std::string_view key)
{
    // Continues after the pairs already indexed; try_emplace keeps an existing entry, so noting
    // k=a, then k=b, finds a.
    for (; indexed < noted.size(); ++indexed)
        firsts.try_emplace(noted[indexed].key, noted[indexed].value);
    const auto first = firsts.find(key);
    if (first == firsts.end())
        return std::nullopt;
    return first->second;
}

std::string_view FirstTexts::Keep(std::string_view text)
{
    char* copy = static_cast<char*>(texts.allocate(text.size(), 1));
    std::copy(text.begin(), text.end(), copy);
    return {copy, text.size()};
}

void FirstTexts::Clear()
{
    // The index lets go of its nodes and buckets before their memory goes.
    firsts = decltype(firsts)(&texts);
    indexed = 0;
    ReleaseRoom(noted);
    texts.release();
}

} // namespace Lurn
