#pragma once
// The quoted form of a path for log texts: in double quotes, with '&'
// before any '"' or '&' inside (as boost filesystem writes a path).

#include <boost/filesystem/path.hpp>
#include <string>

namespace Lurn {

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

} // namespace Lurn
