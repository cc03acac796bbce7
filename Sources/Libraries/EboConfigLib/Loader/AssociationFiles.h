#pragma once
// Object folders and association files of the project: the children of an
// object file lie in the folder named after the file's stem, and an
// association file links two objects through its two Ends.

#include <boost/filesystem/path.hpp>
#include <string>

namespace Lurn {

// One End of an association file.
struct AssociationEntry {
    std::string href;
    std::string cat;
    std::string uid;
    std::string sortindex;
};

// The object folder of the file: its path without the extension. Touches no
// file system and never fails.
boost::filesystem::path GetAppropriateDirectoryPath(const boost::filesystem::path& file);

} // namespace Lurn
