#pragma once
// Another device of the installation that the host reaches over its API.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace Lurn {

class PeerDevice {
public:
    struct RequestResult {
        bool success = true;
        std::string text; // the answer, or the error text
    };

    explicit PeerDevice(std::string logicalName) : logicalName(std::move(logicalName)) {}

    bool IsConnected() const { return connected; }
    RequestResult Request(const std::string& request);

    // Stand-in controls and inspection: the connection, the queued answers
    // (then the default), and every request text as sent.
    std::string logicalName;
    bool connected = true;
    std::deque<RequestResult> results;
    RequestResult defaultResult{true, "{}"};
    std::vector<std::string> Requests() const;

private:
    mutable std::mutex mutex;
    std::vector<std::string> requests;
};

} // namespace Lurn
