#pragma once
// A text field that is empty on most objects: it takes one pointer while
// empty and reads as a std::string.

#include <memory>
#include <string>
#include <string_view>

class SparseText {
public:
    SparseText() = default;
    SparseText(std::string text) { Assign(std::move(text)); }
    SparseText(const char* text) { Assign(text); }
    SparseText(const SparseText& other) { Assign(other.Get()); }
    SparseText(SparseText&&) noexcept = default;
    SparseText& operator=(const SparseText& other)
    {
        if (this != &other)
            Assign(other.Get());
        return *this;
    }
    SparseText& operator=(SparseText&&) noexcept = default;
    SparseText& operator=(std::string text)
    {
        Assign(std::move(text));
        return *this;
    }
    SparseText& operator=(const char* text)
    {
        Assign(text);
        return *this;
    }

    const std::string& Get() const { return text ? *text : Empty(); }
    operator const std::string&() const { return Get(); }
    bool empty() const { return !text; }
    std::size_t size() const { return Get().size(); }
    const char* c_str() const { return Get().c_str(); }

    friend bool operator==(const SparseText& a, const SparseText& b) { return a.Get() == b.Get(); }
    friend bool operator==(const SparseText& a, std::string_view b) { return a.Get() == b; }
    friend bool operator==(const SparseText& a, const char* b) { return a.Get() == b; }
    friend bool operator==(const SparseText& a, const std::string& b) { return a.Get() == b; }

private:
    static const std::string& Empty()
    {
        static const std::string none;
        return none;
    }
    // An empty text is never stored.
    void Assign(std::string value)
    {
        if (value.empty())
            text.reset();
        else if (text)
            *text = std::move(value);
        else
            text = std::make_unique<std::string>(std::move(value));
    }

    std::unique_ptr<std::string> text;
};
