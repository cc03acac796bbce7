/*
 * Stores a list of ids in a buffer inside the object and switches to a heap block when that gets
 * too small. The capacity goes with the storage in use, and Free sets it back to inPlace, so a new
 * block and its capacity are written only after Free.
 */
#include "AmoIdList.h"

#include <algorithm>
#include <memory>

AmoIdList::AmoIdList(const AmoIdList& other) : local{}
{
    *this = other;
}

AmoIdList::AmoIdList(AmoIdList&& other) noexcept : local{}
{
    *this = std::move(other);
}

AmoIdList& AmoIdList::operator=(const AmoIdList& other)
{
    if (this == &other)
        return *this;
    if (other.count > capacity) {
        // Allocated before the old block is freed: if new throws, the list keeps its content.
        auto* block = new std::uint32_t[other.count];
        Free();
        heap = block;
        capacity = other.count;
    }
    std::copy(other.begin(), other.end(), Data());
    count = other.count;
    return *this;
}

AmoIdList& AmoIdList::operator=(AmoIdList&& other) noexcept
{
    if (this == &other)
        return *this;
    Free();
    if (other.InPlace())
        std::copy(std::begin(other.local), std::end(other.local), local);
    else
        heap = other.heap;
    count = other.count;
    capacity = other.capacity;
    // The block now belongs to this list. Resetting the capacity makes the source an empty list in
    // place, so it does not delete the block.
    other.capacity = inPlace;
    other.count = 0;
    return *this;
}

void AmoIdList::Free() noexcept
{
    if (!InPlace())
        delete[] heap;
    capacity = inPlace;
}

void AmoIdList::push_back(std::uint32_t id)
{
    if (count == capacity) {
        // Doubles the room, as a vector does.
        const std::uint32_t grown = capacity * 2;
        auto* block = new std::uint32_t[grown];
        std::copy(begin(), end(), block);
        const std::uint32_t kept = count;
        Free();
        heap = block;
        capacity = grown;
        count = kept;
    }
    Data()[count++] = id;
}

// The position must point to an element of this list, not to its end. Later ids move down by one.
void AmoIdList::erase(const std::uint32_t* position)
{
    std::uint32_t* data = Data();
    std::uint32_t* at = data + (position - data);
    std::copy(at + 1, data + count, at);
    --count;
}

bool operator==(const AmoIdList& a, const AmoIdList& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const AmoIdList& a, const std::vector<std::uint32_t>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
