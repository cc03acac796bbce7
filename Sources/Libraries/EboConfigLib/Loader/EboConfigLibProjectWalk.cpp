// The project walk: picks the related project among the project files,
// writes its device settings and walks its folders in a fixed order.

#include "Loader/ObjectFile.h"

#include "NumberScan.h"
#include "ScopeExit.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "DeviceConfig.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace Lurn {

using Walk::FileName;

bool EboConfigLib::ProcessProjects(const IXmlFileLoader& projects)
{
    const Reporter report(__func__, errorContainer);
    return Walk::GuardFilesystem(report, [&] {
        report.Log(LogLevel::Trace, "Directory '" + projects.Path().string() + "'");
        projectWalk.projectFound = false;
        projectWalk.ownDeviceFound = false;
        projectWalk.ownDeviceFailed = false;
        projectWalk.isVisuMaster.reset();
        projectWalk.applicationTypes.clear();
        projectWalk.knxStackState = KnxStackNotGiven;

        bool loaded = false;
        ForEachXmlFile(projects, [&](const FileIterator& file) {
            loaded = ProcessProject(file);
            return !loaded;
        });
        if (loaded)
            return true;
        if (!projectWalk.projectFound) {
            report.Report(LogLevel::Warning,
                          "Related project " + projectWalk.relatedProjectId + " not found in EBO Download.",
                          SyslogSeverity::Error);
        }
        return false;
    });
}

namespace {

// The device settings of a project: each non-empty element text under its key.
void AddIfNotEmpty(std::map<std::string, std::string>& values, const char* key, std::string text)
{
    if (!text.empty())
        values[key] = std::move(text);
}

std::string PortalUser(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ':'), text.end());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A folder reader of the configuration object as a plain function, so that
// the table of the project's folders holds every reader in one form. The
// readers report under their own names.
template <bool (EboConfigLib::*read)(const IXmlFileLoader&)>
bool ReadFolder(EboConfigLib& config, const IXmlFileLoader& folder, const Reporter&)
{
    return (config.*read)(folder);
}

} // namespace

bool EboConfigLib::ProcessProject(const FileIterator& file)
{
    const Reporter report(__func__, errorContainer);
    const auto opened = Walk::Open(
        *this, file, report, {.root = Processor::tagProject, .noRoot = Walk::Problem("Empty project XML file: ", file)});
    if (!opened)
        return false;
    const auto root = opened->root;
    if (!root.child(Processor::tagEntityId) || !root.child(Processor::tagEntityName)) {
        report.Error("ID or name is empty! File: " + FileName(file));
        return false;
    }
    projectWalk.projectId = root.child_value(Processor::tagEntityId);
    if (projectWalk.projectId.empty()) {
        report.Error("ID is empty! File:" + FileName(file));
        return false;
    }
    if (projectWalk.relatedProjectId != projectWalk.projectId &&
        projectWalk.relatedProjectId != root.child_value(Processor::tagLogicalName))
        return false;

    report.Log(LogLevel::Info,
               "Project: " + projectWalk.relatedProjectId + " found. Start processing project configuration.");
    projectWalk.projectFound = true;
    // The saver writes where the project lies, also when the file is not
    // named after its entity id, and in the namespace its files use.
    projectWalk.projectPath = (boost::filesystem::path("projects") / file.Path().stem()).generic_string();
    projectWalk.projectNamespace = root.attribute("xmlns:conf").value();
    auto& deviceConfig = DeviceConfig::GetInstance();

    const std::string versionText = GetValueFromXml(root, Processor::tagDataModelVersion, false);
    if (versionText.empty()) {
        report.Error(FileName(file) + ": DataModelVersion is empty!");
        return false;
    }
    // A version that is not a number fails the project like an empty one,
    // so that the load cleans up after itself.
    const auto dataModelVersion = ScanNumber<unsigned long>(versionText);
    if (!dataModelVersion) {
        report.Error(FileName(file) + ": DataModelVersion is invalid!");
        return false;
    }

    std::map<std::string, std::string> settings;
    AddIfNotEmpty(settings, "Latitude", GetValueFromXml(root, Processor::tagLatitude, true));
    AddIfNotEmpty(settings, "Longitude", GetValueFromXml(root, Processor::tagLongitude, true));
    AddIfNotEmpty(settings, "TimeZoneID", GetValueFromXml(root, Processor::tagTimeZoneId, true));
    const std::string ntp = GetValueFromXml(root, Processor::tagNtpActive, true);
    AddIfNotEmpty(settings, "Ntp", ntp);
    if (!ntp.empty())
        AddIfNotEmpty(settings, "NtpServerAddress", GetValueFromXml(root, Processor::tagNtpServerAddress, true));
    if (!settings.empty())
        deviceConfig.SetConfigurationValues(settings, "EboConfigLib");

    std::map<std::string, std::string> portal;
    const std::string portalEnabled = GetValueFromXml(root, Processor::tagUseLurnPortal, true);
    const std::string server = GetValueFromXml(root, Processor::tagPortalServer, true);
    const std::string password = GetValueFromXml(root, Processor::tagPortalPassword, true);
    AddIfNotEmpty(portal, "enabled", portalEnabled);
    AddIfNotEmpty(portal, "server", server);
    AddIfNotEmpty(portal, "password", password);
    AddIfNotEmpty(portal, "interval", GetValueFromXml(root, Processor::tagUpdateInterval, true));
    if (BoolStringToBoolValue(portalEnabled) && (server.empty() || password.empty())) {
        report.Error("Lurn Portal is enabled but server or password is empty.");
        return false;
    }
    portal["user"] = PortalUser(deviceConfig.portalUserSource);
    deviceConfig.UpdatePortalConfig(portal);

    if (!ProcessOpenVpnConfig(root))
        return false;
    projectWalk.plexaProject = BoolStringToBoolValue(GetValueFromXml(root, Processor::tagPlexa, true));
    deviceConfig.PlexaConfig().plexa = projectWalk.plexaProject;
    const std::string updates = GetValueFromXml(root, Processor::tagRecommendedUpdatesAlways, false);
    if (!updates.empty())
        deviceConfig.PlexaConfig().recommendedUpdatesAlways = BoolStringToBoolValue(updates);

    // The project's folders in the order the walk reads them. The order is
    // fixed: each reader finds the objects that the folders before it
    // created. The rows fall into stages; the walk runs the stages in this
    // order and leaves out those that the data-model version or the device
    // rules out. A folder that is not there is skipped without a message.
    enum class Stage { parts, users, applications, views, typedElements };
    struct Folder {
        const char* name;
        Stage stage;
        bool (*read)(EboConfigLib& config, const IXmlFileLoader& folder, const Reporter& report);
    };
    static constexpr Folder folders[] = {
        {"projectparts", Stage::parts, &ReadFolder<&EboConfigLib::ProcessProjectParts>},
        {"users", Stage::users, &ReadFolder<&EboConfigLib::ProcessUsers>},
        {"usergroups", Stage::users, &ReadFolder<&EboConfigLib::ProcessUserGroups>},
        {"rights", Stage::users, &ReadFolder<&EboConfigLib::ProcessRights>},
        {"applications", Stage::applications, &ReadFolder<&EboConfigLib::ProcessApplications>},
        {"channelviews", Stage::views, &ReadFolder<&EboConfigLib::ProcessChannelViews>},
        {"channelmappings", Stage::views, &ReadFolder<&EboConfigLib::ProcessChannelMappings>},
        {"channelconnectors", Stage::views, &ReadFolder<&EboConfigLib::ProcessChannelConnectors>},
        {"typedelements", Stage::typedElements,
         [](EboConfigLib& config, const IXmlFileLoader& elements, const Reporter& report) {
             // The project's typed elements go under the root typed element.
             if (!config.domAccess) {
                 report.Log(LogLevel::Error, "DOM access pointer must not be NULL.");
                 return false;
             }
             auto domRoot = config.domAccess->GetDomRoot();
             if (!domRoot) {
                 report.Log(LogLevel::Error, "DOM root pointer must not be NULL.");
                 return false;
             }
             auto rootElement = domRoot->GetTypedElementRoot_ptr();
             if (!rootElement) {
                 report.Log(LogLevel::Error, "Root typed element pointer must not be NULL.");
                 return false;
             }
             // Every channel view exists by now: they are looked up by name
             // through one index for the whole stage.
             if (const auto views = domRoot->GetChannelViews_ptr())
                 config.typedElementWalk.channelViewsByName = Walk::IndexByName(*views, AmoType::ChannelView);
             const ScopeExit dropIndex([&config] { config.typedElementWalk.channelViewsByName.reset(); });
             return config.ProcessTypedElements(elements, *rootElement);
         }},
    };

    return Walk::GuardFilesystem(report, [&] {
        const auto folder = GetAppropriateDirectoryPath(file.Path());
        const auto readStage = [&](Stage stage) {
            for (const auto& row : folders)
                if (row.stage == stage)
                    if (auto loader = file.Directory(folder / row.name); loader && !row.read(*this, *loader, report))
                        return false;
            return true;
        };
        if (!readStage(Stage::parts))
            return false;
        if (*dataModelVersion > 2 && !(readStage(Stage::users) && ProcessEboUsers()))
            return false;
        if (!readStage(Stage::applications))
            return false;

        const bool visualisation = RavolinkInfo::CheckApplication("Visu");
        bool typedElements = visualisation;
        if (visualisation) {
            report.Log(LogLevel::Info, "Project: " + projectWalk.relatedProjectId +
                                           ": Visualization device, processing channel views and typed elements.");
            if (!readStage(Stage::views))
                return false;
        } else if (RavolinkInfo::CheckApplication("TypedElements")) {
            report.Log(LogLevel::Info,
                       "Project: " + projectWalk.relatedProjectId + ": device supports typed elements.");
            typedElements = true;
        }
        if (typedElements) {
            if (!readStage(Stage::typedElements))
                return false;
            if (visualisation) {
                SortChannelViewsByLocation();
                SortTradeChannelViews();
                AddDefaultChannelViewsToProfiles();
                platform->VisualizationLoaded();
            }
            if (!BindLocationAssociations())
                return false;
        }
        return BindChannelRefAssociations();
    });
}

} // namespace Lurn
