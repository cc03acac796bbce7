// Load benchmark: generates synthetic projects of several shapes and sizes,
// loads each through the configuration object and compares the time with the
// fastest plain pugixml parse of the same files; imports and exports the
// house shape through the configuration service beside the import's
// extractor plus that parse and the export's own zip command, and saves it
// through the save hooks as the host's save command calls them, beside a
// plain parse-and-write. Every time is the median of several runs that
// alternate with the run they are compared with. Run by hand (see README.md):
//
//   build/Benchmarks/load-benchmark [--runs N] [--shapes a,b,...] [--no-transfer] [SIZES...]

#include "Lifecycle/EboConfigLib.h"

#include "Transfer/ArchiveCommands.h"

#include "AmoLog.h"
#include "ArchivePipe.h"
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
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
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

// The folders every shape has: the project's, its part's device's and the
// one sub-device's.
struct Folders {
    fs::path project, device, sub;
};

Folders Common(const fs::path& directory, const Names& names)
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
    return {project, device, sub};
}

// Channels [first, last) below the sub-device with their KNX data point
// files, `written` of `files` data points so far; gives the channels as the
// device stack predefines them.
nlohmann::json WriteChannels(const fs::path& sub, const Names& names, bool guids, int first, int last, int& written,
                             int files)
{
    nlohmann::json channels = nlohmann::json::array();
    for (int c = first; c < last; ++c) {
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
    return channels;
}

int ChannelsFor(int dataPoints)
{
    return (dataPoints + dataPointsPerChannel - 1) / dataPointsPerChannel;
}

// KNX data point files on channels that the device stack predefines.
nlohmann::json DataPoints(const fs::path& directory, int files, bool guids)
{
    const Names names(guids);
    int written = 0;
    const auto channels = WriteChannels(Common(directory, names).sub, names, guids, 0, ChannelsFor(files), written, files);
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
    const fs::path sub = Common(directory, names).sub;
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
    WriteViews(Common(directory, names).project, names, views, false);
    return NoChannels();
}

nlohmann::json TypedElements(const fs::path& directory, int elements)
{
    const Names names(true);
    WriteViews(Common(directory, names).project, names, elements, true);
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
    const fs::path project = Common(directory, names).project;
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

// A project shaped like a house: the one device's sub-devices are floors
// of 16 rooms, each room four switch channels with their KNX data points,
// a channel view of the room and a location in the location collection
// linked to it. The size counts the data point files.
nlohmann::json House(const fs::path& directory, int files)
{
    constexpr int channelsPerRoom = 4;
    constexpr int channelsPerFloor = 16 * channelsPerRoom;
    const Names names(true);
    const Folders folders = Common(directory, names);
    const int channelCount = ChannelsFor(files);
    nlohmann::json floors = nlohmann::json::array();
    int written = 0;
    for (int first = 0, floor = 0; first < channelCount; first += channelsPerFloor, ++floor) {
        const std::string id = names.Id("sub", floor);
        const std::string name = floor == 0 ? "Sub" : "Floor " + std::to_string(floor);
        const fs::path sub = folders.device / "subdevices" / ("$" + id);
        if (floor > 0)
            Write(sub.string() + ".xml", Element("Device", Child("EntityId", id) + Child("LogicalName", name)));
        floors.push_back({{"name", name},
                          {"channels", WriteChannels(sub, names, true, first,
                                                     std::min(channelCount, first + channelsPerFloor), written, files)}});
    }
    WriteViews(folders.project, names, (channelCount + channelsPerRoom - 1) / channelsPerRoom, true);
    nlohmann::json stack = NoChannels();
    stack["subDevices"] = floors;
    return stack;
}

const Shape shapes[] = {
    {"plain", "KNX data point files, short names", &Plain},
    {"guid", "KNX data point files, GUID names", &Guids},
    {"objectid", "channels created from their object id", &ObjectIds},
    {"views", "channel views", &Views},
    {"typed", "locations, each with a channel view", &TypedElements},
    {"users", "users in one group with hashes, on a restricted view", &Users},
    {"house", "KNX data point files on floors and rooms, with views and locations", &House},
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

// Heap bytes in use (not the process peak), the blocks that the allocator
// maps on their own included: which blocks it maps moves with what earlier
// runs freed.
std::size_t HeapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The files that the load parses: object files and association files.
bool IsProjectFile(std::string_view name)
{
    return name.ends_with(".xml") || name.ends_with(".assoc");
}

struct XmlFiles {
    std::size_t count = 0;
    std::uintmax_t bytes = 0;
};

XmlFiles CountXml(const fs::path& directory)
{
    XmlFiles files;
    for (fs::recursive_directory_iterator it(directory), end; it != end; ++it)
        if (IsProjectFile(it->path().filename().native()) && fs::is_regular_file(it->status())) {
            ++files.count;
            files.bytes += fs::file_size(it->path());
        }
    return files;
}

// What the plug-in's load does at least, done the fastest plain way: the
// folders read with readdir, every file that the load parses opened relative
// to its folder, read into one buffer reused from file to file and parsed in
// place with the loader's parse options. The parse-and-write takes the
// object files only and writes every one back through a temporary file and
// a rename, as a rewrite does.
class PlainParser {
public:
    // Both give the number of files parsed.
    std::size_t Parse(const fs::path& directory) { return Run(directory, false); }
    std::size_t ParseAndWrite(const fs::path& directory) { return Run(directory, true); }

private:
    std::size_t Run(const fs::path& directory, bool write)
    {
        parsed = 0;
        Walk(AT_FDCWD, directory.c_str(), write);
        return parsed;
    }

    void Walk(int at, const char* name, bool write)
    {
        const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return;
        DIR* folder = ::fdopendir(fd);
        if (!folder) {
            ::close(fd);
            return;
        }
        while (const dirent* entry = ::readdir(folder)) {
            const std::string_view entryName = entry->d_name;
            if (entryName == "." || entryName == "..")
                continue;
            unsigned char type = entry->d_type;
            struct stat info {};
            if (type == DT_UNKNOWN && ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
            if (type == DT_DIR)
                Walk(fd, entry->d_name, write);
            else if (type != DT_REG)
                continue;
            else if (write ? entryName.ends_with(".xml") : IsProjectFile(entryName))
                if (Load(fd, entry->d_name) && write)
                    Store(fd, entry->d_name);
        }
        ::closedir(folder);
    }

    bool Load(int folder, const char* name)
    {
        const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return false;
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            ::close(fd);
            return false;
        }
        const auto size = static_cast<std::size_t>(info.st_size);
        if (buffer.size() < size + 1)
            buffer.resize(size + 1);
        std::size_t filled = 0;
        for (ssize_t n; filled < size && (n = ::read(fd, buffer.data() + filled, size - filled)) > 0;)
            filled += static_cast<std::size_t>(n);
        ::close(fd);
        const bool loaded = document.load_buffer_inplace(buffer.data(), filled, pugi::parse_default, pugi::encoding_auto);
        parsed += loaded;
        return loaded;
    }

    void Store(int folder, const char* name)
    {
        const std::string temp = std::string(name) + ".tmp.bench";
        const int fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        if (std::FILE* file = ::fdopen(fd, "wb")) {
            pugi::xml_writer_file writer(file);
            document.save(writer, "\t");
            std::fclose(file);
            ::renameat(folder, temp.c_str(), folder, name);
        } else {
            ::close(fd);
        }
    }

    std::vector<char> buffer;
    pugi::xml_document document;
    std::size_t parsed = 0;
};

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

// The export's zip command as the export runs it: the archive on standard
// output, read through a pipe into the file.
void ZipThroughPipe(const fs::path& directory, const fs::path& archive)
{
    const std::string command = "cd " + Quote(directory) + " && " + Lurn::ArchiveCommands::Zip("-");
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        return;
    }
    std::ofstream out(archive.string(), std::ios::binary | std::ios::trunc);
    std::vector<char> chunk(64 * 1024);
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        out.write(chunk.data(), static_cast<std::streamsize>(n));
    if (::pclose(pipe) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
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
    std::size_t parsed = 0; // files the plain parse parsed
    std::size_t kept = 0; // heap bytes the loaded project holds
};

LoadFigures MeasureLoad(const fs::path& base, const nlohmann::json& stack, int runs)
{
    Timings loads, parses, cleans;
    std::vector<double> kept;
    LoadFigures figures;
    PlainParser parser;
    parser.Parse(base / "0"); // warms the file cache
    {
        // A first load, not measured, leaves the allocator and the call
        // journal's storage as every later run finds them.
        Session session(base, stack);
        (void)session.config.Create(&session.platform, ""); // checked by the measured runs
        (void)session.config.CleanUpDomObjects(false);
        StandIn::Journal::Instance().Clear();
    }
    for (int r = 0; r < runs; ++r) {
        parses.Add(Time([&] { figures.parsed = parser.Parse(base / "0"); }));
        Session session(base, stack);
        StandIn::Journal::Instance().Clear();
        const std::size_t before = HeapInUse();
        loads.Add(Time([&] { figures.loaded = session.config.Create(&session.platform, "") && figures.loaded; }));
        // The stand-in's call journal is not the plug-in's memory.
        StandIn::Journal::Instance().Clear();
        kept.push_back(static_cast<double>(HeapInUse() - std::min(before, HeapInUse())));
        // What a failed load, a clear and the next load do first.
        cleans.Add(Time([&] { (void)session.config.CleanUpDomObjects(false); })); // timed, not checked
        StandIn::Journal::Instance().Clear();
    }
    figures.clean = cleans.Median();
    figures.load = loads.Median();
    figures.parse = parses.Median();
    figures.kept = static_cast<std::size_t>(Median(kept));
    return figures;
}

// The whole project saved through the save hooks as the host's save
// command calls them: every object that has a file of its own, then the
// project file.
void SaveWhole(Session& session)
{
    Lurn::IProjectSaver& hooks = session.config;
    for (const auto& object : session.platform.GetDom()->GetObjectMap().All()) {
        const fs::path path = hooks.GetObjectPath(object.get());
        boost::system::error_code ec;
        if (!path.empty() && fs::is_regular_file(path, ec))
            hooks.SaveObjectData(object.get());
    }
    hooks.SaveProjectData();
}

// Runs a figure's run and that of the figure it is compared with, the two
// taking turns at going first: the first run after other work runs slower,
// whichever it is.
template <class First, class Second>
void InTurn(int run, First&& first, Second&& second)
{
    if (run % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

struct TransferFigures {
    Timing import, extractParse, exportTime, zip, save, parseWrite;
    std::size_t touched = 0;
    bool ok = true;
};

TransferFigures MeasureTransfer(const fs::path& work, const fs::path& project, const nlohmann::json& stack, int runs)
{
    TransferFigures figures;
    const fs::path archive = work / "project.zip";
    fs::remove(archive);
    Run("cd " + Quote(project) + " && " + Lurn::ArchiveCommands::Zip(Quote(archive)));

    // The device: its base with the project active in "0".
    const fs::path base = work / "device";
    fs::remove_all(base);
    Run("mkdir -p " + Quote(base / "0") + " && cp -r " + Quote(project) + "/. " + Quote(base / "0"));
    Write(base / "activedir", "0");
    Session device(base, stack);
    figures.ok = device.config.Create(&device.platform, "");
    auto& service = device.platform.GetConfigurationService();
    const Lurn::Configuration::ConfigurationService::Caller caller{"benchmark", true};

    // Extraction + parse: the import's extractor into a directory of its
    // own (emptied first, as the import empties the inactive directory),
    // then the plain parse of every XML file.
    const fs::path extracted = work / "extracted";
    PlainParser parser;
    Timings imports, extractParses, exports, zips, saves, parseWrites;
    for (int r = 0; r < runs; ++r) {
        InTurn(
            r,
            [&] {
                imports.Add(Time([&] {
                    Lurn::ErrorMessageContainer messages;
                    std::ifstream in(archive.string(), std::ios::binary);
                    figures.ok = service.Import(caller, in, Lurn::HttpRequest(), messages, 64 * 1024) && figures.ok;
                }));
            },
            [&] {
                extractParses.Add(Time([&] {
                    fs::remove_all(extracted);
                    fs::create_directories(extracted);
                    figures.ok = Lurn::ArchivePipe::UnzipArchive(archive, extracted) && figures.ok;
                    parser.Parse(extracted);
                }));
            });

        std::string active;
        std::ifstream(base / "activedir") >> active;
        // Both archives start from no file.
        const fs::path exported = work / "export.zip";
        fs::remove(exported);
        fs::remove(work / "zip.zip");
        InTurn(
            r,
            [&] {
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
            },
            [&] { zips.Add(Time([&] { ZipThroughPipe(base / active, work / "zip.zip"); })); });

        saves.Add(Time([&] { SaveWhole(device); }));
        parseWrites.Add(Time([&] { parser.ParseAndWrite(base / active); }));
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
    figures.extractParse = extractParses.Median();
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
            std::printf("load-benchmark [--runs N] [--shapes a,b,...] [--no-transfer] [SIZES...]\nshapes:");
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
            std::printf("%-9s %7d %7zu %9.3f %9.3f %6.2f %8.3f %8.3f %6.2f %8.1f %8.0f %8.0f %6.2f %9.3f%s%s\n",
                        shape->name,
                        size, xml.count, f.load.wall, f.parse.wall, f.load.wall / f.parse.wall, f.load.cpu,
                        f.parse.cpu, f.load.cpu / f.parse.cpu, f.load.wall / files * 1e6, f.kept / files,
                        xml.bytes / files,
                        static_cast<double>(f.kept) / static_cast<double>(std::max<std::uintmax_t>(xml.bytes, 1)),
                        f.clean.wall, f.loaded ? "" : "  (load failed)",
                        f.parsed == xml.count ? "" : "  (the parse missed files)");
            if (!f.loaded)
                for (const auto& record : StandIn::LogSink::Instance().Records())
                    std::fprintf(stderr, "  %s\n", record.message.c_str());
            StandIn::LogSink::Instance().Clear();
            std::fflush(stdout);
            fs::remove_all(base);
        }
    }

    if (options.transfer) {
        std::printf("\n%7s %9s %9s %6s %6s %9s %9s %6s %6s %9s %9s %6s %6s %7s\n", "size", "import[s]", "ext+ps[s]",
                    "ratio", "cpu-r", "export[s]", "zip[s]", "ratio", "cpu-r", "save[s]", "p+w[s]", "ratio", "cpu-r",
                    "touched");
        for (int size : options.sizes) {
            const fs::path directory = work / ("transfer-" + std::to_string(size));
            // GUID ids: the saver gives an object whose id is no GUID no file.
            const auto stack = House(directory / "project", size);
            const TransferFigures f = MeasureTransfer(directory, directory / "project", stack, options.runs);
            std::printf("%7d %9.3f %9.3f %6.2f %6.2f %9.3f %9.3f %6.2f %6.2f %9.3f %9.3f %6.2f %6.2f %7zu%s\n", size,
                        f.import.wall, f.extractParse.wall, f.import.wall / f.extractParse.wall,
                        f.import.cpu / f.extractParse.cpu, f.exportTime.wall, f.zip.wall,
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
