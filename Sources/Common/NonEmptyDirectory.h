#pragma once
// Whether a path is a folder with at least one entry; any error reads as no.

#include <boost/filesystem/operations.hpp>

namespace Lurn {

[[nodiscard]] inline bool IsNonEmptyDirectory(const boost::filesystem::path& path)
{
    boost::system::error_code ec;
    return boost::filesystem::is_directory(path, ec) && !boost::filesystem::is_empty(path, ec) && !ec;
}

} // namespace Lurn
