#include "EscapeXml.h"

namespace Lurn {

namespace {

// The entity of a character that is not written as it is; null for one that
// is. A control character without one is dropped (empty text).
constexpr const char* EntityOf(unsigned char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return c >= 0x20 ? nullptr : "";
    }
}

} // namespace

void AppendEscapedXml(std::string& out, std::string_view text)
{
    // Runs of characters written as they are go out in one append.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = EntityOf(static_cast<unsigned char>(text[i]));
        if (!entity)
            continue;
        out.append(text.data() + plain, i - plain);
        out += entity;
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

std::string EscapeStringXml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    AppendEscapedXml(escaped, text);
    return escaped;
}

} // namespace Lurn
