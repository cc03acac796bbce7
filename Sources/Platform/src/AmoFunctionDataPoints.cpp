// Map data points as scene controllers, scenes and link data points.

#include "AmoCondition.h"
#include "AmoModel.h"
#include "Journal.h"

AmoMapDP::~AmoMapDP() = default;

// Creates the entry when the id has none, without checking that the id is among the destinations.
// With destinationValueResult false nothing changes.
bool AmoMapDP::SetDestinationValue(std::uint32_t id, const AMOVALUE& value)
{
    if (!destinationValueResult)
        return false;
    destinationEntries[id].value = value;
    return true;
}

bool AmoMapDP::SetDestinationOppositeValue(std::uint32_t id, const AMOVALUE& value)
{
    if (!destinationValueResult)
        return false;
    oppositeEntries[id].value = value;
    return true;
}

// Reading creates no entry. A missing id gives a default AMOVALUE, which looks the same as a
// stored default; FindDestination tells the two apart.
AMOVALUE AmoMapDP::GetDestinationValue(std::uint32_t id) const
{
    auto it = destinationEntries.find(id);
    return it == destinationEntries.end() ? AMOVALUE() : it->second.value;
}

// The pointer leads into the stored entry, so it must not be used after ClearSceneSet.
AmoMapDestination* AmoMapDP::FindDestination(std::uint32_t id)
{
    auto it = destinationEntries.find(id);
    return it == destinationEntries.end() ? nullptr : &it->second;
}

AmoMapOpposite* AmoMapDP::FindOpposite(std::uint32_t id)
{
    auto it = oppositeEntries.find(id);
    return it == oppositeEntries.end() ? nullptr : &it->second;
}

std::shared_ptr<AmoMapDP> AmoMapDP::GetSceneByNumber_ptr(std::uint32_t sceneNumber) const
{
    for (const auto& scene : destinations.GetObjects_ptr<AmoMapDP>())
        if (scene && scene->number == sceneNumber)
            return scene;
    return nullptr;
}

// An existing scene is returned unchanged, so enabled applies only to a new one. A new scene needs
// a live map and a number up to MaxSceneNumber.
std::shared_ptr<AmoMapDP> AmoMapDP::CreateSceneWithNumber_ptr(std::uint32_t sceneNumber, std::uint32_t, bool enabled)
{
    if (auto scene = GetSceneByNumber_ptr(sceneNumber))
        return scene;
    auto map = container.lock();
    if (!map || sceneNumber > MaxSceneNumber)
        return nullptr;
    auto scene = std::make_shared<AmoMapDP>(map->NewId(), "", map);
    scene->container = map;
    scene->number = sceneNumber;
    scene->channel = channel;
    scene->SetEnabled(enabled);
    map->Insert(scene);
    destinations.Add(*scene);
    StandIn::Record("AmoMapDP::CreateSceneWithNumber_ptr", GetName() + ", " + std::to_string(sceneNumber));
    return scene;
}

// Scenes leave the map before the list is emptied, since the list is what names them. With scenes
// 0, 3 and 7, the map loses 3 and 7; scene 0 is only dropped from the list. Both parameters are
// ignored.
void AmoMapDP::ClearSceneSet(bool, bool)
{
    StandIn::Record("AmoMapDP::ClearSceneSet", GetName());
    if (auto map = container.lock())
        for (const auto& scene : destinations.GetObjects_ptr<AmoMapDP>())
            if (scene && scene->number != 0)
                map->Remove(scene->GetObjectID());
    destinations.RemoveAll();
    destinationEntries.clear();
    oppositeEntries.clear();
    condition.reset();
}

// Takes ownership and destroys the previous condition; null just removes it.
void AmoMapDP::SetCondition(std::unique_ptr<AmoCondition> group)
{
    condition = std::move(group);
}

std::shared_ptr<AmoDP> AmoChannel::CreateLinkDp_ptr(std::uint32_t type, std::uint32_t)
{
    StandIn::Record("AmoChannel::CreateLinkDp_ptr", GetName() + ", " + std::to_string(type));
    auto map = container.lock();
    if (!createLinkDpResult || !map || type != AmoType::MapDP)
        return nullptr;
    // A channel has one link at most. The old one goes only after the checks above, so a refused
    // call leaves it in place.
    DeleteLinkDp();
    auto link = std::make_shared<AmoMapDP>(map->NewId(), GetName() + "_Link", map);
    link->container = map;
    // shared_from_this needs a channel that is already owned by a shared_ptr, and throws
    // otherwise.
    link->channel = std::static_pointer_cast<AmoChannel>(shared_from_this());
    map->Insert(link);
    dataPoints.Add(*link);
    linkDpId = link->GetObjectID();
    return link;
}

// Id 0 stands for no link. An object of another class under the id also gives null.
std::shared_ptr<AmoMapDP> AmoChannel::GetLinkDp_ptr() const
{
    auto map = container.lock();
    return linkDpId && map ? std::dynamic_pointer_cast<AmoMapDP>(map->GetObject_ptr(linkDpId)) : nullptr;
}

void AmoChannel::DeleteLinkDp()
{
    if (!linkDpId)
        return;
    StandIn::Record("AmoChannel::DeleteLinkDp", GetName());
    dataPoints.Remove(linkDpId);
    if (auto map = container.lock())
        map->Remove(linkDpId);
    // Reset last, because both removals need the id. If the map has expired, the link still leaves
    // the channel's list.
    linkDpId = 0;
}
