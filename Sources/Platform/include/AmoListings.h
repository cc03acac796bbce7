#pragma once
// Which listers (containers, groups, users) list an id: a removal of the
// object unlinks it from these alone.

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

// Each listing once per time it was made. Most ids have one or two
// listers (their container, and a group or a location): those sit in the
// id's own slot; more listers of an id go to an ordered set, so that one
// listing of an id that many list (a group that all its users list) is
// found without a pass over the others.
class AmoListings {
public:
    void Add(std::uint32_t id, std::uint32_t lister);
    // Forgets one listing of the id by the lister, if there is one.
    void Drop(std::uint32_t id, std::uint32_t lister);
    // Forgets every listing of the id; gives its listers in ascending
    // order, a lister once per listing.
    std::vector<std::uint32_t> Take(std::uint32_t id);

private:
    static constexpr std::uint32_t none = 0xFFFFFFFFu;
    struct Pair {
        std::uint32_t first = none;
        std::uint32_t second = none;
    };
    boost::unordered_flat_map<std::uint32_t, Pair> pairs;
    // (id, lister) for the listings past an id's pair, and for a lister
    // whose id marks a free place in a pair.
    std::multiset<std::pair<std::uint32_t, std::uint32_t>> more;
};
