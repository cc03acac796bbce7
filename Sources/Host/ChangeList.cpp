/*
 * Runs a JSON list of changes against the loaded object model and saves project files through a
 * shared CheckedSaver. ApplyChanges works in two passes: Check turns every entry into a Step, a
 * deferred function, while ChangeObjects remembers what earlier entries delete or create; only
 * when all entries have passed do the steps run, in list order. SaveFiles has no such passes and
 * calls the save hooks directly. Both take a Snapshot of the active directory before and after,
 * print the differences and let the saver's report decide the exit status.
 */
#include "ChangeList.h"

#include "ChangeFields.h"
#include "ChangeKeeping.h"
#include "ChangeObjects.h"
#include "CheckedSaver.h"
#include "CreateChange.h"
#include "ObjectChange.h"

#include "AmoModel.h"
#include "BasePlatform.h"
#include "DeviceConfig.h"

#include <boost/filesystem/operations.hpp>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;
using nlohmann::json;

namespace Host {

namespace {

// Every file below the directory with its content, to tell which changed.
std::map<fs::path, std::string> Snapshot(const fs::path& directory)
{
    std::map<fs::path, std::string> files;
    boost::system::error_code ec;
    // The overloads with an error code end the loop on an iteration error instead of throwing; the
    // result then holds the files read up to that point.
    for (fs::recursive_directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        // symlink_status does not follow links, so a symbolic link is no regular file here and
        // stays out of the snapshot.
        if (!fs::is_regular_file(it->symlink_status(ec)))
            continue;
        std::ifstream in(it->path().string(), std::ios::binary);
        files[it->path().lexically_relative(directory)] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Compares content, not time stamps: a file that was saved again with the same bytes is not
// printed.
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

// What a "create" entry makes, as far as a second one would clash with it;
// empty for the kinds that may be made twice.
std::string Created(const json& create, ChangeObjects& objects)
{
    // The text serves as the key under which ChangeObjects keeps the creation and as the start of
    // its refusal, so two entries clash when their texts are equal: two entries that make a user
    // "A" both give: the user "A".
    const std::string kind = create.value("kind", "");
    if (kind == "user")
        return "the user \"" + create.value("name", "") + "\"";
    if (kind == "profile")
        return "the profile of the user \"" + create.value("user", "") + "\"";
    if (kind == "objectRef")
        return "the object reference \"" + create.value("urn", "") + "\"";
    // The channel goes into the text by its object ID, because Find takes a GUID or a URN: two
    // entries that name the same channel in these two ways still clash.
    if (kind == "knxDataPoint")
        return "the KNX data point \"" + create.value("name", "") + "\" of channel " +
               std::to_string(objects.Find(create.value("channel", ""))->GetObjectID());
    return {};
}

// The device's own settings, which the project file keeps.
Step CheckDeviceChange(Fields& entry, Lurn::BasePlatform& platform, CheckedSaver& saver, std::string& unkept)
{
    if (entry.Has("object"))
        throw Failure("a device change names no object");
    const json& device = entry.Required("device", json::value_t::object);
    Fields fields(device);
    // Keyed by the names that SetConfigurationValues is given, which differ from the field names:
    // timeZoneId becomes TimeZoneID and ntpActive becomes Ntp. Only fields present in the entry
    // get a key.
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : device.items()) {
        if (key == "latitude" || key == "longitude")
            values[key == "latitude" ? "Latitude" : "Longitude"] =
                std::to_string(fields.Required(key.c_str(), json::value_t::number_float).get<double>());
        else if (key == "timeZoneId")
            values["TimeZoneID"] =
                std::to_string(fields.Required("timeZoneId", json::value_t::number_integer).get<int>());
        else if (key == "ntpActive")
            values["Ntp"] = fields.RequiredFlag("ntpActive") ? "true" : "false";
        else if (key == "ntpServer")
            values["NtpServerAddress"] = fields.RequiredText("ntpServer");
        else
            throw Failure("unknown device field \"" + key + "\"");
    }
    // UnkeptChange gets no object for the device settings, only the path of the project file,
    // which the saver finds through the DOM root.
    const AmoObject* project = platform.GetDomRoot().get();
    if (const std::string lack = UnkeptChange("device", device, nullptr, saver.GetObjectPath(project), platform);
        !lack.empty())
        unkept = "the device settings are not kept in the project file " + saver.FileOf(project) + ": " + lack;
    // The map is copied because it is gone when the step runs; the saver is held by reference and
    // must outlive the steps, as it does in ApplyChanges.
    return [values, &saver] {
        Lurn::DeviceConfig::GetInstance().SetConfigurationValues(values, "eboconfig-host");
        saver.SaveProjectData();
    };
}

// Checks the entry with the given number; unkept names what of it the
// project file cannot keep.
Step Check(const json& entry, std::size_t number, ChangeObjects& objects, Lurn::BasePlatform& platform,
           CheckedSaver& saver, std::string& unkept)
{
    if (!entry.is_object())
        throw Failure("an entry must be an object");
    if (entry.contains("create")) {
        // The lookup goes through ChangeObjects, so a name that CheckCreate looks up is refused
        // when an earlier entry deletes that object.
        auto step = CheckCreate(entry, [&objects](const std::string& name) { return objects.Find(name); }, platform,
                                saver);
        if (const std::string what = Created(entry["create"], objects); !what.empty())
            objects.Create(what, number);
        return step;
    }
    std::string action;
    // Besides "object" an entry holds exactly one key. With "enabled" and "visible" both present,
    // the first becomes the action and the second raises the refusal that names both.
    for (const auto& [key, value] : entry.items()) {
        if (key == "object")
            continue;
        if (key != "device" && !IsObjectChange(key))
            throw Failure("unknown field \"" + key + "\"");
        if (!action.empty())
            throw Failure("one change per entry (\"" + action + "\" and \"" + key + "\")");
        action = key;
    }
    if (action.empty())
        throw Failure("no change named");

    Fields fields(entry);
    // Must come before the lookup below, which requires "object", a field that a device change
    // refuses.
    if (action == "device")
        return CheckDeviceChange(fields, platform, saver, unkept);

    const std::string name = fields.RequiredText("object");
    // Find raises Failure itself for an object that an earlier entry deletes; a null result means
    // that the name is unknown.
    auto object = objects.Find(name);
    if (!object)
        throw Failure("no object with GUID or URN \"" + name + "\"");
    AmoObject* o = object.get();
    // As the server does: the second flag asks for the project file's save.
    const Step saveObject = [o, &saver] {
        if (saver.SaveObjectData(o).second)
            saver.SaveProjectData();
    };
    // What the object takes comes first, then what its file keeps.
    ObjectEntry change{action, fields, entry[action], *o, name, platform, saver, saveObject, unkept};
    Step step = CheckObjectChange(change, object, number, objects);
    // A text returned here does not refuse the entry: it becomes the warning that ApplyChanges
    // gives before it runs the step. A Failure from UnkeptChange does refuse it, and with it the
    // whole list.
    if (const std::string lack = UnkeptChange(action, entry[action], o, saver.GetObjectPath(o), platform);
        !lack.empty())
        unkept = "\"" + action + "\" of \"" + name + "\" is not kept in the project file " + saver.FileOf(o) + ": " + lack;
    return step;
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
    ChangeObjects objects(platform, saver);
    // Each step with its warning, which is empty when the file keeps the change. Every accepted
    // entry adds one pair, so steps[i] belongs to change i + 1.
    std::vector<std::pair<Step, std::string>> steps;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // No step runs inside this loop, so a Failure in the third entry leaves the first two
        // unapplied as well.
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
    bool refused = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Set before Warn and the step, so that the saver knows the entry, counted from 1 as in
        // the messages, during both.
        saver.SetEntry(i + 1);
        if (!steps[i].second.empty())
            saver.Warn(steps[i].second + "; the device holds it until the next start");
        // A step the device refuses while it runs; the others still run.
        try {
            steps[i].first();
        } catch (const Failure& failure) {
            err << "Change " << i + 1 << ": " << failure.what() << ".\n";
            refused = true;
        }
    }
    PrintDifferences(before, Snapshot(activeDirectory), out);
    // Report stands first so that it runs even after a refused step; behind the other operand it
    // would be skipped.
    return saver.Report(err) && !refused ? 0 : 1;
}

int SaveFiles(Lurn::BasePlatform& platform, Lurn::IProjectSaver& plugin, const std::string& file,
              const fs::path& activeDirectory, std::ostream& out, std::ostream& err)
{
    CheckedSaver saver(plugin, activeDirectory);
    // Works on the text of the path without resolving links: "a/../b.xml" and "b.xml" become
    // equal.
    const auto normal = [](const fs::path& path) { return fs::absolute(path).lexically_normal(); };
    const fs::path wanted = normal(file);
    boost::system::error_code ec;
    // Only a file that is there belongs to an object.
    if (!file.empty() && !fs::is_regular_file(wanted, ec)) {
        err << "No object of the project has the file " << file << ".\n";
        return 1;
    }
    const auto before = Snapshot(activeDirectory);
    // Without a file name there is nothing to look for, so a project without any saved object is
    // no error.
    bool found = file.empty();
    // The loop does not stop at a match: every object whose path is the wanted file is saved.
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
