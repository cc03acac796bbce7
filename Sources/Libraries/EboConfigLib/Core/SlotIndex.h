#pragma once
// A hash index over the records of a vector that its owner keeps: an open
// addressing table of 4-byte slots, each empty or a record's position. The
// owner hashes and compares the records; the index only stores positions,
// so that a record of the vector costs no more than its bytes plus a few
// slots. Linear probing; an erased slot closes its gap by moving the slots
// after it back, so the table never holds tombstones.

#include "ReleaseRoom.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Lurn {

class SlotIndex {
public:
    static constexpr std::uint32_t None = ~std::uint32_t(0);

    // The owner's records are the positions 0 up to Count(): a record is
    // added at the end, and the last one takes the place of one erased.
    // `hashOf(position)` is the hash of a record; it is called for records
    // that are in place.

    [[nodiscard]] std::size_t Count() const { return count; }

    // The position for which `matches(position)` holds, among those with
    // the hash; None when there is none.
    template <class Matches>
    [[nodiscard]] std::uint32_t Find(std::size_t hash, Matches matches) const
    {
        if (slots.empty())
            return None;
        for (std::size_t slot = Home(hash);; slot = Next(slot)) {
            const std::uint32_t position = slots[slot];
            if (position == None || matches(position))
                return position;
        }
    }

    // Room for `records` records without growth.
    template <class HashOf>
    void Reserve(std::size_t records, HashOf hashOf)
    {
        if (records > Room())
            Rebuild(records, hashOf);
    }

    // Indexes the record with the hash that the owner has added at
    // position Count(). Reserve(Count() + 1) before makes it allocate
    // nothing; otherwise a failed growth leaves the index unchanged.
    template <class HashOf>
    void Append(std::size_t hash, HashOf hashOf)
    {
        Reserve(count + 1, hashOf);
        Place(hash, static_cast<std::uint32_t>(count));
        ++count;
    }

    // Drops the record at the position before the owner moves the last
    // record into its place.
    template <class HashOf>
    void Erase(std::uint32_t position, HashOf hashOf)
    {
        std::size_t gap = SlotOf(hashOf(position), position);
        // A slot after the gap moves into it unless its home lies in the
        // stretch between the gap and the slot: a lookup from the home
        // would then no longer reach it.
        for (std::size_t slot = Next(gap);; slot = Next(slot)) {
            const std::uint32_t moved = slots[slot];
            if (moved == None)
                break;
            const std::size_t home = Home(hashOf(moved));
            if (((slot - home) & Mask()) >= ((slot - gap) & Mask())) {
                slots[gap] = moved;
                gap = slot;
            }
        }
        slots[gap] = None;
        const auto last = static_cast<std::uint32_t>(--count);
        if (position != last)
            slots[SlotOf(hashOf(last), last)] = position;
    }

    // The smallest table with room for the records held.
    template <class HashOf>
    void ShrinkToFit(HashOf hashOf)
    {
        if (SizeFor(count) < slots.size())
            Rebuild(count, hashOf);
    }

    void Clear() noexcept
    {
        ReleaseRoom(slots);
        count = 0;
    }
    void Swap(SlotIndex& other) noexcept
    {
        slots.swap(other.slots);
        std::swap(count, other.count);
    }

private:
    // The table is at most three quarters full.
    std::size_t Room() const { return slots.size() / 4 * 3; }
    std::size_t Mask() const { return slots.size() - 1; }
    std::size_t Next(std::size_t slot) const { return (slot + 1) & Mask(); }
    // The hash mixed so that GUIDs and ids that differ in few bits spread
    // over the whole table.
    std::size_t Home(std::size_t hash) const
    {
        std::uint64_t h = hash;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return static_cast<std::size_t>(h) & Mask();
    }

    std::size_t SlotOf(std::size_t hash, std::uint32_t position) const
    {
        std::size_t slot = Home(hash);
        while (slots[slot] != position)
            slot = Next(slot);
        return slot;
    }

    void Place(std::size_t hash, std::uint32_t position)
    {
        std::size_t slot = Home(hash);
        while (slots[slot] != None)
            slot = Next(slot);
        slots[slot] = position;
    }

    // A table with room for `records` that indexes the records held: a
    // growth by one record doubles the table.
    template <class HashOf>
    void Rebuild(std::size_t records, HashOf hashOf)
    {
        std::vector<std::uint32_t> table(SizeFor(records), None);
        slots.swap(table);
        for (std::uint32_t position = 0; position < count; ++position)
            Place(hashOf(position), position);
    }
    static std::size_t SizeFor(std::size_t records)
    {
        std::size_t size = 8;
        while (size / 4 * 3 < records)
            size *= 2;
        return size;
    }

    std::vector<std::uint32_t> slots;
    std::size_t count = 0;
};

} // namespace Lurn
