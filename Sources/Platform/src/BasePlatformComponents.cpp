// Components of the platform: handing out the components the device
// predefines and creating the generic ones a project adds.

#include "BasePlatform.h"

#include "Journal.h"

namespace Lurn {

namespace {

// The device a component belongs to, following its owning components.
std::shared_ptr<AmoDevice> DeviceOf(const AmoComponent& component)
{
    if (auto device = std::dynamic_pointer_cast<AmoDevice>(component.parent.lock()))
        return device;
    if (auto owner = component.owningComponent.lock())
        return DeviceOf(*owner);
    return nullptr;
}

} // namespace

std::shared_ptr<AmoComponent> BasePlatform::GetUnusedComponent_ptr()
{
    StandIn::Record("IDomAccess::GetUnusedComponent_ptr");
    for (const auto& device : dom->GetRoot_ptr()->GetDevices_ptr()->GetObjects_ptr<AmoDevice>()) {
        if (!device)
            continue;
        for (const auto& component : device->Components().GetObjects_ptr<AmoComponent>()) {
            if (!component || claimedComponents.count(component->GetObjectID()) != 0 ||
                component->GetMetaData("DeleteOnEboCommisioning"))
                continue;
            claimedComponents.insert(component->GetObjectID());
            return component;
        }
    }
    return nullptr;
}

std::shared_ptr<AmoComponent> BasePlatform::CreateGenericComponent_ptr(const std::string& name, std::uint32_t id,
                                                                       std::uint32_t parentId)
{
    StandIn::Record("IDomAccess::CreateGenericComponent_ptr", name + ", " + std::to_string(parentId));
    auto device = dom->GetObjectMap().GetObjectFromID_ptr<AmoDevice>(parentId);
    if (!createComponentResult || !device)
        return nullptr;
    auto component = dom->Create<AmoComponent>(id, name);
    component->parent = device;
    device->Components().Add(*component);
    claimedComponents.insert(component->GetObjectID());
    dom->Urns().Register("urn:vak:cmp:" + device->GetName() + ":" + name, component->GetObjectID());
    return component;
}

std::shared_ptr<AmoComponent> BasePlatform::CreateGenericSubComponent_ptr(const std::string& name,
                                                                          std::shared_ptr<AmoComponent> parent,
                                                                          std::uint32_t id)
{
    StandIn::Record("IDomAccess::CreateGenericSubComponent_ptr",
                    name + ", " + (parent ? std::to_string(parent->GetObjectID()) : std::string("none")));
    auto device = parent ? DeviceOf(*parent) : nullptr;
    if (!createComponentResult || !device)
        return nullptr;
    // Listed with the device's components so that deleting them reaches it.
    auto component = dom->Create<AmoComponent>(id, name);
    component->parent = device;
    component->owningComponent = parent;
    device->Components().Add(*component);
    claimedComponents.insert(component->GetObjectID());
    const std::string parentUrn = dom->Urns().GetUrn(parent->GetObjectID());
    dom->Urns().Register((parentUrn.empty() ? "urn:vak:cmp:" + device->GetName() + ":" + parent->GetName() : parentUrn) +
                             "." + name,
                         component->GetObjectID());
    return component;
}

} // namespace Lurn
