// Orders the channel views by the project's location tree and gives the
// trades the same order.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/WalkSupport.h"
#include "Loader/TypedElements.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

namespace Lurn {

namespace {

std::shared_ptr<AmoTypedElement> Collection(AmoRoot& root, std::string_view name)
{
    const auto top = root.GetTypedElementRoot_ptr();
    return top ? std::dynamic_pointer_cast<AmoTypedElement>(top->GetObjectByName_ptr(name, AmoType::TypedElement))
               : nullptr;
}

} // namespace

void FillSortIndexMap(const AmoTypedElement* typedElement, std::map<std::uint32_t, std::string>& map)
{
    for (std::size_t i = 0; i < typedElement->GetSize(); ++i) {
        const auto member = typedElement->GetObjectAt_ptr(i, AmoType::Any);
        if (!member)
            continue;
        if (member->GetType() == AmoType::ChannelView)
            map.emplace(member->GetObjectID(), std::to_string(map.size()));
        else if (member->GetType() == AmoType::TypedElement)
            if (const auto child = std::dynamic_pointer_cast<AmoTypedElement>(member))
                FillSortIndexMap(child.get(), map);
    }
}

bool EboConfigLib::SortChannelViewsByLocation()
{
    const auto root = domAccess->GetDomRoot();
    const auto locations = root ? Collection(*root, "LocationCollection") : nullptr;
    if (!locations) {
        Reporter(__func__, errorContainer).Error("LocationCollection not found in DOM.");
        return true;
    }
    std::map<std::uint32_t, std::string> map;
    FillSortIndexMap(locations.get(), map);
    if (const auto views = root->GetChannelViews_ptr())
        views->UpdateSortIndices(map);
    return true;
}

bool EboConfigLib::SortTradeChannelViews()
{
    const auto root = domAccess->GetDomRoot();
    const auto trades = root ? Collection(*root, "TradeCollection") : nullptr;
    const auto views = root ? root->GetChannelViews_ptr() : nullptr;
    if (!trades || !views) {
        Reporter(__func__, errorContainer).Error("TradeCollection not found in DOM.");
        return true;
    }
    for (std::size_t i = 0; i < trades->GetSize(); ++i) {
        const auto trade = std::dynamic_pointer_cast<AmoTypedElement>(trades->GetObjectAt_ptr(i, AmoType::TypedElement));
        if (!trade)
            continue;
        std::map<std::uint32_t, std::string> map;
        for (std::size_t j = 0; j < trade->GetSize(); ++j)
            if (const auto view =
                    std::dynamic_pointer_cast<AmoChannelView>(trade->GetObjectAt_ptr(j, AmoType::ChannelView)))
                map.emplace(view->GetObjectID(), views->GetSortIndexByID(view->GetObjectID()));
        if (!map.empty())
            trade->UpdateSortIndices(map);
    }
    return true;
}

} // namespace Lurn
