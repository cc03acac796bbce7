#include "DeviceStack.h"

#include <fstream>
#include <stdexcept>

namespace StandIn {

std::uint32_t DataPointTypeFromKind(std::string_view kind)
{
    if (kind == "knx")
        return AmoType::KnxDP;
    if (kind == "device")
        return AmoType::DeviceDP;
    if (kind == "internal")
        return AmoType::VarDP;
    if (kind == "map")
        return AmoType::MapDP;
    if (kind == "dp")
        return AmoType::DP;
    return 0;
}

std::shared_ptr<AmoDP> CreateDataPoint(AmoDOM& dom, std::uint32_t type, const std::string& name, AmoChannel& channel)
{
    std::shared_ptr<AmoDP> dp;
    switch (type) {
    case AmoType::KnxDP: dp = dom.Create<AmoKnxDP>(AMO_INVALID_ID, name); break;
    case AmoType::MapDP: dp = dom.Create<AmoMapDP>(AMO_INVALID_ID, name); break;
    case AmoType::VarDP: dp = dom.Create<AmoVarDP>(AMO_INVALID_ID, name); break;
    case AmoType::DeviceDP: dp = dom.Create<AmoDeviceDP>(AMO_INVALID_ID, name); break;
    default: {
        dp = std::make_shared<AmoDP>(type, dom.GetObjectMap().NewId(), name);
        dp->container = dom.GetContainer();
        dom.GetObjectMap().Insert(dp);
        break;
    }
    }
    dp->channel = std::static_pointer_cast<AmoChannel>(channel.shared_from_this());
    return dp;
}

namespace {

std::uint32_t KindOf(const nlohmann::json& dataPoint)
{
    const auto type = DataPointTypeFromKind(dataPoint.value("kind", std::string("dp")));
    if (type == 0)
        throw std::runtime_error("Unknown data point kind in device stack: " + dataPoint.dump());
    return type;
}

// The member of that name, or an empty value when there is none.
const nlohmann::json& Member(const nlohmann::json& object, const char* key)
{
    static const nlohmann::json none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

} // namespace

void BuildDeviceStack(Lurn::BasePlatform& platform, const nlohmann::json& description)
{
    auto dom = platform.GetDom();
    auto devices = dom->GetRoot_ptr()->GetDevices_ptr();
    for (const auto& sub : Member(description, "subDevices")) {
        auto device = dom->Create<AmoDevice>(AMO_INVALID_ID, sub.at("name").get<std::string>());
        device->deviceType = sub.value("type", std::string());
        devices->AddOwned(device, std::to_string(devices->GetSize() + 1));
        for (const auto& c : Member(sub, "channels")) {
            auto channel = dom->Create<AmoChannel>(AMO_INVALID_ID, c.at("name").get<std::string>());
            channel->channelTypeUrn = c.value("type", std::string());
            channel->device = device;
            device->Channels().Add(*channel);
            for (const auto& d : Member(c, "dataPoints"))
                channel->DataPoints().Add(*CreateDataPoint(*dom, KindOf(d), d.at("name").get<std::string>(), *channel));
        }
    }
    for (const auto& [urn, dataPoints] : Member(description, "channelTypes").items()) {
        auto& list = platform.channelTypes[urn];
        for (const auto& d : dataPoints)
            list.emplace_back(d.at("name").get<std::string>(), KindOf(d));
    }
}

bool LoadDeviceStack(Lurn::BasePlatform& platform, const boost::filesystem::path& file)
{
    std::ifstream in(file.string());
    auto description = nlohmann::json::parse(in, nullptr, false);
    if (!in || description.is_discarded()) {
        if (AmoLoggingStateIsActive(3))
            AmoLog(3, "Cannot read the device stack description " + file.string(), "LoadDeviceStack", "DeviceStack.cpp",
                   __LINE__);
        return false;
    }
    BuildDeviceStack(platform, description);
    return true;
}

} // namespace StandIn
