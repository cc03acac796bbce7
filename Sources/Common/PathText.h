#pragma once
// Path texts without the path's own parsing: the quoted form for log
// texts, a path without its extension, and a look at a path's elements.

#include <boost/filesystem/path.hpp>
#include <algorithm>
#include <initializer_list>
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

// Whether an element of the path's text is one of the names: the text
// between two separators, or before the first or after the last, as the
// path's own iteration gives its elements (repeated separators give empty
// texts, which match no name).
[[nodiscard]] inline bool HasPathElement(std::string_view text, std::initializer_list<std::string_view> names)
{
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        if (std::find(names.begin(), names.end(), text.substr(start, end - start)) != names.end())
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace Lurn
