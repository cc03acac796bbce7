#pragma once
// The change of one object that an entry of the host's change list names
// (every entry but "device" and "create"): what the object takes is
// checked against the model as it is now, and the check returns the step
// that makes the change and calls the object's save hook.

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

class AmoObject;

namespace Lurn {
class BasePlatform;
}

namespace Host {

class ChangeObjects;
class CheckedSaver;
class Fields;

// One checked change: nothing changes before it is called.
using Step = std::function<void()>;

// An entry's change of one object, as the checks of every change area see it.
struct ObjectEntry {
    const std::string& action;
    Fields& entry;                // the reader of the whole entry
    const nlohmann::json& value;  // the action's field
    AmoObject& object;
    const std::string& name;      // as the entry names the object
    Lurn::BasePlatform& platform;
    CheckedSaver& saver;
    const Step& saveObject;       // the object's save hook, as the server calls it
    std::string& unkept;          // what of the change its project file cannot keep
};

// An "associate" or "dissociate" entry, checked as far as every kind is.
struct Association {
    bool add;
    std::string kind;
    std::shared_ptr<AmoObject> target;
    std::string sortIndex; // empty: the next place
    // Writes the object's association file; had: the object had the association before.
    std::function<void(bool had)> report;
};

// The change fields that an entry may name besides "object", "device" and "create".
bool IsObjectChange(const std::string& action);

// Checks the change; raises Failure when it is refused.
Step CheckObjectChange(const ObjectEntry& change, const std::shared_ptr<AmoObject>& object, std::size_t number,
                       ChangeObjects& objects);

} // namespace Host
