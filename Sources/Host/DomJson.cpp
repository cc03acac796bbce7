#include "DomJson.h"
#include "FunctionJson.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "Secrets.h"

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
    if (auto* v = dynamic_cast<const IAmoChannelViewBase*>(&object))
        if (const auto views = v->ExistingDPViews())
            children.push_back(views->GetObjectID());
    if (auto* r = dynamic_cast<const AmoRoot*>(&object)) {
        children.push_back(r->GetDevices_ptr()->GetObjectID());
        children.push_back(r->GetUsers_ptr()->GetObjectID());
        children.push_back(r->GetApplications_ptr()->GetObjectID());
        children.push_back(r->GetProjectParts_ptr()->GetObjectID());
        // The project-level containers, where the model has them.
        const std::shared_ptr<AmoObject> containers[] = {r->GetGroups_ptr(), r->GetChannelViews_ptr(),
                                                         r->GetTypedElementRoot_ptr(), r->GetObjectRefs_ptr(),
                                                         r->GetChannelRefs_ptr()};
        for (const auto& container : containers)
            if (container)
                children.push_back(container->GetObjectID());
    }
    return children;
}

// A group address in the three-level form (main/middle/sub); empty for none.
std::string GroupAddressText(std::uint16_t address)
{
    if (address == 0)
        return {};
    return std::to_string(address >> 11) + "/" + std::to_string((address >> 8) & 7) + "/" + std::to_string(address & 0xFF);
}

nlohmann::json KnxAddress(const KNXADR& address)
{
    return {{"read", address.read},
            {"write", address.write},
            {"readGroupAddress", GroupAddressText(address.read)},
            {"writeGroupAddress", GroupAddressText(address.write)},
            {"dpt", std::to_string(address.dpt.main) + "." + std::to_string(address.dpt.sub)},
            {"sizeInBit", address.dpt.size},
            {"listeners", address.listeners}};
}

// What the project gave an object beyond its name and children: a user's
// display name, flags and groups (the model holds no credentials), a
// group's users, the binding of a view or data point view, a typed
// element's type and the order of its views, a reference's target, a
// component's or application's type, a component's change tracking, a
// data point's value, operations and KNX members; and the parameter sets of any object
// but a user (a user's parameters may hold an alarm PIN), secrets masked.
nlohmann::json ProjectDetails(const AmoObject& object)
{
    nlohmann::json details = nlohmann::json::object();
    if (auto* u = dynamic_cast<const AmoUser*>(&object)) {
        details["displayName"] = u->GetDisplayName();
        details["passwordNeedsChangeByUser"] = u->GetPasswordNeedsChangeByUser();
        details["removable"] = u->removable;
        details["groups"] = u->Groups();
    }
    if (auto* g = dynamic_cast<const AmoGroup*>(&object))
        details["users"] = g->Users();
    if (auto* v = dynamic_cast<const AmoChannelView*>(&object)) {
        details["channelId"] = v->channelId;
        details["channelTypeUrn"] = v->channelTypeUrn.Get();
        details["viewUrn"] = v->urn;
        details["iconId"] = v->iconId;
        details["userRestricted"] = v->userRestricted;
        if (v->timerChannelId != AMO_INVALID_ID)
            details["timerChannelId"] = v->timerChannelId;
        for (const auto& [principal, entry] : v->rights.entries)
            details["rights"][principal] = {{"allowed", entry.allowed}, {"denied", entry.denied}};
    }
    if (auto* v = dynamic_cast<const AmoDPView*>(&object)) {
        details["dataPointId"] = v->dataPointId;
        details["index"] = v->index;
        details["dataPointTypeUrn"] = v->dpTypeUrn;
    }
    if (auto* t = dynamic_cast<const AmoTypedElement*>(&object)) {
        details["elementType"] = t->type;
        details["subtype"] = t->subtype;
        details["iconId"] = t->iconId;
    }
    // The order of the views by location and within a trade.
    if (dynamic_cast<const AmoTypedElement*>(&object) || dynamic_cast<const AmoChannelViews*>(&object)) {
        const auto& members = static_cast<const AmoEnum&>(object);
        for (const auto& member : members.GetObjects_ptr(AmoType::ChannelView))
            if (member->GetType() == AmoType::ChannelView)
                details["viewSortIndices"][std::to_string(member->GetObjectID())] =
                    members.GetSortIndexByID(member->GetObjectID());
    }
    if (auto* r = dynamic_cast<const AmoObjectRef*>(&object))
        details["operations"] = r->GetOperations();
    if (auto* r = dynamic_cast<const AmoChannelRef*>(&object)) {
        details["channelId"] = r->channelId;
        details["owningComponentId"] = r->owningComponentId;
        details["channelType"] = r->channelType;
    }
    if (auto* c = dynamic_cast<const AmoComponent*>(&object)) {
        details["componentType"] = c->typeUrn;
        if (const auto& t = c->changeTracking)
            details["changeTracking"] = {{"changeId", t->changeId},
                                         {"state", t->state},
                                         {"timestamp", t->timestamp},
                                         {"successConfigurationId", t->successConfigurationId}};
    }
    if (auto* d = dynamic_cast<const AmoDP*>(&object)) {
        details["operations"] = d->GetOperations();
        details["saveValue"] = d->SaveValue();
        details["value"] = d->GetValue().ToString();
    }
    if (auto* k = dynamic_cast<const AmoKnxDP*>(&object))
        details["knx"] = KnxAddress(k->address);
    if (auto* a = dynamic_cast<const AmoApplication*>(&object)) {
        details["applicationType"] = a->applicationType;
        details["codeWord"] = a->codeWord;
    }
    if (auto* p = dynamic_cast<const AmoParameterSet*>(&object); p && !dynamic_cast<const AmoUser*>(&object))
        for (const auto& [set, parameters] : p->GetParameterSets())
            for (const auto& [key, value] : parameters)
                details["parameterSets"][set][key] = StandIn::Printable(key, value);
    return details;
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
            entry["metadata"][key] = StandIn::Printable(key, value);
        if (!object->entityName.empty())
            entry["entityName"] = object->entityName.Text();
        if (auto children = Children(*object); !children.empty())
            entry["children"] = children;
        if (auto details = ProjectDetails(*object); !details.empty())
            entry["project"] = std::move(details);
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
