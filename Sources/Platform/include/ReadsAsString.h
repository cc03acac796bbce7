#pragma once
// The reading half of a text held behind a pointer (SharedText,
// SparseText): the text class gives Held(), the held string or none for an
// empty text, and reads as a std::string through this base.

#include <cstddef>
#include <string>
#include <string_view>

template <class Text>
class ReadsAsString {
public:
    const std::string& Get() const
    {
        const std::string* held = static_cast<const Text&>(*this).Held();
        return held ? *held : Empty();
    }
    operator const std::string&() const { return Get(); }
    bool empty() const { return !static_cast<const Text&>(*this).Held(); }
    std::size_t size() const { return Get().size(); }
    const char* c_str() const { return Get().c_str(); }

    friend bool operator==(const Text& a, const Text& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Text& a, std::string_view b) { return a.Get() == b; }
    friend bool operator==(const Text& a, const char* b) { return a.Get() == b; }
    friend bool operator==(const Text& a, const std::string& b) { return a.Get() == b; }

private:
    static const std::string& Empty()
    {
        static const std::string none;
        return none;
    }
};
