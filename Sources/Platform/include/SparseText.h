#pragma once
// A text field that is empty on most objects: it takes one pointer while
// empty and reads as a std::string.

#include "ReadsAsString.h"

#include <memory>
#include <string>

class SparseText : public ReadsAsString<SparseText> {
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

private:
    friend class ReadsAsString<SparseText>;
    const std::string* Held() const { return text.get(); }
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
