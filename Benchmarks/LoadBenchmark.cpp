// Load benchmark: generates synthetic projects of several shapes and sizes,
// loads each through the configuration object and compares the time with a
// bare pugixml parse of the same files; imports and exports the plain shape
// through the configuration service beside unzip plus load and zip of the
// same directory, and saves it through the saver beside a bare pugixml
// parse-and-write. Every time is the median of several runs that alternate
// with the run they are compared with. Run by hand (see README.md):
//
//   build/Benchmarks/load-benchmark [--runs N] [--shapes a,b,...] [--no-transfer] [FILES...]

#include "Lifecycle/EboConfigLib.h"

#include "Save/IEboSave.h"

#include "AmoLog.h"
#include "BasePlatform.h"
#include "ConfigurationService.h"
#include "DeviceConfig.h"
#include "DevicePath.h"
#include "DeviceStack.h"
#include "ErrorMessageContainer.h"
#include "Journal.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace {

constexpr int dataPointsPerChannel = 4;
const std::string projectId = "bench";

// ---- project generation --------------------------------------------------

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path.string()) << text;
}

std::string Element(const std::string& tag, const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<conf:" + tag +
           " xmlns:conf=\"urn:lurn:ebo:configuration\">" + children + "</conf:" + tag + ">\n";
}

std::string Child(const std::string& tag, const std::string& text)
{
    return "<conf:" + tag + ">" + text + "</conf:" + tag + ">";
}

// Ids and file names: short ones ("c12") or GUIDs as the planning tool
// writes them ("$0000000c-0001-4000-8000-00000000000c.xml").
class Names {
public:
    explicit Names(bool guids) : guids(guids) {}

    std::string Id(const char* kind, int n) const
    {
        if (!guids)
            return kind + std::to_string(n);
        char text[40];
        std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%012x", static_cast<unsigned>(n),
                      KindCode(kind), static_cast<unsigned>(n % 4096), static_cast<unsigned>(n % 4096),
                      static_cast<unsigned>(n));
        return text;
    }

private:
    // The kind's first two letters, so that kinds of one initial ("l",
    // "lc") get ids of their own.
    static unsigned KindCode(const char* kind)
    {
        const auto first = static_cast<unsigned char>(kind[0]);
        return first == 0 ? 0 : first << 8 | static_cast<unsigned char>(kind[1]);
    }

    bool guids;
};

struct Shape {
    const char* name;
    const char* counted; // what the size counts
    // Writes the project below the directory and gives the device stack.
    nlohmann::json (*generate)(const fs::path& directory, int size);
};

fs::path Common(const fs::path& directory, const Names& names, bool views)
{
    const fs::path project = directory / "projects" / ("$" + projectId);
    Write(project.string() + ".xml", Element("Project", Child("EntityId", projectId) + Child("EntityName", "Bench") +
                                                            Child("DataModelVersion", "3") +
                                                            Child("RecommendedUpdatesAlways", "false")));
    Write(directory / "eboproject.vak",
          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<EboProject>\n  <Commissioning "
          "Guid=\"7c2f1e90-3a4b-4d5c-8e6f-9a0b1c2d3e4f\" />\n</EboProject>\n");
    const fs::path part = project / "projectparts" / ("$" + names.Id("part", 0));
    Write(part.string() + ".xml", Element("ProjectPart", Child("EntityId", names.Id("part", 0)) + Child("SystemType", "KNX") +
                                                              Child("GroupAddressStyle", "ThreeLevel")));
    const fs::path device = part / "devices" / ("$" + names.Id("device", 0));
    Write(device.string() + ".xml", Element("Device", Child("EntityId", names.Id("device", 0)) +
                                                          Child("LogicalName", "Bench") + Child("DeviceType", "Server") +
                                                          Child("FirmwareVersion", "1")));
    const fs::path sub = device / "subdevices" / ("$" + names.Id("sub", 0));
    Write(sub.string() + ".xml", Element("Device", Child("EntityId", names.Id("sub", 0)) + Child("LogicalName", "Sub")));
    return views ? project : sub;
}

// KNX data point files on channels that the device stack predefines.
nlohmann::json DataPoints(const fs::path& directory, int files, bool guids)
{
    const Names names(guids);
    const fs::path sub = Common(directory, names, false);
    nlohmann::json channels = nlohmann::json::array();
    const int channelCount = (files + dataPointsPerChannel - 1) / dataPointsPerChannel;
    int written = 0;
    for (int c = 0; c < channelCount; ++c) {
        const std::string id = names.Id("c", c);
        const std::string name = guids ? "Room " + std::to_string(c / 8) + " light " + std::to_string(c % 8)
                                       : "Channel " + std::to_string(c);
        const fs::path channel = sub / "channels" / ("$" + id);
        Write(channel.string() + ".xml",
              Element("Channel", Child("EntityId", id) + Child("ChannelTypeUrn", "de.lurn.schema.channels.Switch") +
                                     Child("LogicalName", name) + Child("EntityName", name) +
                                     Child("Enabled", "true") + Child("Visible", "true")));
        nlohmann::json dataPoints = nlohmann::json::array();
        for (int d = 0; d < dataPointsPerChannel && written < files; ++d, ++written) {
            const std::string dp = names.Id("d", written);
            Write(channel / "knxdatapoints" / ("$" + dp + ".xml"),
                  Element("KnxDataPoint",
                          Child("EntityId", dp) + Child("LogicalName", "DP " + std::to_string(d)) +
                              Child("EntityName", name + " " + std::to_string(d)) + Child("Visible", "true") +
                              Child("Enabled", "true") + Child("ReadOperation", "true") +
                              Child("WriteOperation", "true") + Child("EventOperation", "true") +
                              Child("ValueTypeUrn", "de.lurn.schema.valuetypes.Boolean") +
                              Child("DataTypeKnx", "1.001") +
                              Child("ReadGroupAddress", std::to_string(1 + written % 60000)) +
                              Child("WriteGroupAddress", std::to_string(1 + written % 60000))));
            dataPoints.push_back({{"name", "DP " + std::to_string(d)}, {"kind", "knx"}});
        }
        channels.push_back({{"name", name}, {"type", "de.lurn.schema.channels.Switch"}, {"dataPoints", dataPoints}});
    }
    return {{"subDevices", {{{"name", "Sub"}, {"channels", channels}}}}};
}

nlohmann::json Plain(const fs::path& directory, int files) { return DataPoints(directory, files, false); }
nlohmann::json Guids(const fs::path& directory, int files) { return DataPoints(directory, files, true); }

// A device stack without channels, whose library knows the channel type of the views.
nlohmann::json NoChannels()
{
    return {{"subDevices", {{{"name", "Sub"}, {"channels", nlohmann::json::array()}}}},
            {"channelTypes", {{"de.lurn.schema.channels.Switch", {{{"name", "Switch"}, {"kind", "knx"}}}}}}};
}

// Channel files only, none of them predefined: each channel is created from its object id.
nlohmann::json ObjectIds(const fs::path& directory, int channels)
{
    const Names names(true);
    const fs::path sub = Common(directory, names, false);
    for (int c = 0; c < channels; ++c) {
        const std::string id = names.Id("c", c);
        Write(sub / "channels" / ("$" + id + ".xml"),
              Element("Channel", Child("EntityId", id) + Child("ChannelTypeUrn", "de.lurn.schema.channels.Switch") +
                                     Child("LogicalName", "Channel " + std::to_string(c)) +
                                     Child("ObjectId", std::to_string(100000 + c)) + Child("EntityName", id) +
                                     Child("Enabled", "true") + Child("Visible", "true")));
    }
    return NoChannels();
}

// An association file between two objects of the project, each end given
// by its path below the project folder, its category and its uid.
std::string Association(const std::string& href0, const std::string& cat0, const std::string& uid0,
                        const std::string& href1, const std::string& cat1, const std::string& uid1)
{
    const std::string prefix = "projects/$" + projectId + "/";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Association>\n  <End href=\"" + prefix + href0 +
           "\" cat=\"" + cat0 + "\" uid=\"" + uid0 + "\"/>\n  <End href=\"" + prefix + href1 + "\" cat=\"" + cat1 +
           "\" uid=\"" + uid1 + "\"/>\n</Association>\n";
}

// Unbound channel views; with `locations`, one location per view in the
// location collection, linked to it by an association.
void WriteViews(const fs::path& project, const Names& names, int count, bool locations)
{
    for (int v = 0; v < count; ++v) {
        const std::string id = names.Id("v", v);
        Write(project / "channelviews" / ("$" + id + ".xml"),
              Element("ChannelView", Child("EntityId", id) + Child("EntityName", "View " + std::to_string(v)) +
                                         Child("LogicalName", "View " + std::to_string(v)) +
                                         Child("Urn", "urn:vak:chv:" + id) +
                                         Child("ChannelTypeUrn", "de.lurn.schema.channels.Switch") +
                                         Child("IconId", "12")));
    }
    if (!locations)
        return;
    const std::string collectionId = names.Id("lc", 0);
    const fs::path collection = project / "typedelements" / ("$" + collectionId);
    Write(collection.string() + ".xml",
          Element("TypedElement", Child("EntityId", collectionId) + Child("EntityName", "Locations") +
                                      Child("LogicalName", "LocationCollection") + Child("Type", "Collection") +
                                      Child("Subtype", "Location") + Child("IconId", "0")));
    for (int l = 0; l < count; ++l) {
        const std::string id = names.Id("l", l);
        const fs::path location = collection / "typedelements" / ("$" + id);
        Write(location.string() + ".xml",
              Element("TypedElement", Child("EntityId", id) + Child("EntityName", "Room " + std::to_string(l)) +
                                          Child("LogicalName", "Room " + std::to_string(l)) +
                                          Child("Type", "Location") + Child("Subtype", "Room") + Child("IconId", "5")));
        const std::string view = names.Id("v", l);
        Write(location / "locationchannelviews" / ("$" + names.Id("a", l) + ".assoc"),
              Association(fs::relative(location, project).string(), "typedelement", id, "channelviews/$" + view,
                          "channelview", view));
    }
}

nlohmann::json Views(const fs::path& directory, int views)
{
    const Names names(true);
    WriteViews(Common(directory, names, true), names, views, false);
    return NoChannels();
}

nlohmann::json TypedElements(const fs::path& directory, int elements)
{
    const Names names(true);
    WriteViews(Common(directory, names, true), names, elements, true);
    return NoChannels();
}

// A hash text of 64 hex digits, one of its own per kind and user.
std::string Hash(unsigned kind, int n)
{
    char text[65];
    std::snprintf(text, sizeof text, "%056x%08x", kind, static_cast<unsigned>(n));
    return text;
}

// Users in one group, each with a password and a PIN hash and allowed on
// the one channel view that is restricted to users.
nlohmann::json Users(const fs::path& directory, int users)
{
    const Names names(true);
    const fs::path project = Common(directory, names, true);
    const std::string group = names.Id("g", 0);
    Write(project / "usergroups" / ("$" + group + ".xml"),
          Element("UserGroup", Child("EntityId", group) + Child("EntityName", "Residents") +
                                   Child("LogicalName", "Residents")));
    const std::string view = names.Id("v", 0);
    Write(project / "channelviews" / ("$" + view + ".xml"),
          Element("ChannelView", Child("EntityId", view) + Child("EntityName", "Alarm") +
                                     Child("LogicalName", "Alarm") + Child("Urn", "urn:vak:chv:" + view) +
                                     Child("ChannelTypeUrn", "de.lurn.schema.channels.Switch") +
                                     Child("IconId", "12") + Child("UserRestricted", "true")));
    for (int u = 0; u < users; ++u) {
        const std::string id = names.Id("u", u);
        const fs::path user = project / "users" / ("$" + id);
        Write(user.string() + ".xml",
              Element("User", Child("EntityId", id) + Child("EntityName", "User " + std::to_string(u)) +
                                  Child("LogicalName", "user" + std::to_string(u)) +
                                  Child("Password", Hash(1, u)) + Child("PinCode", Hash(2, u)) +
                                  Child("PasswordNeedsChangeByUser", "false") + Child("Removable", "true")));
        Write(user / "groups" / ("$" + names.Id("m", u) + ".assoc"),
              Association("users/$" + id, "user", id, "usergroups/$" + group, "usergroup", group));
        Write(project / "channelviews" / ("$" + view) / "users" / ("$" + names.Id("a", u) + ".assoc"),
              Association("channelviews/$" + view, "channelview", view, "users/$" + id, "user", id));
    }
    return NoChannels();
}

const Shape shapes[] = {
    {"plain", "KNX data point files, short names", &Plain},
    {"guid", "KNX data point files, GUID names", &Guids},
    {"objectid", "channels created from their object id", &ObjectIds},
    {"views", "channel views", &Views},
    {"typed", "locations, each with a channel view", &TypedElements},
    {"users", "users in one group with hashes, on a restricted view", &Users},
};

// ---- measuring -------------------------------------------------------------

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The processor time (user and system) so far of the process and of the
// child processes it has waited for (zip, unzip).
double CpuSeconds()
{
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    return total;
}

// The wall-clock and the processor time of one run. Other processes on the
// machine lengthen the first (they take the processor or the disk); the
// second counts only the work done for the run.
struct Timing {
    double wall = 0;
    double cpu = 0;
    Timing& operator+=(const Timing& other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

template <class Body>
Timing Time(Body&& body)
{
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    body();
    return {Seconds(Clock::now() - start), CpuSeconds() - cpu};
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The medians of the wall-clock and of the processor times, each on its own.
struct Timings {
    std::vector<double> wall, cpu;
    void Add(const Timing& timing)
    {
        wall.push_back(timing.wall);
        cpu.push_back(timing.cpu);
    }
    Timing Median() const { return {::Median(wall), ::Median(cpu)}; }
};

// Heap bytes in use (not the process peak).
std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

struct XmlFiles {
    std::size_t count = 0;
    std::uintmax_t bytes = 0;
};

XmlFiles CountXml(const fs::path& directory)
{
    XmlFiles files;
    for (fs::recursive_directory_iterator it(directory), end; it != end; ++it)
        if (it->path().extension() == ".xml" && fs::is_regular_file(it->status())) {
            ++files.count;
            files.bytes += fs::file_size(it->path());
        }
    return files;
}

// What the plug-in's load does at least: every project file parsed once.
void BareParse(const fs::path& directory)
{
    for (fs::recursive_directory_iterator it(directory), end; it != end; ++it)
        if (it->path().extension() == ".xml") {
            pugi::xml_document document;
            document.load_file(it->path().c_str());
        }
}

// Parses every XML file and writes it back through a temporary file and a
// rename, as a rewrite does.
void BareParseAndWrite(const fs::path& directory)
{
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(directory), end; it != end; ++it)
        if (it->path().extension() == ".xml")
            files.push_back(it->path());
    for (const auto& file : files) {
        pugi::xml_document document;
        document.load_file(file.c_str());
        fs::path temp = file;
        temp.replace_extension(".tmp.bench");
        document.save_file(temp.c_str(), "\t");
        fs::rename(temp, file);
    }
}

// Every file's modification time and size.
std::map<fs::path, std::pair<std::time_t, std::uintmax_t>> Stamps(const fs::path& directory)
{
    std::map<fs::path, std::pair<std::time_t, std::uintmax_t>> stamps;
    for (fs::recursive_directory_iterator it(directory), end; it != end; ++it)
        if (fs::is_regular_file(it->path()))
            stamps[it->path()] = {fs::last_write_time(it->path()), fs::file_size(it->path())};
    return stamps;
}

void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
}

std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// A platform with the device stack and the configuration object on a base
// directory whose active directory is "0".
struct Session {
    Session(const fs::path& base, const nlohmann::json& stack)
    {
        StandIn::BuildDeviceStack(platform, stack);
        auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
        deviceConfig.relatedProjectId = projectId;
        deviceConfig.relatedDeviceId = "Bench";
        config.Init(base.string().c_str());
    }
    Lurn::BasePlatform platform;
    Lurn::EboConfigLib config;
};

struct LoadFigures {
    Timing load, parse;
    Timing clean; // the model's clean-up of the loaded project
    bool loaded = true;
    std::size_t kept = 0; // heap bytes the loaded project holds
};

LoadFigures MeasureLoad(const fs::path& base, const nlohmann::json& stack, int runs)
{
    Timings loads, parses, cleans;
    std::vector<double> kept;
    LoadFigures figures;
    BareParse(base / "0"); // warms the file cache
    for (int r = 0; r < runs; ++r) {
        parses.Add(Time([&] { BareParse(base / "0"); }));
        Session session(base, stack);
        StandIn::Journal::Instance().Clear();
        const std::size_t before = HeapInUse();
        loads.Add(Time([&] { figures.loaded = session.config.Create(&session.platform, "") && figures.loaded; }));
        // The stand-in's call journal is not the plug-in's memory.
        StandIn::Journal::Instance().Clear();
        kept.push_back(static_cast<double>(HeapInUse() - std::min(before, HeapInUse())));
        // What a failed load, a clear and the next load do first.
        cleans.Add(Time([&] { session.config.CleanUpDomObjects(false); }));
        StandIn::Journal::Instance().Clear();
    }
    figures.clean = cleans.Median();
    figures.load = loads.Median();
    figures.parse = parses.Median();
    figures.kept = static_cast<std::size_t>(Median(kept));
    return figures;
}

struct TransferFigures {
    Timing import, unzipLoad, exportTime, zip, save, parseWrite;
    std::size_t touched = 0;
    bool ok = true;
};

TransferFigures MeasureTransfer(const fs::path& work, const fs::path& project, const nlohmann::json& stack, int runs)
{
    TransferFigures figures;
    const fs::path archive = work / "project.zip";
    fs::remove(archive);
    Run("cd " + Quote(project) + " && zip -qr " + Quote(archive) + " .");

    // The device: its base with the project active in "0".
    const fs::path base = work / "device";
    fs::remove_all(base);
    Run("mkdir -p " + Quote(base / "0") + " && cp -r " + Quote(project) + "/. " + Quote(base / "0"));
    Write(base / "activedir", "0");
    Session device(base, stack);
    figures.ok = device.config.Create(&device.platform, "");
    auto& service = device.platform.GetConfigurationService();
    const Lurn::Configuration::ConfigurationService::Caller caller{"benchmark", true};

    // unzip + load: into a base of its own (emptied first, as the import
    // empties the inactive directory), loaded by a fresh session.
    const fs::path unzipped = work / "unzipped";
    Timings imports, unzipLoads, exports, zips, saves, parseWrites;
    for (int r = 0; r < runs; ++r) {
        imports.Add(Time([&] {
            Lurn::ErrorMessageContainer messages;
            std::ifstream in(archive.string(), std::ios::binary);
            figures.ok = service.Import(caller, in, Lurn::HttpRequest(), messages, 64 * 1024) && figures.ok;
        }));
        // Like the import, which empties the inactive directory first.
        Timing unzip = Time([&] {
            fs::remove_all(unzipped);
            fs::create_directories(unzipped);
            Run("unzip -qo " + Quote(archive) + " -d " + Quote(unzipped / "0"));
        });
        Session session(unzipped, stack);
        unzip += Time([&] { figures.ok = session.config.Create(&session.platform, "") && figures.ok; });
        unzipLoads.Add(unzip);

        const fs::path exported = work / "export.zip";
        exports.Add(Time([&] {
            Lurn::ErrorMessageContainer messages;
            auto result = service.Export(caller, Lurn::HttpRequest(),
                                         Lurn::Configuration::IOperationCallback::RequestedContentTypes(
                                             {Lurn::Configuration::IOperationCallback::StreamContentType::Zip}),
                                         messages);
            auto* stream = std::get_if<Lurn::Configuration::IOperationCallback::Stream>(&result);
            if (!stream) {
                figures.ok = false;
                return;
            }
            std::ofstream out(exported.string(), std::ios::binary | std::ios::trunc);
            out << stream->stream->rdbuf();
            stream->stream.reset();
        }));
        std::string active;
        std::ifstream(base / "activedir") >> active;
        fs::remove(work / "zip.zip");
        zips.Add(Time([&] { Run("cd " + Quote(base / active) + " && zip -qr " + Quote(work / "zip.zip") + " ."); }));

        saves.Add(Time([&] { device.config.GetSaver()->SaveFile({}); }));
        parseWrites.Add(Time([&] { BareParseAndWrite(base / active); }));
    }

    // One object's save: the files it touches.
    std::string active;
    std::ifstream(base / "activedir") >> active;
    const auto before = Stamps(base / active);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a new second for the time stamps
    const auto parts = device.platform.GetDomRoot()->GetProjectParts_ptr();
    Lurn::IProjectSaver& hooks = device.config;
    const auto part = parts ? parts->GetObjectAt_ptr(0, AmoType::ProjectPart) : nullptr;
    figures.ok = part && hooks.SaveObjectData(part.get()).first && figures.ok;
    for (const auto& [path, stamp] : Stamps(base / active)) {
        const auto old = before.find(path);
        figures.touched += old == before.end() || old->second != stamp;
    }
    figures.import = imports.Median();
    figures.unzipLoad = unzipLoads.Median();
    figures.exportTime = exports.Median();
    figures.zip = zips.Median();
    figures.save = saves.Median();
    figures.parseWrite = parseWrites.Median();
    return figures;
}

struct Options {
    int runs = 5;
    std::vector<int> sizes;
    std::vector<std::string> shapes;
    bool transfer = true;
};

Options Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            options.runs = std::max(1, std::stoi(argv[++i]));
        } else if (arg == "--shapes" && i + 1 < argc) {
            std::stringstream list(argv[++i]);
            for (std::string name; std::getline(list, name, ',');)
                options.shapes.push_back(name);
        } else if (arg == "--no-transfer") {
            options.transfer = false;
        } else if (arg == "--help") {
            std::printf("load-benchmark [--runs N] [--shapes a,b,...] [--no-transfer] [FILES...]\nshapes:");
            for (const auto& shape : shapes)
                std::printf(" %s (%s)", shape.name, shape.counted);
            std::printf("\n");
            std::exit(0);
        } else {
            options.sizes.push_back(std::stoi(arg));
        }
    }
    if (options.sizes.empty())
        options.sizes = {1000, 5000, 20000};
    if (options.shapes.empty())
        for (const auto& shape : shapes)
            options.shapes.push_back(shape.name);
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    StandIn::LogSink::Instance().SetMinLevel(3);
    const fs::path work = fs::temp_directory_path() / fs::unique_path("ebo-bench-%%%%%%");
    StandIn::SetDeviceRoot(work / "root");

    std::printf("Medians of %d alternating runs.\n\n", options.runs);
    std::printf("%-9s %7s %7s %9s %9s %6s %8s %8s %6s %8s %8s %8s %6s %9s\n", "shape", "size", "files", "load[s]",
                "parse[s]", "ratio", "cpu-ld", "cpu-ps", "cpu-r", "us/file", "keptB/f", "xmlB/f", "kept/x", "clean[s]");
    for (const auto& name : options.shapes) {
        const auto shape = std::find_if(std::begin(shapes), std::end(shapes), [&](const Shape& s) { return name == s.name; });
        if (shape == std::end(shapes)) {
            std::fprintf(stderr, "unknown shape %s\n", name.c_str());
            return 2;
        }
        for (int size : options.sizes) {
            const fs::path base = work / (name + "-" + std::to_string(size));
            const auto stack = shape->generate(base / "0", size);
            const XmlFiles xml = CountXml(base / "0");
            const LoadFigures f = MeasureLoad(base, stack, options.runs);
            const double files = static_cast<double>(std::max<std::size_t>(xml.count, 1));
            std::printf("%-9s %7d %7zu %9.3f %9.3f %6.2f %8.3f %8.3f %6.2f %8.1f %8.0f %8.0f %6.2f %9.3f%s\n",
                        shape->name,
                        size, xml.count, f.load.wall, f.parse.wall, f.load.wall / f.parse.wall, f.load.cpu,
                        f.parse.cpu, f.load.cpu / f.parse.cpu, f.load.wall / files * 1e6, f.kept / files,
                        xml.bytes / files,
                        static_cast<double>(f.kept) / static_cast<double>(std::max<std::uintmax_t>(xml.bytes, 1)),
                        f.clean.wall, f.loaded ? "" : "  (load failed)");
            if (!f.loaded)
                for (const auto& record : StandIn::LogSink::Instance().Records())
                    std::fprintf(stderr, "  %s\n", record.message.c_str());
            StandIn::LogSink::Instance().Clear();
            std::fflush(stdout);
            fs::remove_all(base);
        }
    }

    if (options.transfer) {
        std::printf("\n%7s %9s %9s %6s %6s %9s %9s %6s %6s %9s %9s %6s %6s %7s\n", "files", "import[s]", "unz+ld[s]",
                    "ratio", "cpu-r", "export[s]", "zip[s]", "ratio", "cpu-r", "save[s]", "p+w[s]", "ratio", "cpu-r",
                    "touched");
        for (int size : options.sizes) {
            const fs::path directory = work / ("transfer-" + std::to_string(size));
            // GUID ids: the saver gives an object whose id is no GUID no file.
            const auto stack = Guids(directory / "project", size);
            const TransferFigures f = MeasureTransfer(directory, directory / "project", stack, options.runs);
            std::printf("%7d %9.3f %9.3f %6.2f %6.2f %9.3f %9.3f %6.2f %6.2f %9.3f %9.3f %6.2f %6.2f %7zu%s\n", size,
                        f.import.wall, f.unzipLoad.wall, f.import.wall / f.unzipLoad.wall,
                        f.import.cpu / f.unzipLoad.cpu, f.exportTime.wall, f.zip.wall,
                        f.exportTime.wall / f.zip.wall, f.exportTime.cpu / f.zip.cpu, f.save.wall,
                        f.parseWrite.wall, f.save.wall / f.parseWrite.wall, f.save.cpu / f.parseWrite.cpu,
                        f.touched, f.ok ? "" : "  (a transfer failed)");
            std::fflush(stdout);
            fs::remove_all(directory);
        }
    }
    fs::remove_all(work);
    return 0;
}
