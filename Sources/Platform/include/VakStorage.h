#pragma once
// Directory services of the host's user-data storage.

#include <boost/filesystem/path.hpp>
#include <filesystem>
#include <set>
#include <string>

namespace Lurn {

class VakStorage {
public:
    // Removes the directory with its contents. True also when it is missing;
    // false on an error. Never raises.
    static bool RemoveDirectory(const std::filesystem::path& directory);
    static bool RemoveDirectory(const boost::filesystem::path& directory);
    // Creates the directory with its missing parents. Never raises.
    static bool CreateDirectory(const boost::filesystem::path& directory);
};

} // namespace Lurn

namespace StandIn {

// Stand-in controls of the storage: directories whose removal fails.
struct StorageControl {
    static StorageControl& Instance();
    std::set<std::string> failingRemovals;
};

} // namespace StandIn
