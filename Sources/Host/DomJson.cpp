#include "DomJson.h"
#include "FunctionJson.h"

#include "AmoModel.h"

namespace Host {

namespace {

std::vector<std::uint32_t> Ids(const AmoIdArray& array)
{
    return array.Ids();
}

std::vector<std::uint32_t> Children(const AmoObject& object)
{
    std::vector<std::uint32_t> children;
    auto append = [&](const std::vector<std::uint32_t>& ids) { children.insert(children.end(), ids.begin(), ids.end()); };
    if (auto* e = dynamic_cast<const AmoEnum*>(&object))
        for (const auto& member : e->GetObjects_ptr(AmoType::Any))
            children.push_back(member->GetObjectID());
    if (auto* d = dynamic_cast<const AmoDevice*>(&object)) {
        auto& device = const_cast<AmoDevice&>(*d);
        append(Ids(device.Channels()));
        append(Ids(device.Components()));
    }
    if (auto* c = dynamic_cast<const AmoChannel*>(&object))
        append(Ids(c->DataPoints()));
    if (auto* c = dynamic_cast<const AmoComponent*>(&object)) {
        append(Ids(c->channels));
        append(Ids(c->channelRefs));
    }
    if (auto* r = dynamic_cast<const AmoRoot*>(&object)) {
        children.push_back(r->GetDevices_ptr()->GetObjectID());
        children.push_back(r->GetUsers_ptr()->GetObjectID());
        children.push_back(r->GetApplications_ptr()->GetObjectID());
        children.push_back(r->GetProjectParts_ptr()->GetObjectID());
    }
    return children;
}

nlohmann::json KnxAddress(const KNXADR& address)
{
    return {{"read", address.read},
            {"write", address.write},
            {"dpt", std::to_string(address.dpt.main) + "." + std::to_string(address.dpt.sub)},
            {"sizeInBit", address.dpt.size},
            {"listeners", address.listeners}};
}

} // namespace

nlohmann::json DomToJson(const AmoDOM& dom)
{
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& object : dom.GetObjectMap().All()) {
        nlohmann::json entry = {
            {"id", object->GetObjectID()},
            {"type", AmoObject::GetNameFromType(object->GetType())},
            {"typeCode", object->GetType()},
            {"name", object->GetName()},
            {"urn", dom.Urns().GetUrn(object->GetObjectID())},
            {"enabled", object->IsEnabled()},
            {"visible", object->IsVisible()},
            {"metadata", nlohmann::json::object()},
        };
        for (const auto& [key, value] : object->MetaData())
            entry["metadata"][key] = value;
        if (!object->entityName.empty())
            entry["entityName"] = object->entityName;
        if (auto children = Children(*object); !children.empty())
            entry["children"] = children;
        if (auto configuration = FunctionConfigurationToJson(*object); !configuration.is_null())
            entry["configuration"] = std::move(configuration);
        objects.push_back(std::move(entry));
    }
    nlohmann::json knx = nlohmann::json::object();
    for (const auto& [id, address] : dom.GetDataPointKnxAddressHandler().Map())
        knx[std::to_string(id)] = KnxAddress(address);
    return {{"root", dom.GetRoot_ptr()->GetObjectID()}, {"objects", objects}, {"knxAddresses", knx}};
}

} // namespace Host
