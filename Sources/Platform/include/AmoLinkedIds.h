#pragma once
// The ids that a user or a group links to.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// Ids, each once, in the order of their adds. A long list keeps the position
// of each id, and a removal from it leaves a gap that a later removal closes
// together with the others, so that neither an add nor a removal searches
// or shifts the list (a group that all users of a large project link to).
class AmoLinkedIds {
public:
    // False for an id the list holds already, and for the invalid id,
    // which links to nothing.
    bool Add(std::uint32_t id);
    // False for an id the list does not hold.
    bool Remove(std::uint32_t id);
    // The ids in order.
    std::vector<std::uint32_t> Ids() const;

private:
    // The position of the id in `ids`, or -1.
    std::ptrdiff_t Find(std::uint32_t id) const;
    void Reindex();

    struct Index {
        std::unordered_map<std::uint32_t, std::size_t> positions;
        std::size_t gaps = 0;
    };
    // Gaps hold the invalid id; there are gaps only while there is an index.
    std::vector<std::uint32_t> ids;
    std::unique_ptr<Index> index; // from `indexFrom` ids on
    static constexpr std::size_t indexFrom = 16;
};
