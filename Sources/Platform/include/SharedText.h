#pragma once
// A text that many objects hold alike, such as a type URN: objects given
// the same text share one copy of it. It reads as a std::string.

#include <memory>
#include <string>
#include <string_view>

class SharedText {
public:
    SharedText() = default;
    SharedText(std::string_view text) : text(Share(text)) {}
    SharedText(const std::string& text) : text(Share(text)) {}
    SharedText(const char* text) : text(Share(text)) {}

    const std::string& Get() const { return text ? *text : Empty(); }
    operator const std::string&() const { return Get(); }
    bool empty() const { return !text; }
    std::size_t size() const { return Get().size(); }
    const char* c_str() const { return Get().c_str(); }
    void clear() { text.reset(); }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.Get() == b.Get(); }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.Get() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.Get() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.Get() == b; }

private:
    static const std::string& Empty()
    {
        static const std::string none;
        return none;
    }
    // The copy that objects holding the same text share; none for an
    // empty text.
    static std::shared_ptr<const std::string> Share(std::string_view text);

    std::shared_ptr<const std::string> text;
};
