/*
 * Remembers for each id which listers list it. Two slots per id take the first listers and further
 * ones go to an ordered overflow set; Take collects both and forgets them. The value none marks a
 * free slot, so a lister equal to none is kept in the overflow.
 */
#include "AmoListings.h"

#include <algorithm>

// Listers 5, 6 and 7 of one id give the pair (5, 6) and put 7 into more. After 5 is dropped, the
// next lister takes the first slot.
void AmoListings::Add(std::uint32_t id, std::uint32_t lister)
{
    if (lister != none) {
        auto& pair = pairs[id];
        if (pair.first == none) {
            pair.first = lister;
            return;
        }
        if (pair.second == none) {
            pair.second = lister;
            return;
        }
    }
    more.emplace(id, lister);
}

void AmoListings::Drop(std::uint32_t id, std::uint32_t lister)
{
    if (const auto it = pairs.find(id); it != pairs.end() && lister != none) {
        auto& pair = it->second;
        if (pair.first == lister || pair.second == lister) {
            (pair.first == lister ? pair.first : pair.second) = none;
            if (pair.first == none && pair.second == none)
                pairs.erase(it);
            return;
        }
    }
    if (const auto it = more.find({id, lister}); it != more.end())
        more.erase(it);
}

std::vector<std::uint32_t> AmoListings::Take(std::uint32_t id)
{
    std::vector<std::uint32_t> listers;
    if (const auto it = pairs.find(id); it != pairs.end()) {
        for (const auto lister : {it->second.first, it->second.second})
            if (lister != none)
                listers.push_back(lister);
        pairs.erase(it);
    }
    const auto first = more.lower_bound({id, 0});
    const auto last = more.upper_bound({id, none});
    for (auto listing = first; listing != last; ++listing)
        listers.push_back(listing->second);
    more.erase(first, last);
    // Slots are reused after a drop, so only sorting makes the order independent of history.
    std::sort(listers.begin(), listers.end());
    return listers;
}
