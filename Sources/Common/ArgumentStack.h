#pragma once
// The stack on which table-driven handlers keep their variables during one
// directory walk or one XML rewrite. An element (or directory entry) that
// owns variables pushes them in its enter handler and pops them in its leave
// handler (or clean-up); handlers in between read them by their distance
// from the top, variable 1 being the one pushed last.
//
// Every entry is a heap value of its own, zero-initialised, and remembers how
// to free itself, so that a walk or rewrite ended by an exception frees what
// its handlers had pushed.

#include <cstddef>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace Lurn {

class ArgumentStack {
public:
    ArgumentStack() = default;
    ArgumentStack(const ArgumentStack&) = delete;
    ArgumentStack& operator=(const ArgumentStack&) = delete;

    // Frees what is left. Entries left while no exception is passing are a
    // handler that pushed and never popped: that raises, after freeing them.
    ~ArgumentStack() noexcept(false)
    {
        const bool leftOver = !entries.empty();
        Clear();
        if (leftOver && std::uncaught_exceptions() == 0)
            throw std::logic_error("BUG: Stack not empty, memory leak detected!");
    }

    // Pushes a new zero-initialised variable and returns it.
    template <class T>
    T& Push()
    {
        entries.reserve(entries.size() + 1);
        auto value = std::make_unique<T>();
        T& result = *value;
        entries.push_back({value.release(), &Destroy<T>, &typeid(T)});
        return result;
    }

    // Frees the variable pushed last and removes it.
    void Pop()
    {
        if (entries.empty())
            throw std::logic_error("BUG: Stack smashing detected!");
        const Entry top = entries.back();
        entries.pop_back();
        top.destroy(top.value);
    }

    // A handler that uses the n innermost variables checks first that they exist.
    void Require(std::size_t n) const
    {
        if (entries.size() < n)
            throw std::logic_error("BUG: Stack smashing detected!");
    }

    // Variable number k from the top (1 is the one pushed last), read as a T.
    template <class T>
    T& Get(std::size_t k) const
    {
        if (k == 0 || k > entries.size())
            throw std::logic_error("BUG: accessing variable not on the stack!");
        const Entry& entry = entries[entries.size() - k];
        if (*entry.type != typeid(T))
            throw std::logic_error("BUG: variable " + std::to_string(k) + " on the stack has another type!");
        return *static_cast<T*>(entry.value);
    }

    // The untyped entry at an index counted from the bottom, starting at 0.
    void* operator[](std::size_t index) const { return entries.at(index).value; }

    std::size_t size() const { return entries.size(); }
    [[nodiscard]] bool empty() const { return entries.empty(); }

private:
    struct Entry {
        void* value;
        void (*destroy)(void*);
        const std::type_info* type;
    };

    template <class T>
    static void Destroy(void* value)
    {
        delete static_cast<T*>(value);
    }

    void Clear() noexcept
    {
        while (!entries.empty()) {
            const Entry top = entries.back();
            entries.pop_back();
            top.destroy(top.value);
        }
    }

    std::vector<Entry> entries;
};

} // namespace Lurn
