#pragma once
// The host's "change" and "save" commands: changes of the object model as
// the device's own user interface makes them, followed by the save hooks
// that the server calls after such a change.

#include "HostInterfaces.h"

#include <boost/filesystem/path.hpp>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace Lurn {
class BasePlatform;
}

namespace Host {

// Checks the whole list first (an unknown object or field, a value of the
// wrong type: one message naming the entry, nothing changed), then applies
// every entry and calls the hooks. Returns the exit status.
int ApplyChanges(Lurn::BasePlatform& platform, Lurn::IProjectSaver& saver, const nlohmann::json& changes,
                 const boost::filesystem::path& activeDirectory, std::ostream& out, std::ostream& err);

// Saves one project file (through the object that has it, or the project
// file itself), or every object's file when file is empty, and prints the
// files that changed. Returns the exit status.
int SaveFiles(Lurn::BasePlatform& platform, Lurn::IProjectSaver& saver, const std::string& file,
              const boost::filesystem::path& activeDirectory, std::ostream& out, std::ostream& err);

} // namespace Host
