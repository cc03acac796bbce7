/*
 * Takes channels and components out of the object model: their URNs, their entries in the object
 * map and their places in the lists that hold them. Both the channel and the component code pass a
 * channel to DeleteChannelObject, which removes the channel at once but only queues its data
 * points. RunPendingDataPointDeletions removes the queued ones, so it has to run after the
 * deletions.
 */
#include "AmoManage.h"

#include "AmoModel.h"
#include "Journal.h"

namespace AmoManageDP {

void Remove::DeleteChannelObject(AmoChannel& channel)
{
    // The ids are copied first because RemoveAll empties the list they are read from.
    for (auto id : channel.DataPoints().Ids())
        pendingDataPoints.push_back(id);
    channel.DataPoints().RemoveAll();
    dom.Urns().Remove(channel.GetObjectID());
    dom.GetObjectMap().Remove(channel.GetObjectID());
}

void Remove::RunPendingDataPointDeletions()
{
    StandIn::Record("AmoManageDP::Remove::RunPendingDataPointDeletions", std::to_string(pendingDataPoints.size()));
    for (auto id : pendingDataPoints) {
        dom.Urns().Remove(id);
        dom.GetObjectMap().Remove(id);
    }
    pendingDataPoints.clear();
}

} // namespace AmoManageDP

namespace AmoManageChannel {

void Remove::DeleteChannel(const std::shared_ptr<AmoChannel>& channel)
{
    if (!channel)
        return;
    StandIn::Record("AmoManageChannel::Remove::DeleteChannel", channel->GetName());
    DeleteChannelObject(*channel);
}

} // namespace AmoManageChannel

namespace AmoManageComponent {

void Remove::DeleteComponentChannels(const std::shared_ptr<AmoComponent>& component)
{
    if (!component)
        return;
    StandIn::Record("AmoManageComponent::Remove::DeleteComponentChannels", component->GetName());
    for (auto id : component->channels.Ids())
        if (auto channel = std::dynamic_pointer_cast<AmoChannel>(dom.GetObjectMap().GetObject_ptr(id)))
            DeleteChannelObject(*channel);
    component->channels.RemoveAll();
}

void Remove::DeleteComponent(const std::shared_ptr<AmoComponent>& component)
{
    if (!component)
        return;
    StandIn::Record("AmoManageComponent::Remove::DeleteComponent", component->GetName());
    for (auto id : component->channels.Ids())
        if (auto channel = std::dynamic_pointer_cast<AmoChannel>(dom.GetObjectMap().GetObject_ptr(id)))
            DeleteChannelObject(*channel);
    component->channels.RemoveAll();
    // The parent is held weakly. If it is gone or isn't a device, this step is skipped and the
    // component still leaves the registry and the map.
    if (auto device = std::dynamic_pointer_cast<AmoDevice>(component->parent.lock()))
        device->Components().Remove(component->GetObjectID());
    dom.Urns().Remove(component->GetObjectID());
    dom.GetObjectMap().Remove(component->GetObjectID());
}

} // namespace AmoManageComponent
