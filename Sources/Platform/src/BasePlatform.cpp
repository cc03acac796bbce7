#include "BasePlatform.h"

#include "DeviceStack.h"
#include "Journal.h"

namespace Lurn {

namespace {
const char* Bool(bool b)
{
    return b ? "true" : "false";
}
} // namespace

bool BasePlatform::Script::Next(ErrorMessageContainer& messages)
{
    if (hook)
        hook(messages);
    if (results.empty())
        return defaultResult;
    bool result = results.front();
    results.pop_front();
    return result;
}

BasePlatform::BasePlatform() : dom(std::make_shared<AmoDOM>()) {}

BasePlatform::~BasePlatform() = default;

std::shared_ptr<AmoDOM> BasePlatform::GetDom()
{
    return noDom ? nullptr : dom;
}

std::shared_ptr<AmoRoot> BasePlatform::GetDomRoot()
{
    return noRoot ? nullptr : dom->GetRoot_ptr();
}

std::shared_ptr<AmoDevices> BasePlatform::GetRootDevices()
{
    return noDevices ? nullptr : dom->GetRoot_ptr()->GetDevices_ptr();
}

std::shared_ptr<AmoApplications> BasePlatform::GetApplications()
{
    return noApplications ? nullptr : dom->GetRoot_ptr()->GetApplications_ptr();
}

void BasePlatform::SetConfigurationState(bool configured, bool loaded)
{
    StandIn::Record("IDomAccess::SetConfigurationState", std::string(Bool(configured)) + ", " + Bool(loaded));
    configurationState = !configured ? 0 : (loaded ? 2 : 1);
}

void BasePlatform::FinishConfiguration()
{
    StandIn::Record("IDomAccess::FinishConfiguration");
}

bool BasePlatform::RegisterConfigurationOperations(const std::string& path, Configuration::IOperationCallback& callback,
                                                   const std::vector<Configuration::ConfigurationOperation>& operations)
{
    std::string args = path;
    for (const auto& op : operations)
        args += ", " + op.subPath + ":" + std::to_string(op.kind);
    StandIn::Record("IBasePlatform::RegisterConfigurationOperations", args);
    if (!registerResult)
        return false;
    operationPath = path;
    operationCallback = &callback;
    configurationService.SetCallback(&callback);
    return true;
}

void BasePlatform::ResetApplicationData()
{
    StandIn::Record("IBasePlatform::ResetApplicationData");
}

void BasePlatform::NotifyConfigurationLoaded()
{
    StandIn::Record("IBasePlatform::NotifyConfigurationLoaded");
}

void BasePlatform::NotifyConfigurationReady()
{
    StandIn::Record("IBasePlatform::NotifyConfigurationReady");
}

bool BasePlatform::CheckNewConfiguration(ErrorMessageContainer& messages)
{
    bool result = checkScript.Next(messages);
    StandIn::Record("IBasePlatform::CheckNewConfiguration", Bool(result));
    return result;
}

bool BasePlatform::ApplyNewConfiguration(ErrorMessageContainer& messages)
{
    bool result = applyScript.Next(messages);
    StandIn::Record("IBasePlatform::ApplyNewConfiguration", Bool(result));
    return result;
}

void BasePlatform::ConfirmNewConfiguration()
{
    StandIn::Record("IBasePlatform::ConfirmNewConfiguration");
}

void BasePlatform::SetCleanUpDone(bool done)
{
    StandIn::Record("IBasePlatform::SetCleanUpDone", Bool(done));
}

void BasePlatform::PrepareCleanUp()
{
    StandIn::Record("IBasePlatform::PrepareCleanUp");
    // The configuration that the last project gave the data points goes.
    // Each data point is restored on its own: the order does not matter.
    dom->GetObjectMap().ForEachObject([](AmoObject& object) {
        if (auto* dataPoint = dynamic_cast<AmoDP*>(&object))
            dataPoint->RestoreUnconfigured();
    });
}

void BasePlatform::NotifyCleanUpStart()
{
    StandIn::Record("IBasePlatform::NotifyCleanUpStart");
    // The clean-up frees the predefined components for the next project.
    claimedComponents.clear();
}

void BasePlatform::NotifyVisuConfigurationCleared()
{
    StandIn::Record("IBasePlatform::NotifyVisuConfigurationCleared");
}

std::shared_ptr<AmoChannel> BasePlatform::CreateChannel_ptr(const std::string& typeUrn, std::uint32_t dpCode,
                                                            std::uint32_t code2, std::uint32_t id1, std::uint32_t id2)
{
    // The text in one block: a load records a creation per channel.
    std::string args;
    args.reserve(typeUrn.size() + 4 * 12);
    args += typeUrn;
    for (const std::uint32_t number : {dpCode, code2, id1, id2}) {
        args += ", ";
        args += std::to_string(number);
    }
    StandIn::Record("IDomAccess::CreateChannel_ptr", std::move(args));
    if (!createChannelResult)
        return nullptr;
    auto channel = dom->Create<AmoChannel>(id1, "");
    channel->channelTypeUrn = typeUrn;
    if (auto it = channelTypes.find(typeUrn); it != channelTypes.end())
        for (const auto& [name, type] : it->second)
            channel->DataPoints().Add(StandIn::CreateDataPoint(*dom, type, name, *channel)->GetObjectID());
    return channel;
}

void BasePlatform::SetFieldHandlerParameters(AmoObject& object, const std::string& parameters)
{
    StandIn::Record("IBasePlatform::SetFieldHandlerParameters", object.GetName() + ", " + parameters);
}

void BasePlatform::VisualizationLoaded()
{
    StandIn::Record("IBasePlatform::VisualizationLoaded");
}

std::shared_ptr<PeerDevice> BasePlatform::GetPeerDevice(const std::string& logicalName)
{
    auto it = peerDevices.find(logicalName);
    return it == peerDevices.end() ? nullptr : it->second;
}

void BasePlatform::BeforeProjectRead()
{
    StandIn::Record("IBasePlatform::BeforeProjectRead");
}

} // namespace Lurn
