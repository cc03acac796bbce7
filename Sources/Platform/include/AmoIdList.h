#pragma once
// The ids of an id array, in order: up to two in place, more in a block of
// their own. Most arrays (a channel's data points) hold one or two ids, and
// a block for them would take more room than the ids.

#include <cstddef>
#include <cstdint>
#include <vector>

class AmoIdList {
public:
    using value_type = std::uint32_t;
    using iterator = const std::uint32_t*;
    using const_iterator = const std::uint32_t*;

    AmoIdList() noexcept : local{} {}
    AmoIdList(const AmoIdList& other);
    AmoIdList(AmoIdList&& other) noexcept;
    AmoIdList& operator=(const AmoIdList& other);
    AmoIdList& operator=(AmoIdList&& other) noexcept;
    ~AmoIdList() { Free(); }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::uint32_t operator[](std::size_t index) const { return Data()[index]; }
    const std::uint32_t* begin() const { return Data(); }
    const std::uint32_t* end() const { return Data() + count; }

    void push_back(std::uint32_t id);
    // Removes the id at the position; the later ones move up.
    void erase(const std::uint32_t* position);
    // Keeps the room, as a vector does.
    void clear() { count = 0; }

    operator std::vector<std::uint32_t>() const { return {begin(), end()}; }
    friend bool operator==(const AmoIdList& a, const AmoIdList& b);
    friend bool operator==(const AmoIdList& a, const std::vector<std::uint32_t>& b);

private:
    static constexpr std::uint32_t inPlace = 2;
    bool InPlace() const { return capacity <= inPlace; }
    std::uint32_t* Data() { return InPlace() ? local : heap; }
    const std::uint32_t* Data() const { return InPlace() ? local : heap; }
    void Free() noexcept;

    union {
        std::uint32_t local[inPlace];
        std::uint32_t* heap;
    };
    std::uint32_t count = 0;
    std::uint32_t capacity = inPlace;
};
