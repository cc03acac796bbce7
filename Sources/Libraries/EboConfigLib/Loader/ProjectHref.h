#pragma once
// The project files that association hrefs name, kept inside the project.

#include "PathText.h"

#include <boost/filesystem/operations.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Lurn {

// The path an association's href names below the active directory, by its
// text alone. An absolute href or one that climbs out with ".." is refused,
// so that a project cannot make the loader read files outside itself.
inline std::optional<boost::filesystem::path> ProjectPathFromHref(const boost::filesystem::path& activeDirectory,
                                                                  const std::string& href)
{
    const boost::filesystem::path relative(href + ".xml");
    if (href.empty() || relative.has_root_path() || HasPathElement(relative.native(), {".."}))
        return std::nullopt;
    return activeDirectory / relative;
}

// A regular file at the path itself (a link is refused).
[[nodiscard]] inline bool IsRegularProjectFile(const boost::filesystem::path& file)
{
    boost::system::error_code ec;
    return boost::filesystem::is_regular_file(boost::filesystem::symlink_status(file, ec));
}

// The project file an association's href names below the active directory:
// its path as above, with a regular file there.
inline std::optional<boost::filesystem::path> ProjectFileFromHref(const boost::filesystem::path& activeDirectory,
                                                                  const std::string& href)
{
    auto file = ProjectPathFromHref(activeDirectory, href);
    if (!file || !IsRegularProjectFile(*file))
        return std::nullopt;
    return file;
}

} // namespace Lurn
