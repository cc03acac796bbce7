#pragma once
// Whether a text may stand as an element name: an XML name of ASCII letters,
// digits, '_', '-' and '.' (any byte above 0x7F counts as a letter, so that
// UTF-8 names pass), not starting with a digit, '-' or '.', with at most one
// ':' between a prefix and a local name.

#include <string_view>

namespace Lurn {

[[nodiscard]] inline bool IsXmlName(std::string_view name)
{
    const auto start = [](unsigned char c) { return c >= 0x80 || c == '_' || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); };
    const auto inner = [&start](unsigned char c) {
        return start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    const auto part = [&](std::string_view text) {
        if (text.empty() || !start(static_cast<unsigned char>(text.front())))
            return false;
        for (const char c : text)
            if (!inner(static_cast<unsigned char>(c)))
                return false;
        return true;
    };
    const auto colon = name.find(':');
    if (colon == std::string_view::npos)
        return part(name);
    return part(name.substr(0, colon)) && part(name.substr(colon + 1));
}

} // namespace Lurn
