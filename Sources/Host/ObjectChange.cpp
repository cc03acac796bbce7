/*
 * Splits a change of one object into a check and a step. The check reads the entry's fields and
 * tests them against the object, raising Failure on a refusal; the step it returns holds copies of
 * what it read, makes the change and then saves. CheckObjectChange passes view, user, channel and
 * data point actions to their own checks, handles the simple ones here and leaves associations to
 * Associate.
 */
#include "ObjectChange.h"

#include "ChangeFields.h"
#include "ChangeObjects.h"
#include "ChannelChange.h"
#include "CheckedSaver.h"
#include "DataPointChange.h"
#include "UserChange.h"
#include "ViewChange.h"

#include "AmoModel.h"
#include "BasePlatform.h"

#include <set>

using nlohmann::json;

namespace Host {

namespace {

Step Associate(const ObjectEntry& change, ChangeObjects& objects)
{
    // The action is also the name of the field that holds the details, so "associate" and
    // "dissociate" entries are read the same way and differ in the add flag alone.
    Fields fields(change.entry.Required(change.action.c_str(), json::value_t::object));
    Association a{change.action == "associate", fields.RequiredText("kind"), nullptr, {}, {}};
    const std::string withName = fields.RequiredText("with");
    a.target = objects.Find(withName);
    if (!a.target)
        throw Failure("no object with GUID or URN \"" + withName + "\"");
    a.sortIndex = fields.Text("sortIndex").value_or("");
    // A new association that no file takes is the device's alone; one
    // that the object had already leaves the files as they are.
    a.report = [o = &change.object, kind = a.kind, add = a.add, withName, &saver = change.saver](bool had) {
        // The warning needs three things at once: no file was written, the entry adds, and the
        // object lacked the association before. A dissociation that writes no file passes
        // silently.
        if (!saver.SaveObjectAssociations({{o, kind}}) && add && !had)
            saver.Warn("the association \"" + kind + "\" with \"" + withName +
                       "\" is not kept in the project files: no association file was written");
    };
    // The view check is asked before the user check. An empty result means "not one of mine",
    // while a Failure raised inside ends the search at once.
    if (auto step = CheckViewAssociation(change, a))
        return *step;
    if (auto step = CheckUserAssociation(change, a))
        return *step;
    throw Failure("association \"" + a.kind + "\" does not fit these objects");
}

} // namespace

bool IsObjectChange(const std::string& action)
{
    static const std::set<std::string> actions{"rename",   "enabled",    "visible", "parameter",
                                               "metadata", "associate", "dissociate", "delete"};
    return actions.count(action) || IsViewChange(action) || IsUserChange(action) || IsDataPointChange(action) ||
           IsChannelChange(action);
}

// Expects an action that IsObjectChange accepts: whatever no branch below takes falls through to
// Associate. Most steps hold the object by plain pointer, so it must stay alive until they have
// run.
Step CheckObjectChange(const ObjectEntry& change, const std::shared_ptr<AmoObject>& object, std::size_t number,
                       ChangeObjects& objects)
{
    const std::string& action = change.action;
    AmoObject* o = object.get();
    const Step& saveObject = change.saveObject;
    if (IsViewChange(action))
        return CheckViewChange(change);
    if (IsUserChange(action))
        return CheckUserChange(change);
    if (IsChannelChange(action)) {
        // The channel check runs now, while the capture is being built; calling the step later
        // makes the change and then saves the object, in that order.
        return [step = CheckChannelChange(action, change.value, *o, change.name, change.platform), saveObject] {
            step(), saveObject();
        };
    }
    if (IsDataPointChange(action))
        return CheckDataPointChange(change);
    if (action == "rename") {
        const std::string text = change.entry.RequiredText("rename");
        return [o, text, saveObject] { o->SetName(text), saveObject(); };
    }
    if (action == "enabled" || action == "visible") {
        const bool value = change.entry.RequiredFlag(action.c_str());
        const bool enabled = action == "enabled";
        return [o, value, enabled, saveObject] {
            if (enabled)
                o->SetEnabled(value);
            else
                o->SetVisible(value);
            saveObject();
        };
    }
    if (action == "metadata") {
        Fields m(change.entry.Required("metadata", json::value_t::object));
        const std::string key = m.RequiredText("key"), value = m.RequiredText("value");
        return [o, key, value, saveObject] { o->SetMetaData(key, value), saveObject(); };
    }
    if (action == "parameter") {
        Fields p(change.entry.Required("parameter", json::value_t::object));
        const std::string set = p.RequiredText("set"), key = p.RequiredText("key"), value = p.RequiredText("value");
        auto* parameters = dynamic_cast<AmoParameterSet*>(o);
        if (!parameters)
            throw Failure("object \"" + change.name + "\" has no parameters");
        // Both checks are called for whatever object it is, because each returns at once for a
        // type that is not its own.
        CheckViewParameter(*o, change.name, set, key);
        CheckUserParameter(*o, change.name, set, key);
        return [parameters, set, key, value, saveObject] { parameters->SetParameter(set, key, value), saveObject(); };
    }
    if (action == "delete") {
        if (!change.entry.RequiredFlag("delete"))
            throw Failure("\"delete\" must be true");
        // The deletion is made known to the change objects during the check, with the entry's
        // number, and not when the step runs.
        objects.Delete(*object, number);
        // The step holds the shared pointer and not a plain one, so the object still exists while
        // its files are deleted and while the map drops it.
        return [object, &saver = change.saver, &platform = change.platform] {
            // An object whose files stay (the deletion was refused or
            // failed) stays in the model too, as the next start shows it.
            // The object map unlinks the id from every list that holds it.
            if (saver.DeleteObjectData(object.get()))
                platform.GetDom()->GetObjectMap().Remove(object->GetObjectID());
        };
    }
    return Associate(change, objects);
}

} // namespace Host
