#pragma once
// The objects that the entries of the host's change list name, as the
// entries before leave them.

#include "HostInterfaces.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class AmoObject;

namespace Lurn {
class BasePlatform;
}

namespace Host {

class ChangeObjects {
public:
    ChangeObjects(Lurn::BasePlatform& platform, Lurn::IProjectSaver& saver) : platform(platform), saver(saver) {}

    // By the GUID of its project file or by its URN; empty when none. An
    // object that an earlier entry deletes is refused.
    std::shared_ptr<AmoObject> Find(const std::string& name);
    // The object is gone from the entry on.
    void Delete(const AmoObject& object, std::size_t entry) { deleted.emplace(&object, entry); }
    // What the entry creates; refused when an earlier entry creates it.
    void Create(const std::string& what, std::size_t entry);

private:
    std::shared_ptr<AmoObject> Lookup(const std::string& name);

    Lurn::BasePlatform& platform;
    Lurn::IProjectSaver& saver;
    std::map<std::string, std::shared_ptr<AmoObject>> byGuid;
    std::map<const AmoObject*, std::size_t> deleted;
    std::map<std::string, std::size_t> created;
};

} // namespace Host
