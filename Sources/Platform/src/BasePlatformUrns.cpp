// URN lookups of the platform over the object model's URN registry.

#include "BasePlatform.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

#include <charconv>

namespace Lurn {

namespace {

// A data point of a channel with a URN also has the URN that the channel's
// gives it: "urn:vak:dp:" + the channel's URN after "urn:vak:chn:" + ":" +
// the data point's name. Empty when the URN is not of that form or names
// no data point of a known channel.
std::shared_ptr<AmoObject> ChannelDataPoint(const AmoDOM& dom, std::string_view urn)
{
    constexpr std::string_view prefix = "urn:vak:dp:";
    const auto colon = urn.rfind(':');
    if (urn.substr(0, prefix.size()) != prefix || colon < prefix.size())
        return nullptr;
    const std::string channelUrn = "urn:vak:chn:" + std::string(urn.substr(prefix.size(), colon - prefix.size()));
    const auto channel = dom.GetObjectMap().GetObjectFromID_ptr<AmoChannel>(dom.Urns().GetId(channelUrn));
    return channel ? channel->DataPoints().Get_ptr(urn.substr(colon + 1)) : nullptr;
}

} // namespace

std::shared_ptr<AmoObject> BasePlatform::GetObjectByUrn_ptr(std::string_view urn)
{
    const std::uint32_t id = dom->Urns().GetId(urn);
    if (id != AMO_INVALID_ID)
        if (auto object = dom->GetObjectMap().GetObject_ptr(id))
            return object;
    if (auto dataPoint = ChannelDataPoint(*dom, urn))
        return dataPoint;
    if (externalUrns.find(urn) == externalUrns.end())
        return nullptr;
    // An object outside the device: its reference is made on first use.
    auto references = dom->GetRoot_ptr()->GetObjectRefs_ptr();
    auto reference = dom->Create<AmoObjectRef>(AMO_INVALID_ID, std::string(urn));
    if (!references->AddOwned(reference, std::to_string(references->GetSize() + 1))) {
        dom->GetObjectMap().Remove(reference->GetObjectID());
        return nullptr;
    }
    dom->Urns().Register(std::string(urn), reference->GetObjectID());
    return reference;
}

std::uint32_t BasePlatform::GetObjectIdByUrn(std::string_view urnOrId)
{
    const std::uint32_t id = dom->Urns().GetId(urnOrId);
    if (id != AMO_INVALID_ID)
        return dom->GetObjectMap().Contains(id) ? id : AMO_INVALID_ID;
    if (auto dataPoint = ChannelDataPoint(*dom, urnOrId))
        return dataPoint->GetObjectID();
    std::uint32_t number = 0;
    const auto result = std::from_chars(urnOrId.data(), urnOrId.data() + urnOrId.size(), number, 10);
    if (!urnOrId.empty() && result.ec == std::errc{} && result.ptr == urnOrId.data() + urnOrId.size() &&
        dom->GetObjectMap().Contains(number))
        return number;
    return AMO_INVALID_ID;
}

} // namespace Lurn
