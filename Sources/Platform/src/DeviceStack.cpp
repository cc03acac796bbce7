#include "DeviceStack.h"

#include "ChannelLibrary.h"
#include "FunctionChannelStack.h"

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

// The channel type URN of a function channel kind.
std::string FunctionChannelType(const nlohmann::json& function)
{
    static const char* const kinds[] = {"Timer",    "SwitchTime",    "SwitchTimeSet", "FunctionTimer",
                                        "SceneSet", "FunctionScene", "Sequence",      "FunctionSequence"};
    if (function.is_string())
        for (const char* kind : kinds)
            if (function.get<std::string>() == kind)
                return std::string("de.lurn.schema.channels.") + kind;
    throw std::runtime_error("Unknown function channel kind in device stack: " + function.dump());
}

} // namespace

void BuildDeviceStack(Lurn::BasePlatform& platform, const nlohmann::json& description)
{
    auto dom = platform.GetDom();
    auto devices = dom->GetRoot_ptr()->GetDevices_ptr();
    auto library = std::dynamic_pointer_cast<ChannelLibrary>(platform.channelLibrary);
    if (!library)
        library = std::make_shared<ChannelLibrary>();
    for (const auto& sub : Member(description, "subDevices")) {
        auto device = dom->Create<AmoDevice>(AMO_INVALID_ID, sub.at("name").get<std::string>());
        device->deviceType = sub.value("type", std::string());
        if (!devices->AddOwned(device, std::to_string(devices->GetSize() + 1)))
            throw std::runtime_error("Sub-device " + device->GetName() + " is listed in the devices already");
        for (const auto& c : Member(sub, "channels")) {
            const std::string name = c.at("name").get<std::string>();
            if (const auto& function = Member(c, "function"); !function.is_null()) {
                AddFunctionChannel(*dom, *device, name, FunctionChannelType(function));
                continue;
            }
            auto channel = dom->Create<AmoChannel>(AMO_INVALID_ID, name);
            channel->channelTypeUrn = c.value("type", std::string());
            channel->device = device;
            device->Channels().Add(*channel);
            if (const std::string urn = c.value("urn", std::string()); !urn.empty())
                dom->Urns().Register(urn, channel->GetObjectID());
            std::vector<std::string> names;
            for (const auto& d : Member(c, "dataPoints")) {
                names.push_back(d.at("name").get<std::string>());
                auto dp = CreateDataPoint(*dom, KindOf(d), names.back(), *channel);
                channel->DataPoints().Add(*dp);
                if (const std::string urn = d.value("urn", std::string()); !urn.empty())
                    dom->Urns().Register(urn, dp->GetObjectID());
            }
            if (!channel->channelTypeUrn.empty())
                library->Define(channel->channelTypeUrn, std::move(names));
        }
        // Predefined components wait unused, disabled, for a project to claim them.
        for (const auto& c : Member(sub, "components")) {
            auto component = dom->Create<AmoComponent>(AMO_INVALID_ID, c.at("name").get<std::string>());
            component->typeUrn = c.value("type", std::string());
            component->parent = device;
            component->SetEnabled(false);
            component->SetVisible(false);
            component->SetMetaData("StaticComponent", "true");
            component->SetMetaData("ResetOnEboCommisioning", "true");
            device->Components().Add(*component);
        }
    }
    for (const auto& urn : Member(description, "externalUrns"))
        platform.externalUrns.insert(urn.get<std::string>());
    for (const auto& [urn, dataPoints] : Member(description, "channelTypes").items()) {
        auto& list = platform.channelTypes[urn];
        std::vector<std::string> names;
        for (const auto& d : dataPoints) {
            list.emplace_back(d.at("name").get<std::string>(), KindOf(d));
            names.push_back(list.back().first);
        }
        library->Define(urn, std::move(names));
    }
    if (!library->Empty()) {
        platform.channelLibrary = library;
        dom->channelDef = library.get();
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
