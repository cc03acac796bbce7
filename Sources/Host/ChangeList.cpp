#include "ChangeList.h"
#include "ChannelChange.h"

#include "ChangeFields.h"
#include "ChangeKeeping.h"
#include "CheckedSaver.h"
#include "CreateChange.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"
#include "DeviceConfig.h"
#include "XmlName.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace fs = boost::filesystem;
using nlohmann::json;

namespace Host {

namespace {

// Every file below the directory with its content, to tell which changed.
std::map<fs::path, std::string> Snapshot(const fs::path& directory)
{
    std::map<fs::path, std::string> files;
    boost::system::error_code ec;
    for (fs::recursive_directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        if (!fs::is_regular_file(it->symlink_status(ec)))
            continue;
        std::ifstream in(it->path().string(), std::ios::binary);
        files[it->path().lexically_relative(directory)] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

void PrintDifferences(const std::map<fs::path, std::string>& before, const std::map<fs::path, std::string>& after,
                      std::ostream& out)
{
    for (const auto& [path, content] : after) {
        const auto old = before.find(path);
        if (old == before.end())
            out << "created " << path.string() << '\n';
        else if (old->second != content)
            out << "changed " << path.string() << '\n';
    }
    for (const auto& [path, content] : before)
        if (!after.count(path))
            out << "removed " << path.string() << '\n';
}

// The objects that the entries name, as the entries before leave them.
class Objects {
public:
    Objects(Lurn::BasePlatform& platform, Lurn::IProjectSaver& saver) : platform(platform), saver(saver) {}

    // By the GUID of its project file or by its URN; empty when none. An
    // object that an earlier entry deletes is refused.
    std::shared_ptr<AmoObject> Find(const std::string& name)
    {
        auto found = Lookup(name);
        if (const auto deletedBy = found ? deleted.find(found.get()) : deleted.end(); deletedBy != deleted.end())
            throw Failure("object \"" + name + "\" is deleted by change " + std::to_string(deletedBy->second));
        return found;
    }
    // The object is gone from the entry on.
    void Delete(const AmoObject& object, std::size_t entry) { deleted.emplace(&object, entry); }
    // What the entry creates; refused when an earlier entry creates it.
    void Create(const std::string& what, std::size_t entry)
    {
        if (const auto [earlier, added] = created.emplace(what, entry); !added)
            throw Failure(what + " is created by change " + std::to_string(earlier->second) + " already");
    }

private:
    std::shared_ptr<AmoObject> Lookup(const std::string& name)
    {
        if (auto byUrn = ModelObject(platform, name))
            return byUrn;
        if (byGuid.empty())
            for (const auto& object : platform.GetDom()->GetObjectMap().All()) {
                const fs::path file = saver.GetObjectPath(object.get());
                if (!file.empty())
                    byGuid[file.stem().string().substr(1)] = object;
            }
        const auto found = byGuid.find(name);
        return found == byGuid.end() ? nullptr : found->second;
    }

    Lurn::BasePlatform& platform;
    Lurn::IProjectSaver& saver;
    std::map<std::string, std::shared_ptr<AmoObject>> byGuid;
    std::map<const AmoObject*, std::size_t> deleted;
    std::map<std::string, std::size_t> created;
};

// What a "create" entry makes, as far as a second one would clash with it;
// empty for the kinds that may be made twice.
std::string Created(const json& create, Objects& objects)
{
    const std::string kind = create.value("kind", "");
    if (kind == "user")
        return "the user \"" + create.value("name", "") + "\"";
    if (kind == "profile")
        return "the profile of the user \"" + create.value("user", "") + "\"";
    if (kind == "objectRef")
        return "the object reference \"" + create.value("urn", "") + "\"";
    if (kind == "knxDataPoint")
        return "the KNX data point \"" + create.value("name", "") + "\" of channel " +
               std::to_string(objects.Find(create.value("channel", ""))->GetObjectID());
    return {};
}

// One checked entry: what it does to the model, then which hook reports it.
using Step = std::function<void()>;

// The parameters that a user's file holds, by set.
const std::map<std::string, std::set<std::string>>& UserParameters()
{
    static const std::map<std::string, std::set<std::string>> sets{
        {"Alarm",
         {"AlarmPinCode", "UserId", "TimeRestrictedAccessActive", "WeekDaysAccess", "AccessTimeFrom", "AccessTimeTo",
          "SecondTimePeriodActive", "AccessTimeFrom2", "AccessTimeTo2"}},
        {"WEX", {"EmailAddress", "RemoteAccessEnabled", "LastSetWexPortalEmail"}},
    };
    return sets;
}

// A parameter that the object's file could not hold is refused.
void CheckParameter(const AmoObject& object, const std::string& name, const std::string& set, const std::string& key)
{
    if (dynamic_cast<const AmoTypedElement*>(&object)) {
        if (set != "Visu")
            throw Failure("typed element \"" + name + "\" keeps only parameters of the set \"Visu\"");
        if (!Lurn::IsXmlName(key))
            throw Failure("parameter name \"" + key + "\" is no valid element name");
    }
    if (dynamic_cast<const AmoUser*>(&object)) {
        const auto found = UserParameters().find(set);
        if (found == UserParameters().end() || !found->second.count(key))
            throw Failure("user \"" + name + "\" has no parameter \"" + key + "\" in the set \"" + set + "\"");
    }
}

// What a channel view, a typed element or a user shows: its entity name (a
// user's display name), icon, restriction to users, place in its parent and
// the password-change flag. None for another action.
std::optional<Step> CheckShownField(const std::string& action, const json& entry, AmoObject* o, const std::string& name,
                                    Lurn::BasePlatform& platform, Lurn::IProjectSaver& saver, const Step& saveObject)
{
    auto* view = dynamic_cast<AmoChannelView*>(o);
    auto* element = dynamic_cast<AmoTypedElement*>(o);
    auto* user = dynamic_cast<AmoUser*>(o);
    const auto refuse = [&name](const std::string& what) {
        return Failure("object \"" + name + "\" has no " + what);
    };
    if (action == "entityName") {
        const std::string text = Text(entry, "entityName");
        if (text.empty())
            throw Failure("\"entityName\" must not be empty");
        if (!view && !element && !user)
            throw refuse("entity name");
        return [o, user, text, saveObject] {
            if (user)
                user->SetDisplayName(text);
            else
                o->entityName = text;
            saveObject();
        };
    }
    if (action == "icon") {
        const json& value = Field(entry, "icon", json::value_t::number_integer);
        if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                       : value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min())
            throw Failure("\"icon\" is out of range");
        const auto icon = static_cast<std::int32_t>(value.get<std::int64_t>());
        if (!view && !element)
            throw refuse("icon");
        return [view, element, icon, saveObject] {
            (view ? view->iconId : element->iconId) = icon;
            saveObject();
        };
    }
    if (action == "restricted") {
        const bool restricted = Field(entry, "restricted", json::value_t::boolean).get<bool>();
        if (!view)
            throw refuse("user restriction");
        // The user pairs of the view follow its restriction: an
        // unrestricted view keeps none.
        return [view, restricted, saveObject, &saver] {
            view->userRestricted = restricted;
            saveObject();
            saver.SaveObjectAssociations({{view, "chv2usr"}});
        };
    }
    if (action == "sortIndex") {
        const std::string index = Text(entry, "sortIndex");
        if (index.empty())
            throw Failure("\"sortIndex\" must not be empty");
        const auto parent = element ? platform.GetDom()->GetObjectMap().GetObjectFromID_ptr<AmoTypedElement>(element->parentId)
                                    : nullptr;
        if (!parent || !parent->Contains(element->GetObjectID()))
            throw refuse("parent to be ordered in");
        return [parent, element, index, saveObject] {
            parent->UpdateSortIndices({{element->GetObjectID(), index}});
            saveObject();
        };
    }
    if (action == "passwordChange") {
        const bool change = Field(entry, "passwordChange", json::value_t::boolean).get<bool>();
        if (!user)
            throw refuse("password");
        return [user, change, saveObject] { user->SetPasswordNeedsChangeByUser(change), saveObject(); };
    }
    return std::nullopt;
}

// Changes that only data points and components take; empty for another action.
Step DataPointOrComponentChange(const std::string& action, const json& entry, AmoObject* o, const std::string& name,
                                Lurn::BasePlatform& platform, const std::function<void()>& saveObject)
{
    auto* dataPoint = dynamic_cast<AmoDP*>(o);
    if (action == "changeTracking") {
        auto* component = dynamic_cast<AmoComponent*>(o);
        if (!component)
            throw Failure("object \"" + name + "\" is no component");
        const json& t = Field(entry, "changeTracking", json::value_t::object);
        auto record = std::make_shared<AmoComponent::ConfigurationChangeTracking>();
        for (const auto& [key, value] : t.items()) {
            std::string* field = key == "changeId"                 ? &record->changeId
                                 : key == "state"                  ? &record->state
                                 : key == "timestamp"              ? &record->timestamp
                                 : key == "successConfigurationId" ? &record->successConfigurationId
                                                                   : nullptr;
            if (!field)
                throw Failure("unknown change-tracking field \"" + key + "\"");
            *field = Text(t, key.c_str());
        }
        // An empty object drops the record.
        if (t.empty())
            record.reset();
        return [component, record, saveObject] { component->changeTracking = record, saveObject(); };
    }
    if (!dataPoint)
        throw Failure("object \"" + name + "\" is no data point");
    if (action == "operations") {
        const json& ops = Field(entry, "operations", json::value_t::object);
        std::uint8_t operations = dataPoint->GetOperations();
        for (const auto& [key, value] : ops.items()) {
            const std::uint8_t bit = key == "read" ? 1 : key == "write" ? 2 : key == "event" ? 4 : 0;
            if (!bit)
                throw Failure("unknown operation \"" + key + "\"");
            const bool set = Field(ops, key.c_str(), json::value_t::boolean).get<bool>();
            operations = static_cast<std::uint8_t>(set ? operations | bit : operations & ~bit);
        }
        return [dataPoint, operations, saveObject] { dataPoint->SetOperations(operations), saveObject(); };
    }
    if (action == "value") {
        const std::string text = Text(entry, "value");
        AMOVALUE value(dataPoint->GetValueType());
        if (!value.Assign(AMOVALUE(text)))
            throw Failure("value \"" + text + "\" does not convert to the data point's type " +
                          AMOVALUE::GetNameFromValueType(dataPoint->GetValueType()));
        return [dataPoint, value, saveObject] { dataPoint->SetValue(value, true, true, "eboconfig-host"), saveObject(); };
    }
    if (action == "saveValue") {
        const bool save = Field(entry, "saveValue", json::value_t::boolean).get<bool>();
        return [dataPoint, save, saveObject] { dataPoint->SaveValue(save), saveObject(); };
    }
    // "knx": a KNX data point's own addresses, or a device data point's KNX
    // integration as the object model's address handler keeps it.
    const json& knx = Field(entry, "knx", json::value_t::object);
    if (auto* knxDataPoint = dynamic_cast<AmoKnxDP*>(o)) {
        const KNXADR address = KnxChange(knx, knxDataPoint->address, dataPoint, platform);
        return [knxDataPoint, address, saveObject] { knxDataPoint->address = address, saveObject(); };
    }
    if (o->GetType() != AmoType::DeviceDP)
        throw Failure("object \"" + name + "\" has no KNX addresses");
    auto& handler = platform.GetDom()->GetDataPointKnxAddressHandler();
    const KNXADR address =
        KnxChange(knx, handler.GetKnxAddressInformation(o->GetObjectID()).value_or(KNXADR{}), dataPoint, platform);
    return [&handler, o, address, saveObject] {
        auto map = handler.Map();
        map[o->GetObjectID()] = address;
        handler.SetDataPointKnxAddressMap(std::move(map));
        saveObject();
    };
}

// The changes that only data points and components take.
const std::set<std::string>& DataPointActions()
{
    static const std::set<std::string> actions{"changeTracking", "operations", "value", "saveValue", "knx"};
    return actions;
}

// The change of one object named by the entry (everything but "device"
// and "create").
Step CheckObjectChange(const std::string& action, const json& entry, const std::string& name,
                       const std::shared_ptr<AmoObject>& object, std::size_t number, Objects& objects,
                       Lurn::BasePlatform& platform, CheckedSaver& saver, std::string& unkept);

// Checks the entry with the given number; unkept names what of it the
// project file cannot keep.
Step Check(const json& entry, std::size_t number, Objects& objects, Lurn::BasePlatform& platform, CheckedSaver& saver,
           std::string& unkept)
{
    if (!entry.is_object())
        throw Failure("an entry must be an object");
    if (entry.contains("create")) {
        auto step = CheckCreate(entry, [&objects](const std::string& name) { return objects.Find(name); }, platform,
                                saver);
        if (const std::string what = Created(entry["create"], objects); !what.empty())
            objects.Create(what, number);
        return step;
    }
    static const std::set<std::string> actions{"rename",    "enabled",   "visible", "parameter", "metadata",
                                               "associate", "dissociate", "delete",  "device",
                                               "entityName", "icon", "restricted", "sortIndex", "passwordChange"};
    const std::set<std::string>& dataPointActions = DataPointActions();
    std::string action;
    for (const auto& [key, value] : entry.items()) {
        if (key == "object")
            continue;
        if (!actions.count(key) && !dataPointActions.count(key) && !IsChannelChange(key))
            throw Failure("unknown field \"" + key + "\"");
        if (!action.empty())
            throw Failure("one change per entry (\"" + action + "\" and \"" + key + "\")");
        action = key;
    }
    if (action.empty())
        throw Failure("no change named");

    if (action == "device") {
        if (entry.contains("object"))
            throw Failure("a device change names no object");
        const json& device = Field(entry, "device", json::value_t::object);
        std::map<std::string, std::string> values;
        for (const auto& [key, value] : device.items()) {
            if (key == "latitude" || key == "longitude")
                values[key == "latitude" ? "Latitude" : "Longitude"] =
                    std::to_string(Field(device, key.c_str(), json::value_t::number_float).get<double>());
            else if (key == "timeZoneId")
                values["TimeZoneID"] = std::to_string(Field(device, "timeZoneId", json::value_t::number_integer).get<int>());
            else if (key == "ntpActive")
                values["Ntp"] = Field(device, "ntpActive", json::value_t::boolean).get<bool>() ? "true" : "false";
            else if (key == "ntpServer")
                values["NtpServerAddress"] = Text(device, "ntpServer");
            else
                throw Failure("unknown device field \"" + key + "\"");
        }
        const AmoObject* project = platform.GetDomRoot().get();
        if (const std::string lack = UnkeptChange(action, device, nullptr, saver.GetObjectPath(project), platform);
            !lack.empty())
            unkept = "the device settings are not kept in the project file " + saver.FileOf(project) + ": " + lack;
        return [values, &saver] {
            Lurn::DeviceConfig::GetInstance().SetConfigurationValues(values, "eboconfig-host");
            saver.SaveProjectData();
        };
    }

    const std::string name = Text(entry, "object");
    auto object = objects.Find(name);
    if (!object)
        throw Failure("no object with GUID or URN \"" + name + "\"");
    // What the object takes comes first, then what its file keeps.
    Step step = CheckObjectChange(action, entry, name, object, number, objects, platform, saver, unkept);
    if (const std::string lack = UnkeptChange(action, entry[action], object.get(), saver.GetObjectPath(object.get()),
                                              platform);
        !lack.empty())
        unkept = "\"" + action + "\" of \"" + name + "\" is not kept in the project file " +
                 saver.FileOf(object.get()) + ": " + lack;
    return step;
}

// The change of one object named by the entry (everything but "device"
// and "create").
Step CheckObjectChange(const std::string& action, const json& entry, const std::string& name,
                       const std::shared_ptr<AmoObject>& object, std::size_t number, Objects& objects,
                       Lurn::BasePlatform& platform, CheckedSaver& saver, std::string& unkept)
{
    AmoObject* o = object.get();
    // As the server does: the second flag asks for the project file's save.
    const auto saveObject = [o, &saver] {
        if (saver.SaveObjectData(o).second)
            saver.SaveProjectData();
    };

    if (auto step = CheckShownField(action, entry, o, name, platform, saver, saveObject))
        return *step;
    if (IsChannelChange(action)) {
        return [change = CheckChannelChange(action, entry[action], *o, name, platform), saveObject] {
            change(), saveObject();
        };
    }
    if (DataPointActions().count(action))
        return DataPointOrComponentChange(action, entry, o, name, platform, saveObject);
    if (action == "rename") {
        const std::string text = Text(entry, "rename");
        return [o, text, saveObject] { o->SetName(text), saveObject(); };
    }
    if (action == "enabled" || action == "visible") {
        const bool value = Field(entry, action.c_str(), json::value_t::boolean).get<bool>();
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
        const json& m = Field(entry, "metadata", json::value_t::object);
        const std::string key = Text(m, "key"), value = Text(m, "value");
        return [o, key, value, saveObject] { o->SetMetaData(key, value), saveObject(); };
    }
    if (action == "parameter") {
        const json& p = Field(entry, "parameter", json::value_t::object);
        const std::string set = Text(p, "set"), key = Text(p, "key"), value = Text(p, "value");
        auto* parameters = dynamic_cast<AmoParameterSet*>(o);
        if (!parameters)
            throw Failure("object \"" + name + "\" has no parameters");
        CheckParameter(*o, name, set, key);
        return [parameters, set, key, value, saveObject] { parameters->SetParameter(set, key, value), saveObject(); };
    }
    if (action == "delete") {
        if (!Field(entry, "delete", json::value_t::boolean).get<bool>())
            throw Failure("\"delete\" must be true");
        objects.Delete(*object, number);
        return [object, &saver, &platform] {
            // An object whose files stay (the deletion was refused or
            // failed) stays in the model too, as the next start shows it.
            // The object map unlinks the id from every list that holds it.
            if (saver.DeleteObjectData(object.get()))
                platform.GetDom()->GetObjectMap().Remove(object->GetObjectID());
        };
    }

    // associate / dissociate
    const bool add = action == "associate";
    const json& a = Field(entry, action.c_str(), json::value_t::object);
    const std::string kind = Text(a, "kind");
    const std::string withName = Text(a, "with");
    auto target = objects.Find(withName);
    if (!target)
        throw Failure("no object with GUID or URN \"" + withName + "\"");
    const std::string sortIndex = a.contains("sortIndex") ? Text(a, "sortIndex") : std::string();
    // A new association that no file takes is the device's alone; one
    // that the object had already leaves the files as they are.
    const auto report = [o, kind, add, withName, &saver](bool had) {
        if (!saver.SaveObjectAssociations({{o, kind}}) && add && !had)
            saver.Warn("the association \"" + kind + "\" with \"" + withName +
                       "\" is not kept in the project files: no association file was written");
    };
    auto* element = dynamic_cast<AmoTypedElement*>(o);
    auto* view = dynamic_cast<AmoChannelView*>(o);
    auto* user = dynamic_cast<AmoUser*>(o);
    // A location's views and a profile's go into association files of their own.
    const char* elementType = kind == "loc2chv" ? "Location" : "Profile";
    if ((kind == "loc2chv" || kind == "prf2chv") && element && element->type == elementType &&
        target->GetType() == AmoType::ChannelView)
        return [element, target, add, sortIndex, report] {
            const bool had = element->Contains(target->GetObjectID());
            if (add)
                element->AddSorted(target.get(), sortIndex.empty() ? element->GetNextSortIndex() : sortIndex);
            else
                element->Remove(target->GetObjectID());
            report(had);
        };
    if (kind == "chv2usr" && view && target->GetType() == AmoType::User) {
        // A user pair restricts the view, which its file must hold too.
        if (add && !view->userRestricted)
            if (const std::string lack = UnkeptChange("restricted", true, o, saver.GetObjectPath(o), platform);
                !lack.empty())
                unkept = "the association \"chv2usr\" restricts \"" + name +
                         "\" to users, which is not kept in the project file " + saver.FileOf(o) + ": " + lack;
        return [view, target, add, report, saveObject, &platform] {
            const std::string principal = "//" + target->GetName();
            const bool had = view->userRestricted && view->rights.entries.count(principal);
            if (add) {
                // The view's file holds its restriction.
                if (!std::exchange(view->userRestricted, true))
                    saveObject();
                view->rights.SetRights(platform.GetUserManager(), principal, 7, 0);
            } else {
                view->rights.entries.erase(principal);
            }
            report(had);
        };
    }
    if (kind == "chv2chn" && view && target->GetType() == AmoType::Channel) {
        // The view's file binds it by the channel's URN, which the device
        // does not rewrite: the next start binds it as before.
        if (add ? view->channelId != target->GetObjectID() : view->channelId == target->GetObjectID())
            throw Failure("no project file keeps a new channel of a channel view");
        return [view, target, add, report] {
            view->channelId = add ? target->GetObjectID() : AMO_INVALID_ID;
            report(true);
        };
    }
    if (kind == "usr2grp" && user && target->GetType() == AmoType::Group)
        return [user, target, add, report] {
            const auto& groups = user->Groups();
            const bool had = std::find(groups.begin(), groups.end(), target->GetObjectID()) != groups.end();
            if (add)
                user->AddGroup(target->GetObjectID());
            else
                user->DelGroup(target->GetObjectID());
            report(had);
        };
    throw Failure("association \"" + kind + "\" does not fit these objects");
}

} // namespace

int ApplyChanges(Lurn::BasePlatform& platform, Lurn::IProjectSaver& plugin, const json& changes,
                 const fs::path& activeDirectory, std::ostream& out, std::ostream& err)
{
    if (!changes.is_array()) {
        err << "The change list must be a JSON array.\n";
        return 1;
    }
    CheckedSaver saver(plugin, activeDirectory);
    Objects objects(platform, saver);
    std::vector<std::pair<Step, std::string>> steps;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        try {
            std::string unkept;
            Step step = Check(changes[i], i + 1, objects, platform, saver, unkept);
            steps.emplace_back(std::move(step), std::move(unkept));
        } catch (const Failure& failure) {
            err << "Change " << i + 1 << ": " << failure.what() << ". Nothing was changed.\n";
            return 1;
        }
    }
    const auto before = Snapshot(activeDirectory);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        saver.SetEntry(i + 1);
        if (!steps[i].second.empty())
            saver.Warn(steps[i].second + "; the device holds it until the next start");
        steps[i].first();
    }
    PrintDifferences(before, Snapshot(activeDirectory), out);
    return saver.Report(err) ? 0 : 1;
}

int SaveFiles(Lurn::BasePlatform& platform, Lurn::IProjectSaver& plugin, const std::string& file,
              const fs::path& activeDirectory, std::ostream& out, std::ostream& err)
{
    CheckedSaver saver(plugin, activeDirectory);
    const auto normal = [](const fs::path& path) { return fs::absolute(path).lexically_normal(); };
    const fs::path wanted = normal(file);
    boost::system::error_code ec;
    // Only a file that is there belongs to an object.
    if (!file.empty() && !fs::is_regular_file(wanted, ec)) {
        err << "No object of the project has the file " << file << ".\n";
        return 1;
    }
    const auto before = Snapshot(activeDirectory);
    bool found = file.empty();
    for (const auto& object : platform.GetDom()->GetObjectMap().All()) {
        const fs::path path = saver.GetObjectPath(object.get());
        if (path.empty() || (!file.empty() && normal(path) != wanted))
            continue;
        if (file.empty() && !fs::is_regular_file(path, ec))
            continue; // an object whose file the project keeps elsewhere
        found = true;
        saver.SaveObjectData(object.get());
    }
    // The project file belongs to no single object.
    if (file.empty() || wanted == normal(saver.GetObjectPath(platform.GetDomRoot().get()))) {
        found = true;
        saver.SaveProjectData();
    }
    if (!found) {
        err << "No object of the project has the file " << file << ".\n";
        return 1;
    }
    PrintDifferences(before, Snapshot(activeDirectory), out);
    return saver.Report(err) ? 0 : 1;
}

} // namespace Host
