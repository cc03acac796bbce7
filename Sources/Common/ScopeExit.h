#pragma once
// Runs a function when the scope ends, on every way out, unless released.

#include <utility>

namespace Lurn {

template <class Function>
class ScopeExit {
public:
    explicit ScopeExit(Function f) : function(std::move(f)) {}
    ~ScopeExit()
    {
        if (active)
            function();
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    // Runs the function now (once).
    void Run()
    {
        if (active) {
            active = false;
            function();
        }
    }
    void Release() { active = false; }

private:
    Function function;
    bool active = true;
};

} // namespace Lurn
