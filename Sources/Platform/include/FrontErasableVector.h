#pragma once
// A vector whose first element can also be taken without moving the others.

#include <cstddef>
#include <utility>
#include <vector>

namespace Lurn {

// The front is taken by stepping past it; the room it leaves is given back
// once the taken part outgrows the rest, so that emptying the vector from
// either end costs linear time in all. Unlike a deque it allocates nothing
// while empty, which matters for the many containers that hold nothing.
template <class T>
class FrontErasableVector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    iterator begin() { return items.begin() + static_cast<std::ptrdiff_t>(head); }
    iterator end() { return items.end(); }
    const_iterator begin() const { return items.begin() + static_cast<std::ptrdiff_t>(head); }
    const_iterator end() const { return items.end(); }

    std::size_t size() const { return items.size() - head; }
    bool empty() const { return size() == 0; }
    T& operator[](std::size_t i) { return items[head + i]; }
    const T& operator[](std::size_t i) const { return items[head + i]; }
    T& back() { return items.back(); }
    const T& back() const { return items.back(); }

    void push_back(T value) { items.push_back(std::move(value)); }

    iterator insert(iterator at, T value)
    {
        if (at == begin() && head > 0) {
            items[--head] = std::move(value);
            return begin();
        }
        return items.insert(at, std::move(value));
    }

    iterator erase(iterator at)
    {
        if (at != begin())
            return items.erase(at);
        items[head++] = T{};
        if (head == items.size())
            clear();
        else if (head > size())
            Compact();
        return begin();
    }

    void clear()
    {
        items.clear();
        head = 0;
    }

private:
    void Compact()
    {
        items.erase(items.begin(), begin());
        head = 0;
    }

    std::vector<T> items;
    std::size_t head = 0; // elements before it are taken
};

} // namespace Lurn
