#include "BasePlatform.h"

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
    return true;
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
}

void BasePlatform::NotifyCleanUpStart()
{
    StandIn::Record("IBasePlatform::NotifyCleanUpStart");
}

void BasePlatform::NotifyVisuConfigurationCleared()
{
    StandIn::Record("IBasePlatform::NotifyVisuConfigurationCleared");
}

void BasePlatform::BeforeProjectRead()
{
    StandIn::Record("IBasePlatform::BeforeProjectRead");
}

} // namespace Lurn
