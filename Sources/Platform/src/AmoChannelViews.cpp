// Channel views and channel mappings with their data point views.

#include "AmoProjectObjects.h"
#include "AmoModel.h"
#include "Journal.h"

#include <algorithm>

// The view keeps only the id of its data point, so it does not keep the data point alive, and each
// call looks it up anew. Once the map has expired the result is null, so callers must check it.
std::shared_ptr<AmoObject> AmoDPView::GetDataPoint() const
{
    const auto map = container.lock();
    return map ? map->GetObject_ptr(dataPointId) : nullptr;
}

// A container filed in the map of all objects, like every other container,
// so that it is found by id.
std::shared_ptr<AmoDPViews> MakeDPViews(const AmoObject& owner)
{
    const auto map = owner.container.lock();
    if (!map)
        return nullptr;
    // The views get their id from the owner's map even when they are not filed there. The check
    // below compares addresses, not ids: if the map now holds another object under the owner's id,
    // the new views are returned but not inserted.
    auto views = std::make_shared<AmoDPViews>(map->NewId(), map);
    views->container = map;
    // The owner left the model: its container would stay there after it.
    if (map->GetObject_ptr(owner.GetObjectID()).get() == &owner)
        map->Insert(views);
    return views;
}

// CreateMember makes the view, and this method fills in the rest. The unnamed int before the
// entity name is ignored. When CreateMember yields null, nothing is set or recorded and the caller
// gets null.
std::shared_ptr<AmoDPView> AmoDPViews::AddDPView_ptr(const std::string& name, std::uint32_t dpId, int index,
                                                     const std::string& dpTypeUrn, int, const std::string& entityName,
                                                     std::uint32_t id)
{
    auto view = CreateMember<AmoDPView>(id, name);
    if (!view)
        return nullptr;
    // Only the id is stored and it is not checked here, so a view can name a data point that the
    // map does not hold.
    view->dataPointId = dpId;
    view->index = index;
    view->dpTypeUrn = dpTypeUrn;
    view->entityName = entityName;
    StandIn::Record("AmoDPViews::AddDPView_ptr", name + ", " + std::to_string(dpId) + ", " + std::to_string(index));
    return view;
}

// Works as AddDPView_ptr does: create, return null on failure, then fill the fields. The values
// are written after CreateMember has returned, so code that runs inside it does not see them yet.
std::shared_ptr<AmoChannelView> AmoChannelViews::AddChannelView_ptr(const std::string& logicalName,
                                                                    std::uint32_t channelId, const std::string& typeUrn,
                                                                    const std::string& urn, int iconId,
                                                                    const std::string& entityName,
                                                                    const std::string& smartIndex, std::uint32_t id)
{
    auto view = CreateMember<AmoChannelView>(id, logicalName);
    if (!view)
        return nullptr;
    view->channelId = channelId;
    view->channelTypeUrn = typeUrn;
    view->urn = urn;
    view->iconId = iconId;
    view->entityName = entityName;
    // The full name starts as a copy of the entity name. The two are separate strings, so a later
    // change of one does not reach the other.
    view->fullName = entityName;
    view->smartIndex = smartIndex;
    view->makesDPViews = true;
    StandIn::Record("AmoChannelViews::AddChannelView_ptr", logicalName + ", " + std::to_string(channelId));
    return view;
}

// The counterpart of AddChannelView_ptr for mappings. It takes no icon and sets no full name; the
// other fields are filled the same way, again only after CreateMember has succeeded.
std::shared_ptr<AmoChannelMapping> AmoChannelMappings::AddChannelMapping_ptr(const std::string& logicalName,
                                                                          std::uint32_t channelId,
                                                                          const std::string& typeUrn,
                                                                          const std::string& urn,
                                                                          const std::string& entityName,
                                                                          const std::string& smartIndex,
                                                                          std::uint32_t id)
{
    auto mapping = CreateMember<AmoChannelMapping>(id, logicalName);
    if (!mapping)
        return nullptr;
    mapping->channelId = channelId;
    mapping->channelTypeUrn = typeUrn;
    mapping->urn = urn;
    mapping->entityName = entityName;
    mapping->smartIndex = smartIndex;
    mapping->makesDPViews = true;
    StandIn::Record("AmoChannelMappings::AddChannelMapping_ptr", logicalName + ", " + std::to_string(channelId));
    return mapping;
}

namespace {

// Keeps a list of ids free of duplicates and in the order of adding. With {5, 8}, adding 8 returns
// false and changes nothing, while adding 3 returns true and gives {5, 8, 3}. The search is
// linear.
bool AddOnce(std::vector<std::uint32_t>& ids, std::uint32_t id)
{
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
        return false;
    ids.push_back(id);
    return true;
}

} // namespace

// The connector stores the channel's id, not the channel, so it neither owns it nor notices when
// it goes away. The call is recorded before the duplicate check, so a repeated channel is recorded
// too, although the result is false.
bool AmoChannelConnector::AddChannel(const AmoChannel& channel)
{
    StandIn::Record("AmoChannelConnector::AddChannel", GetName() + ", " + std::to_string(channel.GetObjectID()));
    return AddOnce(channels, channel.GetObjectID());
}

// Mappings have their own list, so an id already among the channels does not keep a mapping from
// being added.
bool AmoChannelConnector::AddChannelMapping(const AmoChannelMapping& mapping)
{
    StandIn::Record("AmoChannelConnector::AddChannelMapping", GetName() + ", " + std::to_string(mapping.GetObjectID()));
    return AddOnce(mappings, mapping.GetObjectID());
}

// The new connector starts without anything added by this method; channels and mappings follow
// through AddChannel and AddChannelMapping. Null when CreateMember fails.
std::shared_ptr<AmoChannelConnector> AmoChannelConnectors::AddChannelConnector_ptr(const std::string& name,
                                                                                  std::uint32_t id)
{
    auto connector = CreateMember<AmoChannelConnector>(id, name);
    if (!connector)
        return nullptr;
    StandIn::Record("AmoChannelConnectors::AddChannelConnector_ptr", name);
    return connector;
}

// An element creates its children as elements of its own class, so the tree can nest further with
// each call on a child.
std::shared_ptr<AmoTypedElement> AmoTypedElement::AddTypedElement_ptr(const std::string& logicalName,
                                                                      const std::string& type,
                                                                      const std::string& subtype, int iconId,
                                                                      const std::string& entityName,
                                                                      const std::string& smartIndex, std::uint32_t id)
{
    // The map is held weakly and locked for this call only. If it has expired, a null pointer is
    // passed on to CreateMember.
    auto element = CreateMember<AmoTypedElement>(id, logicalName, this->map.lock());
    if (!element)
        return nullptr;
    element->type = type;
    element->subtype = subtype;
    element->iconId = iconId;
    element->entityName = entityName;
    element->smartIndex = smartIndex;
    // The child refers to its parent by id, so this link creates no ownership cycle between the
    // two.
    element->parentId = GetObjectID();
    StandIn::Record("AmoTypedElement::AddTypedElement_ptr", logicalName + ", " + type + ", " + subtype);
    return element;
}
