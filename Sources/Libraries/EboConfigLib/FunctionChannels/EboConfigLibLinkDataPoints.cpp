// Link data points: the map data point that wires a function channel's
// input and output data points.

#include "FunctionChannels/FunctionChannelSupport.h"
#include "Core/Processor.h"

#include "AmoTimer.h"

namespace Lurn {

namespace {
using P = Processor;
}

bool EboConfigLib::ConfigureTimerChannelLinkDP(AmoChannel& channel, const AmoCalendarDP& timerDp,
                                               const pugi::xml_node& channelNode)
{
    const Reporter report(__func__, errorContainer);
    const pugi::xml_node outputs = channelNode.child(P::tagOutputDataPoints);
    const pugi::xml_node inputs = channelNode.child(P::tagInputDataPoints);
    if (!outputs)
        return true;
    auto link = std::dynamic_pointer_cast<AmoMapDP>(channel.CreateLinkDp_ptr(AmoType::MapDP, 1));
    if (!link) {
        report.Error(channel.GetName() + ": Creation of Input/Output data point (LinkDP) failed!");
        return false;
    }
    link->mapType = 1;
    link->sources.Add(timerDp);
    if (!SetOutputDataPoints(*link, outputs)) {
        report.Error(channel.GetName() + ": Failed to set output datapoints!");
        return false;
    }
    if (inputs && !SetInputDataPoints(*link, inputs)) {
        report.Error(channel.GetName() + ": Failed to set input datapoints!");
        return false;
    }
    return true;
}

bool EboConfigLib::ConfigureSceneChannelLinkDP(const std::shared_ptr<AmoChannel>& channel,
                                               const std::shared_ptr<AmoMapDP>& controller,
                                               const pugi::xml_node& channelNode)
{
    const Reporter report(__func__, errorContainer);
    if (!channel || !controller) {
        report.Log(LogLevel::Error, "Invalid argument: Null pointer.");
        return false;
    }
    const pugi::xml_node inputs = channelNode.child(P::tagInputDataPoints);
    if (!inputs)
        return true;
    auto link = std::dynamic_pointer_cast<AmoMapDP>(channel->CreateLinkDp_ptr(AmoType::MapDP, 1));
    if (!link) {
        report.Error(channel->GetName() + ": Creation of Input/Output data point failed!");
        return false;
    }
    link->destinations.Add(*controller);
    link->SetDestinationValue(controller->GetObjectID(), AMOVALUE());
    if (!SetInputDataPoints(*link, inputs)) {
        report.Error(channel->GetName() + ": : Adding input data point failed!");
        return false;
    }
    if (const pugi::xml_node outputs = channelNode.child(P::tagOutputDataPoints);
        outputs && !SetOutputDataPoints(*link, outputs)) {
        report.Error(channel->GetName() + ": Adding of output data point failed!");
        return false;
    }
    return true;
}

bool EboConfigLib::SetInputDataPoints(AmoMapDP& link, const pugi::xml_node& inputs)
{
    const Reporter report(__func__);
    for (pugi::xml_node entry : inputs.children(P::tagDataPoint)) {
        const std::string urn = entry.attribute("Urn").value();
        if (urn.empty()) {
            report.Log(LogLevel::Error, "No urn value for input data point");
            return false;
        }
        link.sources.Add(platform->GetObjectIdByUrn(urn));
    }
    return true;
}

bool EboConfigLib::SetOutputDataPoints(AmoMapDP& link, const pugi::xml_node& outputs)
{
    const Reporter report(__func__, errorContainer);
    for (pugi::xml_node entry : outputs.children(P::tagDataPoint)) {
        const std::string urn = entry.attribute("Urn").value();
        if (urn.empty()) {
            report.Log(LogLevel::Error, "No urn value for output data point");
            return false;
        }
        const std::string valueText = entry.attribute("Value").value();
        const std::uint32_t id = platform->GetObjectIdByUrn(urn);
        link.destinations.Add(id);
        AMOVALUE value;
        if (!valueText.empty()) {
            auto dom = domAccess ? domAccess->GetDom() : nullptr;
            auto object = dom ? dom->GetContainer()->GetObjectFromID_ptr(id) : nullptr;
            if (!object) {
                report.Error(link.GetName() + ": Data point does not exist in DOM!");
                return false;
            }
            // A target that is neither a data point nor an object reference has no value type.
            const auto type = FunctionChannels::TargetValueType(*object);
            value.SetValueType(type.value_or(AmoValueType_Unset));
            if (!type || !value.FromString(valueText)) {
                report.Log(LogLevel::Error, "Can't create value for data point with id: " + std::to_string(id) +
                                                " and ivt: " + std::to_string(value.GetValueType()));
                return false;
            }
        }
        if (!link.SetDestinationValue(id, value)) {
            report.Log(LogLevel::Error, "Can't create value for data point with id: " + std::to_string(id) +
                                            " and ivt: " + std::to_string(value.GetValueType()));
            return false;
        }
    }
    return true;
}

} // namespace Lurn
