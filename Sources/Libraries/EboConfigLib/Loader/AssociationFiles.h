#pragma once
// Object folders and association files of the project: the children of an
// object file lie in the folder named after the file's stem.

#include <boost/filesystem/path.hpp>

namespace Lurn {

// The object folder of the file: its path without the extension. Touches no
// file system and never fails.
boost::filesystem::path GetAppropriateDirectoryPath(const boost::filesystem::path& file);

} // namespace Lurn
