#pragma once
// Which changes of the host's change list the project files keep. The
// device's rewriters write back only some fields of each file kind, and
// many of them only into an element that the file has already; a change
// that no file of its object's kind keeps is refused, and one that this
// file cannot keep is named, since the next start loses it.

#include <boost/filesystem/path.hpp>
#include <nlohmann/json.hpp>
#include <string>

class AmoObject;

namespace Lurn {
class BasePlatform;
}

namespace Host {

// For an entry whose action ("enabled", "knx", "device", ...) rewrites the
// object's file (the project file for "device"): raises Failure when no
// file of that kind keeps the change, returns what the file lacks to keep
// it, or empty when it keeps it. Other actions return empty.
std::string UnkeptChange(const std::string& action, const nlohmann::json& value, const AmoObject* object,
                         const boost::filesystem::path& file, Lurn::BasePlatform& platform);

} // namespace Host
