#pragma once
// A text that many objects hold alike, such as a type URN: objects given
// the same text share one copy of it. It reads as a std::string.

#include "ReadsAsString.h"

#include <memory>
#include <string>
#include <string_view>

class SharedText : public ReadsAsString<SharedText> {
public:
    SharedText() = default;
    SharedText(std::string_view text) : text(Share(text)) {}
    SharedText(const std::string& text) : text(Share(text)) {}
    SharedText(const char* text) : text(Share(text)) {}

    void clear() { text.reset(); }

private:
    friend class ReadsAsString<SharedText>;
    const std::string* Held() const { return text.get(); }
    // The copy that objects holding the same text share; none for an
    // empty text.
    static std::shared_ptr<const std::string> Share(std::string_view text);

    std::shared_ptr<const std::string> text;
};
