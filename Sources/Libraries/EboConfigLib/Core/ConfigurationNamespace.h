#pragma once
// The XML namespace of the project files, and the prefix "conf:" that
// their element names carry for it.

#include <string_view>

namespace Lurn::Ebo {

inline constexpr const char* configurationNamespace = "urn:lurn:ebo:configuration";

// An element name without its "conf:" prefix (the key under which the
// loader keeps what the element holds); a name without it stays as it is.
inline std::string_view WithoutConfPrefix(std::string_view name)
{
    constexpr std::string_view prefix = "conf:";
    return name.starts_with(prefix) ? name.substr(prefix.size()) : name;
}

} // namespace Lurn::Ebo
