// Load benchmark: generates synthetic projects of growing size, loads each
// through the configuration object and compares the time with a bare
// pugixml parse of the same files. Run by hand:
//
//   build/Benchmarks/load-benchmark [FILES...]     (default 1000 5000 20000)

#include "Lifecycle/EboConfigLib.h"

#include "AmoLog.h"
#include "BasePlatform.h"
#include "DeviceConfig.h"
#include "DeviceStack.h"
#include "DevicePath.h"

#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <sys/resource.h>

namespace fs = boost::filesystem;

namespace {

constexpr int dataPointsPerChannel = 4;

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
    const fs::path part = project / "projectparts" / "$part";
    Write(part.string() + ".xml", Element("ProjectPart", Child("EntityId", "part") + Child("SystemType", "KNX")));
    const fs::path device = part / "devices" / "$device";
    Write(device.string() + ".xml", Element("Device", Child("EntityId", "device") + Child("LogicalName", "Bench") +
                                                          Child("DeviceType", "Server") + Child("FirmwareVersion", "1")));
    const fs::path sub = device / "subdevices" / "$sub";
    Write(sub.string() + ".xml", Element("Device", Child("EntityId", "sub") + Child("LogicalName", "Sub")));

    nlohmann::json channels = nlohmann::json::array();
    const int channelCount = (files + dataPointsPerChannel - 1) / dataPointsPerChannel;
    int written = 0;
    for (int c = 0; c < channelCount; ++c) {
        const std::string id = "c" + std::to_string(c);
        const fs::path channel = sub / "channels" / ("$" + id);
        Write(channel.string() + ".xml",
              Element("Channel", Child("EntityId", id) + Child("ChannelTypeUrn", "de.lurn.schema.channels.Switch") +
                                     Child("LogicalName", "Channel " + id) + Child("EntityName", id) +
                                     Child("Enabled", "true") + Child("Visible", "true")));
        nlohmann::json dataPoints = nlohmann::json::array();
        for (int d = 0; d < dataPointsPerChannel && written < files; ++d, ++written) {
            const std::string dp = id + "d" + std::to_string(d);
            Write(channel / "knxdatapoints" / ("$" + dp + ".xml"),
                  Element("KnxDataPoint",
                          Child("EntityId", dp) + Child("LogicalName", "DP " + std::to_string(d)) +
                              Child("EntityName", dp) + Child("Visible", "true") + Child("Enabled", "true") +
                              Child("ReadOperation", "true") + Child("WriteOperation", "true") +
                              Child("EventOperation", "true") +
                              Child("ValueTypeUrn", "de.lurn.schema.valuetypes.Boolean") +
                              Child("DataTypeKnx", "1.001") +
                              Child("ReadGroupAddress", std::to_string(1 + written % 60000)) +
                              Child("WriteGroupAddress", std::to_string(1 + written % 60000))));
            dataPoints.push_back({{"name", "DP " + std::to_string(d)}, {"kind", "knx"}});
        }
        channels.push_back({{"name", "Channel " + id}, {"type", "de.lurn.schema.channels.Switch"}, {"dataPoints", dataPoints}});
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
    std::printf("%8s %10s %10s %8s %12s\n", "files", "load [s]", "parse [s]", "ratio", "peak [MiB]");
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
        std::printf("%8d %10.3f %10.3f %8.2f %12.1f%s\n", files, load, parse, load / parse, PeakKilobytes() / 1024.0,
                    loaded ? "" : "  (load failed)");
    }
    fs::remove_all(work);
    return 0;
}
