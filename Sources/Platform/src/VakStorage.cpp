#include "VakStorage.h"

#include "Journal.h"

#include <boost/filesystem/operations.hpp>

namespace StandIn {
StorageControl& StorageControl::Instance()
{
    static StorageControl control;
    return control;
}
} // namespace StandIn

namespace Lurn {

bool VakStorage::RemoveDirectory(const std::filesystem::path& directory)
{
    return RemoveDirectory(boost::filesystem::path(directory.string()));
}

bool VakStorage::RemoveDirectory(const boost::filesystem::path& directory)
{
    StandIn::Record("VakStorage::RemoveDirectory", directory.string());
    if (StandIn::StorageControl::Instance().failingRemovals.count(directory.string()))
        return false;
    boost::system::error_code ec;
    boost::filesystem::remove_all(directory, ec);
    return !ec;
}

bool VakStorage::CreateDirectory(const boost::filesystem::path& directory)
{
    StandIn::Record("VakStorage::CreateDirectory", directory.string());
    boost::system::error_code ec;
    boost::filesystem::create_directories(directory, ec);
    return !ec;
}

} // namespace Lurn
