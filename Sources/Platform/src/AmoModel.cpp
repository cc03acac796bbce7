/*
 * Builds the object tree of the model and keeps its lookup tables: KNX addresses by data point id,
 * and URNs in both directions. The AmoDOM constructor makes the container first, then the lists,
 * then the root that ties them together. The Add methods create members of those lists and return
 * null when creation is refused or fails, and the run state changes only when the configured
 * result allows it.
 */
#include "AmoModel.h"

#include "AmoProjectObjects.h"
#include "Journal.h"

void AmoDOM::DataPointKnxAddressHandler::SetDataPointKnxAddressMap(std::unordered_map<std::uint32_t, KNXADR>&& map)
{
    StandIn::Record("AmoDOM::DataPointKnxAddressHandler::SetDataPointKnxAddressMap", std::to_string(map.size()));
    addresses = std::move(map);
}

void AmoDOM::DataPointKnxAddressHandler::ClearDataPointKnxAddressMap()
{
    StandIn::Record("AmoDOM::DataPointKnxAddressHandler::ClearDataPointKnxAddressMap");
    addresses.clear();
}

std::optional<KNXADR> AmoDOM::DataPointKnxAddressHandler::GetKnxAddressInformation(std::uint32_t id) const
{
    auto it = addresses.find(id);
    if (it == addresses.end())
        return std::nullopt;
    return it->second;
}

AmoDOM::AmoDOM() : container(std::make_shared<AmoDomContainer>())
{
    // These four lists must exist before the root, which takes them in its constructor. The other
    // lists are attached to the root afterwards.
    auto devices = Create<AmoDevices>(AMO_INVALID_ID);
    auto users = Create<AmoUsers>(AMO_INVALID_ID);
    auto applications = Create<AmoApplications>(AMO_INVALID_ID);
    auto projectParts = Create<AmoProjectParts>(AMO_INVALID_ID);
    root = Create<AmoRoot>(AMO_INVALID_ID, devices, users, applications, projectParts);
    root->objectRefs = Create<AmoObjectRefs>(AMO_INVALID_ID);
    root->channelRefs = Create<AmoChannelRefs>(AMO_INVALID_ID);
    root->channelConnectors = Create<AmoChannelConnectors>(AMO_INVALID_ID);
    root->channelMappings = Create<AmoChannelMappings>(AMO_INVALID_ID);
    root->channelViews = Create<AmoChannelViews>(AMO_INVALID_ID);
    root->typedElementRoot = Create<AmoTypedElement>(AMO_INVALID_ID, "TypedElements");
    root->groups = Create<AmoGroups>(AMO_INVALID_ID);
}

bool AmoRT::Halt()
{
    StandIn::Record("AmoRT::Halt");
    // A refused halt leaves the running flag as it was, so the flag follows successful calls only.
    if (haltResult)
        running = false;
    return haltResult;
}

bool AmoRT::Run()
{
    StandIn::Record("AmoRT::Run");
    if (runResult)
        running = true;
    return runResult;
}

void AmoDOM::UrnRegistry::Register(const std::string& urn, std::uint32_t id)
{
    // An id has one URN at a time. Without this step, registering id 5 as "a" and then as "b"
    // would leave "a" still leading to 5.
    Remove(id);
    ids[urn] = id;
    urns[id] = urn;
}

std::uint32_t AmoDOM::UrnRegistry::GetId(std::string_view urn) const
{
    auto it = ids.find(urn);
    return it == ids.end() ? AMO_INVALID_ID : it->second;
}

std::string AmoDOM::UrnRegistry::GetUrn(std::uint32_t id) const
{
    auto it = urns.find(id);
    return it == urns.end() ? std::string() : it->second;
}

void AmoDOM::UrnRegistry::Remove(std::uint32_t id)
{
    auto it = urns.find(id);
    if (it == urns.end())
        return;
    // The URN text lives in the entry that the iterator points to, so the forward map is cleaned
    // before that entry is erased.
    ids.erase(it->second);
    urns.erase(it);
}

std::shared_ptr<AmoProjectPart> AmoProjectParts::AddProjectPart_ptr(const std::string& name, std::uint32_t id)
{
    auto part = CreateMember<AmoProjectPart>(id, name);
    // A failed creation leaves no journal entry here, whereas AddApplication_ptr and
    // AddChannelRef_ptr record the call before they know its outcome.
    if (!part)
        return nullptr;
    StandIn::Record("AmoProjectParts::AddProjectPart_ptr", name);
    return part;
}

std::shared_ptr<AmoApplication> AmoApplications::AddApplication_ptr(std::uint32_t id)
{
    StandIn::Record("AmoApplications::AddApplication_ptr", std::to_string(id));
    if (!addApplicationResult)
        return nullptr;
    return CreateMember<AmoApplication>(id, std::string());
}

std::shared_ptr<AmoChannelRef> AmoChannelRefs::AddChannelRef_ptr(const std::string& logicalName,
                                                                 const std::string& entityName,
                                                                 const std::string& smartIndex, std::uint32_t id)
{
    StandIn::Record("AmoChannelRefs::AddChannelRef_ptr", logicalName + ", " + entityName + ", " + smartIndex);
    if (!addChannelRefResult)
        return nullptr;
    auto reference = CreateMember<AmoChannelRef>(id, logicalName);
    if (reference) {
        reference->entityName = entityName;
        reference->smartIndex = smartIndex;
    }
    return reference;
}
