#pragma once
// The project files that association hrefs name, kept inside the project.

#include <boost/filesystem/operations.hpp>
#include <optional>
#include <string>

namespace Lurn {

// The project file an association's href names below the active directory.
// An absolute href, one that climbs out with "..", or a link is refused, so
// that a project cannot make the loader read files outside itself.
inline std::optional<boost::filesystem::path> ProjectFileFromHref(const boost::filesystem::path& activeDirectory,
                                                                  const std::string& href)
{
    const boost::filesystem::path relative(href + ".xml");
    if (href.empty() || relative.has_root_path())
        return std::nullopt;
    for (const auto& part : relative)
        if (part == "..")
            return std::nullopt;
    const boost::filesystem::path file = activeDirectory / relative;
    boost::system::error_code ec;
    if (!boost::filesystem::is_regular_file(boost::filesystem::symlink_status(file, ec)))
        return std::nullopt;
    return file;
}

} // namespace Lurn
