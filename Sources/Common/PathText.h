#pragma once
// Path texts without the path's own parsing: the quoted form for log
// texts, and a path without its extension.

#include <boost/filesystem/path.hpp>
#include <string>
#include <string_view>

namespace Lurn {

// In double quotes, with '&' before any '"' or '&' inside (as boost
// filesystem writes a path).
inline std::string Quoted(const boost::filesystem::path& path)
{
    std::string text = "\"";
    for (char c : path.string()) {
        if (c == '"' || c == '&')
            text += '&';
        text += c;
    }
    text += '"';
    return text;
}

// The text up to the last name's last dot, as replace_extension cuts it
// ("." and ".." have no extension), found in the text: the walk and the
// save come here for every object file, and the path's own parsing of its
// elements costs several times more.
inline std::string WithoutExtension(const std::string& text)
{
    const std::size_t nameStart = text.rfind('/') + 1; // 0 when there is no separator
    const std::string_view name = std::string_view(text).substr(nameStart);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name == "." || name == "..")
        return text;
    return text.substr(0, nameStart + dot);
}

} // namespace Lurn
