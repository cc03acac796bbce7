// URN lookups of the platform over the object model's URN registry.

#include "BasePlatform.h"

#include "AmoProjectObjects.h"

#include <charconv>

namespace Lurn {

std::shared_ptr<AmoObject> BasePlatform::GetObjectByUrn_ptr(std::string_view urn)
{
    const std::uint32_t id = dom->Urns().GetId(urn);
    if (id != AMO_INVALID_ID)
        if (auto object = dom->GetObjectMap().GetObject_ptr(id))
            return object;
    if (externalUrns.find(urn) == externalUrns.end())
        return nullptr;
    // An object outside the device: its reference is made on first use.
    auto references = dom->GetRoot_ptr()->GetObjectRefs_ptr();
    auto reference = dom->Create<AmoObjectRef>(AMO_INVALID_ID, std::string(urn));
    references->AddOwned(reference, std::to_string(references->GetSize() + 1));
    dom->Urns().Register(std::string(urn), reference->GetObjectID());
    return reference;
}

std::uint32_t BasePlatform::GetObjectIdByUrn(std::string_view urnOrId)
{
    const std::uint32_t id = dom->Urns().GetId(urnOrId);
    if (id != AMO_INVALID_ID)
        return dom->GetObjectMap().Contains(id) ? id : AMO_INVALID_ID;
    std::uint32_t number = 0;
    const auto result = std::from_chars(urnOrId.data(), urnOrId.data() + urnOrId.size(), number, 10);
    if (!urnOrId.empty() && result.ec == std::errc{} && result.ptr == urnOrId.data() + urnOrId.size() &&
        dom->GetObjectMap().Contains(number))
        return number;
    return AMO_INVALID_ID;
}

} // namespace Lurn
