// The host program: stands in for the server. It loads the configuration
// plug-in through its exported entry points, gives it a base directory and
// drives it from the command line.

#include "BaseLock.h"
#include "ChangeList.h"
#include "DomJson.h"
#include "JournalJson.h"
#include "PluginLoader.h"
#include "StreamFile.h"

#include "AmoLog.h"
#include "AmoModel.h"
#include "BasePlatform.h"
#include "DeviceConfig.h"
#include "DevicePath.h"
#include "DeviceStack.h"
#include "JsonText.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <cstdlib>
#include <fstream>
#include <map>
#include <unistd.h>
#include <variant>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifndef EBO_PLUGIN_PATH
// The build can define the path itself. This fallback has no slash, so dlopen looks for it along
// the loader's library search path.
#define EBO_PLUGIN_PATH "libEboConfigLib.so"
#endif

namespace {

// Printed to standard output for --help and to standard error when no command is given. The raw
// string ends at the first closing parenthesis followed by a double quote, so the text must not
// contain that pair. The options are matched by hand in Parse and in the commands, so a new one
// has to be described here as well.
const char* const usage = R"(Usage: eboconfig-host [OPTIONS] COMMAND

Loads the configuration plug-in the way the server does (InitLogging, Init
with the base directory, Create), runs COMMAND, and unloads it (Exit).

Options:
  --base DIR             base directory of the two configuration directories
                         "0" and "1" and the state file "activedir"
                         (default: $XDG_DATA_HOME/eboconfig, else
                         ~/.local/share/eboconfig)
  --root DIR             root under which the device's fixed paths
                         (/opt/..., /var/...) are resolved (default: /, or
                         $LURN_DEVICE_ROOT)
  --plugin PATH          the plug-in to load (default: the one built with
                         this program)
  --log-level N          lowest log level printed: 0 trace, 1 info,
                         2 warning, 3 error (default: 1)
  --related-project ID   store the id of the project this device runs in the
                         device configuration before starting
  --related-device NAME  store the logical name of this device in the
                         project the same way
  --device-stack FILE    build the objects the device's software stack
                         predefines (sub-devices, channels, data points)
                         from this JSON description before the plug-in starts
  --journal FILE         write the platform call journal into FILE as JSON
                         lines when the command ends: every call the
                         plug-in made to the device, with its arguments
                         (keys, passwords and PINs masked), one
                         {"sequence", "thread", "call", "args"} object per
                         line in call order
  --help                 this text

The options may stand before or after the command. One command at a time
writes a base directory: show, refresh and export share it, every other
command waits ("Waiting for another command on ...") until no other
command holds it. Records name files below the base relative to it and
the device's fixed paths as the device knows them (/opt/...).

Commands:
  show      print the object model as JSON: every object with id, type,
            name, URN, metadata (keys, passwords and PINs as "***") and
            children, and the KNX address map
  refresh   reload the active configuration directory (Refresh) and print
            the object model as JSON
  import ARCHIVE [--backup] [--app-data-reset]
            import a project archive (zip or tar.gz) as the HTTP
            configuration service does: Start, Data chunks of 64 KiB,
            Finish, then the clean-up; prints the answer's messages with
            their severities (3 error, 4 warning, 7 note). --backup keeps
            the imported project as the local backup, --app-data-reset
            resets the applications' data first
  export FILE [--type zip|tar.gz] [--guid G]
            write the active project as an archive into FILE (default zip);
            with --guid nothing is written when G is the project's current
            commissioning GUID
  api NAME [JSON] [--as user|admin|system]
            call the API command NAME with the JSON parameters (default {})
            as the given caller (default system) and print the answer;
            work that the command posts runs before the program ends.
            The plug-in registers six, each for the callers named:
              RestoreAndActivateProjectSafe    admin, system
              RestoreAndActivateFromDirectory  system; {"directory": DIR}
              BackupToDirectory                system; {"directory": DIR}
              ResetDevicesToDefault            admin, system
              UpdateEboCommissioningGuid       admin, system
              GetEboCommissioningGuid          admin, system
  clear     forget the configuration (Clear) and print the object model
  save [FILE]
            rewrite one file of the active project (the file of the object
            that has it, or the project file), or every object's file and the
            project file when FILE is not given, through the platform's save
            hooks; prints which files changed. A FILE that no object has is
            refused
  change FILE.json
            apply a list of object-model changes as the device's own user
            interface makes them, each followed by the save hook that the
            server calls, and print which files changed. The whole list is
            checked first: an unknown object or field or a value of the
            wrong type is named and nothing is changed (exit status 1).
            The list's format, every field and what lasts: docs/changes.md.
            Objects are named by their GUID in the project or their URN:
              [ {"object": "GUID", "metadata": {"key": "VdsConformity", "value": "true"}},
                {"object": "GUID", "enabled": false},
                {"object": "GUID", "visible": true},
                {"object": "GUID", "parameter": {"set": "Visu", "key": "ShowOnHomeScreen", "value": "true"}},
                {"object": "GUID", "entityName": "Hall"},
                {"object": "GUID", "icon": 12},
                {"object": "GUID", "restricted": true},
                {"object": "GUID", "sortIndex": "2"},
                {"object": "GUID", "passwordChange": true},
                {"device": {"latitude": 48.5, "longitude": 9.25, "timeZoneId": 1,
                            "ntpActive": true, "ntpServer": "pool.example"}},
                {"object": "GUID", "associate": {"kind": "loc2chv", "with": "GUID", "sortIndex": "3"}},
                {"object": "GUID", "dissociate": {"kind": "chv2usr", "with": "GUID"}},
                {"object": "GUID", "delete": true},
                {"object": "GUID", "changeTracking": {"changeId": "c-7", "state": "Success"}},
                {"object": "GUID", "operations": {"read": true, "write": false, "event": true}},
                {"object": "GUID", "value": "21.5"},
                {"object": "GUID", "knx": {"readGroupAddress": 2561, "writeGroupAddress": 0,
                                           "listenerGroupAddresses": [10, 20], "sizeInBit": 1,
                                           "dataType": "1.001"}} ]
            association kinds: "loc2chv" and "prf2chv" (location or profile
            with a channel view), "chv2usr" (channel view with a user),
            "chv2chn" (channel view with its channel), "usr2grp" (user with
            a group). "entityName": a channel view's or typed element's name
            or a user's display name; "icon": a view's or typed element's
            icon; "restricted": a view's restriction to users; "sortIndex":
            a typed element's place in its parent; "passwordChange": a
            user's must-change-password flag. A typed element takes "Visu"
            parameters whose keys are element names, a user the "Alarm" and
            "WEX" parameters of its file.
            A data point's value must convert to its type; group
            addresses are numbers from 0 to 65535; a datapoint type needs a
            main number other than 0 (and on a KNX data point one that fits
            its value type).
            Function channels take what the device's user interface
            changes on them (see docs/changes.md for every field):
              {"object": "GUID", "timer": {"number": 1, "enabled": true, "triggerValue": 2,
                 "timePart": {"type": "pointInTime", "time": "07:30"},
                 "recurrence": {"type": "weekly", "weekDays": "MTWTF--"},
                 "validity": {"beginDate": "2026-05-01", "occurrences": 10}}}
              {"object": "GUID", "scene": {"number": 1, "enabled": true, "values": [
                 {"dataPoint": "URN", "value": "40", "delay": 3, "exitValue": null}]}}
              {"object": "GUID", "conditions": {"operator": "or", "conditions": [
                 {"watched": "URN", "type": "equal", "value": "true"}]}}
              {"object": "GUID", "sequence": {"restart": true, "operator": "and",
                 "expressions": [...], "actions": [{"target": "URN", "value": "1"}]}}
            An unknown timer, scene or URN, an impossible time or date or a
            weekday text that is not seven characters is refused.
            "create" makes an object as the device does; the save hook then
            gives it its project file:
              {"create": {"kind": "channelView", "channel": "GUID|URN", "name": "Light Kitchen",
                          "entityName": "Kitchen light", "urn": "FUNCTION-URN", "icon": 7,
                          "restricted": false, "parameters": {"Visu": {"ShowTimer": "false"}},
                          "dataPointViews": [{"dataPoint": "Switch", "entityName": "Kitchen switch",
                                              "dataPointType": "de.lurn.schema.datapoints.Bool"}]}}
              {"create": {"kind": "user", "name": "carol", "displayName": "Carol",
                          "passwordHash": "HASH", "passwordChange": true}}
              {"create": {"kind": "profile", "user": "carol", "entityName": "Carol's home",
                          "icon": 4, "parent": "GUID"}}
              {"create": {"kind": "objectRef", "urn": "URN", "knx": {...}}}
              {"create": {"kind": "knxDataPoint", "channel": "GUID|URN", "name": "Switch",
                          "valueType": "Boolean", "dataPointType": "de.lurn.schema.datapoints.Bool",
                          "operations": {"read": true}, "knx": {"dataType": "1.001", ...}}}
            A view's channel needs a URN; its function parameters come from
            the definitions in ROOT/opt/lurn/etc/ravolink/definitions. A
            user takes the password only as the hash the user store keeps.
            A profile belongs to a user of the model (made by an earlier
            change) and lies below "parent" (a typed element; default: the
            top of the tree). An object reference names an object outside
            the device; a KNX data point is one of the channel's that has no
            file yet. "knx" takes the fields of the "knx" change.
            What no project file keeps is refused ("rename", "saveValue", a
            view's new channel, other metadata or fields than a file kind
            writes); a change that this file cannot keep (it lacks the
            element) is made and reported as "Change N: ... is not kept in
            the project file"; a failed save hook is reported with the entry
            and the file (exit status 1).
)";

// What the command line asks for. An empty optional means that the option was not given, which
// lets Run keep the stored or preset value instead of overwriting it.
struct Options {
    // Preset by Parse and rewritten by Run as an absolute path without a closing separator, which
    // the later steps rely on.
    std::string base;
    std::optional<std::string> root;
    std::string plugin = EBO_PLUGIN_PATH;
    int logLevel = 1;
    std::optional<std::string> relatedProject;
    std::optional<std::string> relatedDevice;
    std::optional<std::string> deviceStack;
    std::optional<std::string> journal;
    // The command's name followed by its own arguments. Parse returns no options at all when this
    // is empty, so the code behind it may use front() without a check.
    std::vector<std::string> command;
};

// Picks the base directory when --base is missing. A variable that is set but empty counts as
// unset, so an empty XDG_DATA_HOME leads on to HOME.
std::string DefaultBase()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/eboconfig";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/eboconfig";
    // With neither variable the base is a directory below the current one; Run makes it absolute
    // before anything else uses it.
    return "eboconfig";
}

// The program's options are taken wherever they stand; every other word
// from the command on is the command's, which refuses what it does not take.
std::optional<Options> Parse(int argc, char** argv)
{
    Options options;
    options.base = DefaultBase();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves the loop's index itself, so the value is not read again as an option. It takes the
        // next word as it stands, even one that begins with dashes.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error("Option " + arg + " needs a value.");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            // Leaves at once, wherever --help stands; words before it have been read but nothing
            // has been opened or locked yet.
            std::exit(0);
        } else if (arg == "--base") {
            options.base = value();
        } else if (arg == "--root") {
            options.root = value();
        } else if (arg == "--plugin") {
            options.plugin = value();
        } else if (arg == "--log-level") {
            const std::string level = value();
            // The length is tested first, so an empty value never reaches the character comparison
            // and "10" is refused although it starts with a valid digit. The digit then becomes
            // its number: '2' - '0' is 2.
            if (level.size() != 1 || level[0] < '0' || level[0] > '3')
                throw std::runtime_error("Option --log-level takes 0, 1, 2 or 3, not \"" + level + "\".");
            options.logLevel = level[0] - '0';
        } else if (arg == "--related-project") {
            options.relatedProject = value();
        } else if (arg == "--related-device") {
            options.relatedDevice = value();
        } else if (arg == "--device-stack") {
            options.deviceStack = value();
        } else if (arg == "--journal") {
            options.journal = value();
        } else if (options.command.empty() && arg.rfind("--", 0) == 0) {
            // Words with two dashes are refused only before the command. Behind it they are passed
            // on, as "--type" is for export, and the command judges them.
            throw std::runtime_error("Unknown option " + arg + ".");
        } else {
            options.command.push_back(arg);
        }
    }
    // No command is not raised as an error: main answers the empty result with the usage text and
    // exit status 2.
    if (options.command.empty())
        return std::nullopt;
    const std::string& command = options.command.front();
    // These three would otherwise ignore extra words. The message names the first one, so a
    // misspelt option behind the command is noticed before the plug-in is loaded.
    if ((command == "show" || command == "refresh" || command == "clear") && options.command.size() > 1)
        throw std::runtime_error(command + " takes no argument: " + options.command[1] + ". See --help.");
    return options;
}

// An API command called through the platform's registry, which checks the
// caller's right first.
int ApiCommand(Lurn::BasePlatform& platform, const std::vector<std::string>& command)
{
    using Caller = Lurn::VakApiCommand::Caller;
    // The first word is "api" itself, the second the name to call; parameters and --as may follow
    // in either order.
    if (command.size() < 2)
        throw std::runtime_error("api needs a command name. See --help.");
    nlohmann::json params = nlohmann::json::object();
    // The role is system unless --as names another, and a later --as replaces an earlier one.
    Caller caller{Caller::System, {}};
    for (std::size_t i = 2; i < command.size(); ++i) {
        if (command[i] == "--as") {
            if (i + 1 >= command.size())
                throw std::runtime_error("Option --as needs a value.");
            const std::string& role = command[++i];
            if (role == "user")
                caller.role = Caller::User;
            else if (role == "admin")
                caller.role = Caller::Admin;
            else if (role == "system")
                caller.role = Caller::System;
            else
                throw std::runtime_error("Unknown caller " + role + ".");
        } else {
            // The third argument turns exceptions off, so bad text comes back as a discarded value
            // and gets a message of the program's own. Any word other than --as ends up here; when
            // there are several, the last one's parameters count.
            params = nlohmann::json::parse(command[i], nullptr, false);
            if (params.is_discarded())
                throw std::runtime_error("The parameters are no JSON: " + command[i]);
        }
    }
    // Starts as an empty object, so a call that puts nothing into the answer prints {} and not
    // null.
    nlohmann::json answer = nlohmann::json::object();
    const bool result = platform.GetApiCommandRegistry().Invoke(command[1], params, answer, caller);
    // The answer is printed whether or not the call succeeded; the exit status carries the result.
    std::cout << StandIn::JsonText(answer, 2) << '\n';
    return result ? 0 : 1;
}

void PrintMessages(const Lurn::ErrorMessageContainer& messages)
{
    // The severity is printed as its number in brackets before the text, in the container's order.
    for (const auto& entry : messages.Entries())
        std::cout << "[" << static_cast<int>(entry.severity) << "] " << entry.text << '\n';
}

// The import and export commands, driven through the registered operations
// as the HTTP configuration service drives them; the operator of the host
// program acts as the device's administrator.
int Transfer(Lurn::BasePlatform& platform, const std::vector<std::string>& command)
{
    using Callback = Lurn::Configuration::IOperationCallback;
    if (command.size() < 2)
        throw std::runtime_error(command[0] + " needs a file. See --help.");
    const std::string& file = command[1];
    // Filled from the command's options and handed to the service as request parameters. A switch
    // that was not given leaves its key out instead of setting it to "false".
    std::map<std::string, std::string> parameters;
    std::optional<Callback::StreamContentType> type;
    for (std::size_t i = 2; i < command.size(); ++i) {
        const std::string& arg = command[i];
        // Like the one in Parse, it advances the index past the value it returns.
        auto value = [&]() -> std::string {
            if (i + 1 >= command.size())
                throw std::runtime_error("Option " + arg + " needs a value.");
            return command[++i];
        };
        // Each option is tied to its command, so "--type" after import or "--backup" after export
        // falls through to the refusal at the end.
        if (command[0] == "import" && arg == "--backup") {
            parameters["autoBackupAfterCommissioning"] = "true";
        } else if (command[0] == "import" && arg == "--app-data-reset") {
            parameters["appDataReset"] = "true";
        } else if (command[0] == "export" && arg == "--type") {
            const std::string name = value();
            if (name == "zip")
                type = Callback::StreamContentType::Zip;
            else if (name == "tar.gz")
                type = Callback::StreamContentType::TarGz;
            else
                throw std::runtime_error("Unknown archive type " + name + ".");
        } else if (command[0] == "export" && arg == "--guid") {
            // The service makes the comparison with the project's own GUID; here the text is
            // passed on unchanged.
            parameters["commissioningGuid"] = value();
        } else {
            throw std::runtime_error("Unknown argument " + arg + " for " + command[0] + ".");
        }
    }

    auto& service = platform.GetConfigurationService();
    const Lurn::Configuration::ConfigurationService::Caller caller{"host operator", true};
    Lurn::ErrorMessageContainer messages;
    if (command[0] == "import") {
        // Opened before the service is called, so a file that cannot be read starts no import.
        // Binary mode hands the archive's bytes on unchanged.
        std::ifstream archive(file, std::ios::binary);
        if (!archive)
            throw std::runtime_error("Cannot read " + file + ".");
        boost::system::error_code ec;
        // This overload reports an error through ec instead of throwing, for example when the path
        // names a pipe. The size is then meaningless, which is why ec is tested before the
        // comparison.
        const auto size = boost::filesystem::file_size(file, ec);
        // The limit is 4 * 1048576 = 4194304 bytes, and an archive of just that size shows no
        // progress. Without a terminal the line is left out too, so a redirected error output does
        // not fill with carriage returns.
        const bool showProgress = !ec && size > (4u << 20) && ::isatty(STDERR_FILENO);
        // The archive is passed in pieces of 64 * 1024 = 65536 bytes, and the callback is given
        // the number of bytes sent.
        const bool ok = service.Import(caller, archive, Lurn::HttpRequest(parameters), messages, 64 * 1024,
                                       [&](std::uint64_t sent) {
                                           // The carriage return overwrites the previous count in
                                           // place. The division drops the remainder: an archive
                                           // of 5000000 bytes is shown as 4882 KiB.
                                           if (showProgress)
                                               std::cerr << "\rSent " << sent / 1024 << " of " << size / 1024
                                                         << " KiB" << std::flush;
                                       });
        // Ends the progress line, which has no newline of its own, so that the messages start on a
        // fresh one.
        if (showProgress)
            std::cerr << '\n';
        PrintMessages(messages);
        std::cout << (ok ? "Import succeeded." : "Import failed.") << '\n';
        return ok ? 0 : 1;
    }

    const Callback::RequestedContentTypes types({type.value_or(Callback::StreamContentType::Zip)});
    auto result = service.Export(caller, Lurn::HttpRequest(parameters), types, messages);
    // Printed before the result is looked at, so the messages appear for an unchanged project and
    // for a failed export as well.
    PrintMessages(messages);
    // An unchanged project counts as success: the status is 0, and the target file is neither
    // created nor touched.
    if (std::holds_alternative<Callback::NothingToSend>(result)) {
        std::cout << "The project is unchanged; nothing exported.\n";
        return 0;
    }
    auto* stream = std::get_if<Callback::Stream>(&result);
    // The result is neither "nothing to send" nor a stream, so the export has failed; an existing
    // target file is left alone.
    if (!stream) {
        std::cout << "Export failed.\n";
        return 1;
    }
    // The previous export stays until the new one is complete.
    const bool saved = Host::SaveStream(file, *stream->stream);
    // Comes before the check of the saved flag, so the stream is released whether or not the file
    // could be written.
    stream->stream.reset(); // ends the child and lets go of the project lock
    if (!saved)
        throw std::runtime_error("Cannot write " + file + ".");
    std::cout << "Exported to " << file << ".\n";
    return 0;
}

// Finds the configuration directory in use from the first line of the state file. A line "1" under
// the base /srv/eb gives /srv/eb/1; a file that is missing, or whose first line is empty, gives
// /srv/eb/0.
boost::filesystem::path ActiveDirectory(const std::string& base)
{
    std::ifstream state(base + "/activedir");
    std::string index;
    std::getline(state, index);
    return boost::filesystem::path(base) / (index.empty() ? "0" : index);
}

// Serves the two commands that work through the project's save hooks. The plug-in has been started
// by then, so the model is there to be saved or changed.
int SaveOrChange(Lurn::BasePlatform& platform, IProjectDef& project, const Options& options)
{
    // The save hooks are a second interface of the same project object. A plug-in whose project
    // does not implement it gives null here and is refused, while the other commands still work
    // with it.
    auto* saver = dynamic_cast<Lurn::IProjectSaver*>(&project);
    if (!saver)
        throw std::runtime_error("The plug-in offers no save hooks.");
    const auto& command = options.command;
    // Worked out before the hooks run, and passed on as the directory that the save and change
    // functions are to work with.
    const auto active = ActiveDirectory(options.base);
    if (command[0] == "save") {
        if (command.size() > 2)
            throw std::runtime_error("save takes at most one file. See --help.");
        return Host::SaveFiles(platform, *saver, command.size() == 2 ? command[1] : "", active, std::cout, std::cerr);
    }
    if (command.size() != 2)
        throw std::runtime_error("change needs one JSON file. See --help.");
    std::ifstream in(command[1]);
    if (!in)
        throw std::runtime_error("Cannot read " + command[1] + ".");
    nlohmann::json changes;
    try {
        // Parsed with exceptions on, unlike the parameters of the api command, because the
        // library's message tells where in the file the text breaks off.
        changes = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        std::cerr << command[1] << " is not JSON: " << e.what() << ". Nothing was changed.\n";
        // Only the syntax is judged here. Whether the list and its fields make sense is decided in
        // ApplyChanges, which reports on the same two output streams.
        return 1;
    }
    return Host::ApplyChanges(platform, *saver, changes, active, std::cout, std::cerr);
}

// Commands that only read share the base with other readers.
Host::BaseLock::Mode LockMode(const std::string& command)
{
    // A command that is not named here takes the exclusive lock, and so does an unknown one. A new
    // command that only reads has to be added to share the base.
    return command == "show" || command == "refresh" || command == "export" ? Host::BaseLock::Mode::Shared
                                                                           : Host::BaseLock::Mode::Exclusive;
}

// A path's text without a closing separator ("/" stays).
std::string Trimmed(const boost::filesystem::path& path)
{
    // The normal form comes from the text alone: "/srv//eb/./x" becomes "/srv/eb/x", and a ".." is
    // folded without a look at symbolic links. The path need not exist.
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Runs one command from start to end. The order matters: root and base are settled first, then the
// lock is taken, the device configuration prepared and the plug-in started, and only then is the
// command looked at. The options are taken by value because the base is rewritten in place. An
// exception on the way unwinds the locals in reverse order and reaches main.
int Run(Options options)
{
    // Absolute, because the device's tools run in other working directories.
    const std::string root =
        Trimmed(boost::filesystem::absolute(options.root ? *options.root : StandIn::DeviceRoot()));
    // Set before the device configuration is loaded and the plug-in is started, so that whatever
    // resolves the device's fixed paths from here on works below the chosen root.
    StandIn::SetDeviceRoot(root);
    // The lock below is taken on the base, so the directory has to exist first; an existing one is
    // left as it is.
    boost::filesystem::create_directories(options.base);
    options.base = Trimmed(boost::filesystem::absolute(options.base));
    // Declared before the plug-in and the platform and so destroyed after them: the base stays
    // locked until both are gone. A wait for another command is announced on standard error.
    const Host::BaseLock lock(options.base, LockMode(options.command.front()), std::cerr);

    auto& log = StandIn::LogSink::Instance();
    // Errors are always recorded: the save commands report those of the hooks.
    log.SetMinLevel(std::min(options.logLevel, 3));
    log.SetEcho(true);
    // Records name the files below the base relative to it, and the
    // device's fixed paths as the device knows them, as the answers do.
    log.SetEchoPaths({{options.base + "/", ""}, {options.base, "."}, {root == "/" ? std::string() : root, ""}});

    auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
    deviceConfig.Load();
    // Only what was given on the command line replaces a loaded value; without the option the
    // stored id stays.
    if (options.relatedProject)
        deviceConfig.relatedProjectId = *options.relatedProject;
    if (options.relatedDevice)
        deviceConfig.relatedDeviceId = *options.relatedDevice;
    // Written before the plug-in starts, so that it finds the ids from the command line already
    // stored.
    deviceConfig.Save();

    // Declared before the platform, so the library is unloaded after the platform is destroyed.
    // The other way round, objects the plug-in put into the model could be destroyed with their
    // code already unmapped.
    Host::PluginLoader plugin(options.plugin);
    Lurn::BasePlatform platform;
    // The predefined objects must be in the model before Create runs. A description that cannot be
    // read ends the program here, before any entry point has been called.
    if (options.deviceStack && !StandIn::LoadDeviceStack(platform, *options.deviceStack))
        throw std::runtime_error("Cannot read the device stack description " + *options.deviceStack + ".");

    AmoSysConfig config;
    config.logLevel = options.logLevel;
    // Logging is set up before Init, so that Init can already log. The configuration is passed by
    // address and, as a local of this function, stays valid until after Exit.
    plugin.initLogging(&config);
    IProjectDef* project = plugin.init(options.base.c_str());
    // A failed Create does not end the run. The result is used by show alone, which still prints
    // the model and then returns 1; the other commands return a status of their own.
    const bool created = project->Create(&platform, "");

    int status = 0;
    const std::string& command = options.command.front();
    if (command == "show") {
        std::cout << StandIn::JsonText(Host::DomToJson(*platform.GetDom()), 2) << '\n';
        status = created ? 0 : 1;
    } else if (command == "refresh") {
        // The model is printed after a failed refresh too, as it stands then; only the exit status
        // tells the difference. The same holds for clear.
        const bool refreshed = project->Refresh(&platform);
        std::cout << StandIn::JsonText(Host::DomToJson(*platform.GetDom()), 2) << '\n';
        status = refreshed ? 0 : 1;
    } else if (command == "import" || command == "export") {
        status = Transfer(platform, options.command);
    } else if (command == "api") {
        status = ApiCommand(platform, options.command);
    } else if (command == "save" || command == "change") {
        status = SaveOrChange(platform, *project, options);
    } else if (command == "clear") {
        const bool cleared = project->Clear(&platform);
        std::cout << StandIn::JsonText(Host::DomToJson(*platform.GetDom()), 2) << '\n';
        status = cleared ? 0 : 1;
    } else {
        std::cerr << "Unknown command " << command << ". See --help.\n";
        // The same status as for a missing command. The plug-in is already running at this point,
        // so the code goes on to the shutdown below instead of returning.
        status = 2;
    }

    // Called while the platform still exists and the library is still loaded, as the project
    // belongs to the plug-in.
    plugin.exit(project);
    // A second save, which stores what the command or the plug-in's exit has changed in the device
    // configuration since the first.
    deviceConfig.Save();
    // Written last, so that calls made during Exit and the save before it are in the journal as
    // well.
    if (options.journal)
        Host::WriteJournalFile(*options.journal);
    return status;
}

} // namespace

// Turns the outcome into the exit status: 0 for success, 1 for a failed command or an exception, 2
// for a missing or unknown command. Parse stands inside the try block because it raises its
// complaints about options as exceptions. By the time the message is printed, Run's locals are
// gone, so the lock is released and the library closed.
int main(int argc, char** argv)
{
    try {
        auto options = Parse(argc, argv);
        if (!options) {
            std::cerr << usage;
            return 2;
        }
        return Run(*options);
    } catch (const std::exception& e) {
        std::cerr << "eboconfig-host: " << e.what() << '\n';
        return 1;
    }
}
