// Load and save benchmark: generates synthetic projects of growing size,
// loads each through the configuration object and compares the time with a
// bare pugixml parse of the same files; then saves the whole tree through
// the saver beside a bare pugixml parse-and-write of the same files, and
// counts the files that a save of one object touches. Run by hand:
//
//   build/Benchmarks/load-benchmark [FILES...]     (default 1000 5000 20000)

#include "Lifecycle/EboConfigLib.h"

#include "Save/IEboSave.h"

#include "AmoLog.h"
#include "AmoModel.h"
#include "BasePlatform.h"
#include "DeviceConfig.h"
#include "DeviceStack.h"
#include "DevicePath.h"

#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <map>
#include <sys/resource.h>
#include <thread>

namespace fs = boost::filesystem;

namespace {

constexpr int dataPointsPerChannel = 4;

// A UUID text for the n-th object.
std::string Guid(int n)
{
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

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

// A project with `files` KNX data point files on channels of one sub-device;
// returns the device stack description that matches it.
nlohmann::json Generate(const fs::path& directory, int files)
{
    const fs::path project = directory / "projects" / "$bench";
    Write(project.string() + ".xml", Element("Project", Child("EntityId", "bench") + Child("EntityName", "Bench") +
                                                            Child("DataModelVersion", "3") +
                                                            Child("RecommendedUpdatesAlways", "false")));
    const fs::path part = project / "projectparts" / ("$" + Guid(0));
    Write(part.string() + ".xml", Element("ProjectPart", Child("EntityId", Guid(0)) + Child("SystemType", "KNX") +
                                                              Child("GroupAddressStyle", "ThreeLevel")));
    const fs::path device = part / "devices" / "$device";
    Write(device.string() + ".xml", Element("Device", Child("EntityId", "device") + Child("LogicalName", "Bench") +
                                                          Child("DeviceType", "Server") + Child("FirmwareVersion", "1")));
    const fs::path sub = device / "subdevices" / "$sub";
    Write(sub.string() + ".xml", Element("Device", Child("EntityId", "sub") + Child("LogicalName", "Sub")));

    nlohmann::json channels = nlohmann::json::array();
    const int channelCount = (files + dataPointsPerChannel - 1) / dataPointsPerChannel;
    int written = 0;
    for (int c = 0; c < channelCount; ++c) {
        const std::string id = Guid(1 + c);
        const fs::path channel = sub / "channels" / ("$" + id);
        Write(channel.string() + ".xml",
              Element("Channel", Child("EntityId", id) + Child("ChannelTypeUrn", "de.lurn.schema.channels.Switch") +
                                     Child("LogicalName", "Channel " + std::to_string(c)) +
                                     Child("EntityName", "Channel " + std::to_string(c)) +
                                     Child("Enabled", "true") + Child("Visible", "true")));
        nlohmann::json dataPoints = nlohmann::json::array();
        for (int d = 0; d < dataPointsPerChannel && written < files; ++d, ++written) {
            const std::string dp = Guid(1 + channelCount + written);
            Write(channel / "knxdatapoints" / ("$" + dp + ".xml"),
                  Element("KnxDataPoint",
                          Child("EntityId", dp) + Child("LogicalName", "DP " + std::to_string(d)) +
                              Child("EntityName", "DP " + std::to_string(d)) + Child("Visible", "true") +
                              Child("Enabled", "true") +
                              Child("ReadOperation", "true") + Child("WriteOperation", "true") +
                              Child("EventOperation", "true") +
                              Child("ValueTypeUrn", "de.lurn.schema.valuetypes.Boolean") +
                              Child("DataTypeKnx", "1.001") +
                              Child("ReadGroupAddress", std::to_string(1 + written % 60000)) +
                              Child("WriteGroupAddress", std::to_string(1 + written % 60000))));
            dataPoints.push_back({{"name", "DP " + std::to_string(d)}, {"kind", "knx"}});
        }
        channels.push_back({{"name", "Channel " + std::to_string(c)}, {"type", "de.lurn.schema.channels.Switch"}, {"dataPoints", dataPoints}});
    }
    return {{"subDevices", {{{"name", "Sub"}, {"channels", channels}}}}};
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double BareParse(const fs::path& directory, std::size_t& count)
{
    const auto start = std::chrono::steady_clock::now();
    count = 0;
    for (fs::recursive_directory_iterator it(directory), end; it != end; ++it)
        if (it->path().extension() == ".xml") {
            pugi::xml_document document;
            document.load_file(it->path().c_str());
            ++count;
        }
    return Seconds(std::chrono::steady_clock::now() - start);
}

// Parses every XML file and writes it back through a temporary file and a
// rename, as a rewrite does.
double BareParseAndWrite(const fs::path& directory)
{
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(directory), end; it != end; ++it)
        if (it->path().extension() == ".xml")
            files.push_back(it->path());
    const auto start = std::chrono::steady_clock::now();
    for (const auto& file : files) {
        pugi::xml_document document;
        document.load_file(file.c_str());
        fs::path temp = file;
        temp.replace_extension(".tmp.bench");
        document.save_file(temp.c_str(), "\t");
        fs::rename(temp, file);
    }
    return Seconds(std::chrono::steady_clock::now() - start);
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

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::stoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 5000, 20000};

    StandIn::LogSink::Instance().SetMinLevel(3);
    const fs::path work = fs::temp_directory_path() / fs::unique_path("ebo-bench-%%%%%%");
    StandIn::SetDeviceRoot(work / "root");
    std::printf("%8s %10s %10s %8s %12s %10s %12s %8s %8s\n", "files", "load [s]", "parse [s]", "ratio", "peak [MiB]",
                "save [s]", "parse+write", "ratio", "touched");
    for (int files : sizes) {
        const fs::path base = work / std::to_string(files);
        const auto stack = Generate(base / "0", files);
        std::size_t parsed = 0;
        BareParse(base / "0", parsed); // warm the file cache
        const double parse = BareParse(base / "0", parsed);

        Lurn::BasePlatform platform;
        StandIn::BuildDeviceStack(platform, stack);
        auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
        deviceConfig.relatedProjectId = "bench";
        deviceConfig.relatedDeviceId = "Bench";
        Lurn::EboConfigLib config;
        config.Init(base.string().c_str());
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = config.Create(&platform, "");
        const double load = Seconds(std::chrono::steady_clock::now() - start);

        // The whole tree through the saver, then the same files bare.
        const auto saveStart = std::chrono::steady_clock::now();
        config.GetSaver()->SaveFile({});
        const double save = Seconds(std::chrono::steady_clock::now() - saveStart);
        const double bareWrite = BareParseAndWrite(base / "0");

        // One object's save: the files it touches.
        const auto before = Stamps(base / "0");
        std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a new second for the time stamps
        auto parts = platform.GetDomRoot()->GetProjectParts_ptr();
        Lurn::IProjectSaver& hooks = config;
        if (auto part = parts ? parts->GetObjectAt_ptr(0, AmoType::ProjectPart) : nullptr)
            hooks.SaveObjectData(part.get());
        const auto after = Stamps(base / "0");
        std::size_t touched = 0;
        for (const auto& [path, stamp] : after) {
            const auto old = before.find(path);
            touched += old == before.end() || old->second != stamp;
        }
        std::printf("%8d %10.3f %10.3f %8.2f %12.1f %10.3f %12.3f %8.2f %8zu%s\n", files, load, parse, load / parse,
                    PeakKilobytes() / 1024.0, save, bareWrite, save / bareWrite, touched,
                    loaded ? "" : "  (load failed)");
    }
    fs::remove_all(work);
    return 0;
}
