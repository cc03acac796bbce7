#include "DevicePath.h"

#include <cstdlib>
#include <mutex>

namespace {
std::mutex rootMutex;
boost::filesystem::path& Root()
{
    static boost::filesystem::path root = [] {
        const char* env = std::getenv("LURN_DEVICE_ROOT");
        return boost::filesystem::path(env && *env ? env : "/");
    }();
    return root;
}
} // namespace

namespace Lurn {

boost::filesystem::path DevicePath(std::string_view absolutePath)
{
    while (!absolutePath.empty() && absolutePath.front() == '/')
        absolutePath.remove_prefix(1);
    std::lock_guard lock(rootMutex);
    return Root() / std::string(absolutePath);
}

} // namespace Lurn

namespace StandIn {

void SetDeviceRoot(const boost::filesystem::path& root)
{
    std::lock_guard lock(rootMutex);
    Root() = root;
}

boost::filesystem::path DeviceRoot()
{
    std::lock_guard lock(rootMutex);
    return Root();
}

} // namespace StandIn
