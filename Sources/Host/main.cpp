// The host program: stands in for the server. It loads the configuration
// plug-in through its exported entry points, gives it a base directory and
// drives it from the command line.

#include "DomJson.h"
#include "PluginLoader.h"

#include "AmoLog.h"
#include "AmoModel.h"
#include "BasePlatform.h"
#include "DeviceConfig.h"
#include "DevicePath.h"

#include <boost/filesystem/operations.hpp>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifndef EBO_PLUGIN_PATH
#define EBO_PLUGIN_PATH "libEboConfigLib.so"
#endif

namespace {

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
  --related-device ID    store the id of this device in the project the same
                         way
  --help                 this text

Commands:
  show      print the object model as JSON: every object with id, type,
            name, URN, metadata and children, and the KNX address map
  refresh   reload the active configuration directory (Refresh) and print
            the object model as JSON
)";

struct Options {
    std::string base;
    std::optional<std::string> root;
    std::string plugin = EBO_PLUGIN_PATH;
    int logLevel = 1;
    std::optional<std::string> relatedProject;
    std::optional<std::string> relatedDevice;
    std::vector<std::string> command;
};

std::string DefaultBase()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/eboconfig";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/eboconfig";
    return "eboconfig";
}

std::optional<Options> Parse(int argc, char** argv)
{
    Options options;
    options.base = DefaultBase();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error("Option " + arg + " needs a value.");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            std::exit(0);
        } else if (arg == "--base") {
            options.base = value();
        } else if (arg == "--root") {
            options.root = value();
        } else if (arg == "--plugin") {
            options.plugin = value();
        } else if (arg == "--log-level") {
            options.logLevel = std::stoi(value());
        } else if (arg == "--related-project") {
            options.relatedProject = value();
        } else if (arg == "--related-device") {
            options.relatedDevice = value();
        } else if (arg.rfind("--", 0) == 0) {
            throw std::runtime_error("Unknown option " + arg + ".");
        } else {
            options.command.assign(argv + i, argv + argc);
            break;
        }
    }
    if (options.command.empty())
        return std::nullopt;
    return options;
}

int Run(const Options& options)
{
    if (options.root)
        StandIn::SetDeviceRoot(*options.root);
    auto& log = StandIn::LogSink::Instance();
    log.SetMinLevel(options.logLevel);
    log.SetEcho(true);

    auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
    deviceConfig.Load();
    if (options.relatedProject)
        deviceConfig.relatedProjectId = *options.relatedProject;
    if (options.relatedDevice)
        deviceConfig.relatedDeviceId = *options.relatedDevice;
    deviceConfig.Save();

    boost::filesystem::create_directories(options.base);
    Host::PluginLoader plugin(options.plugin);
    Lurn::BasePlatform platform;

    AmoSysConfig config;
    config.logLevel = options.logLevel;
    plugin.initLogging(&config);
    IProjectDef* project = plugin.init(options.base.c_str());
    const bool created = project->Create(&platform, "");

    int status = 0;
    const std::string& command = options.command.front();
    if (command == "show") {
        std::cout << Host::DomToJson(*platform.GetDom()).dump(2) << '\n';
        status = created ? 0 : 1;
    } else if (command == "refresh") {
        const bool refreshed = project->Refresh(&platform);
        std::cout << Host::DomToJson(*platform.GetDom()).dump(2) << '\n';
        status = refreshed ? 0 : 1;
    } else {
        std::cerr << "Unknown command " << command << ". See --help.\n";
        status = 2;
    }

    plugin.exit(project);
    deviceConfig.Save();
    return status;
}

} // namespace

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
