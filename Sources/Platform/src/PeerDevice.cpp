#include "PeerDevice.h"

#include "Journal.h"

namespace Lurn {

PeerDevice::RequestResult PeerDevice::Request(const std::string& request)
{
    // The journal names the device only: requests may carry credentials.
    StandIn::Record("PeerDevice::Request", logicalName);
    std::lock_guard lock(mutex);
    requests.push_back(request);
    if (results.empty())
        return defaultResult;
    RequestResult result = results.front();
    results.pop_front();
    return result;
}

std::vector<std::string> PeerDevice::Requests() const
{
    std::lock_guard lock(mutex);
    return requests;
}

} // namespace Lurn
