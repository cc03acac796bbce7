// User profiles that the project gives no channel views of their own get
// the default set: every channel view shown on the home screen. The saver
// then writes the profiles' channel-view association files.

#include "Lifecycle/EboConfigLib.h"

#include "Core/IEboSave.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

#include <boost/algorithm/string/predicate.hpp>

namespace Lurn {

bool EboConfigLib::AddDefaultChannelViewsToProfiles()
{
    const auto root = domAccess ? domAccess->GetDomRoot() : nullptr;
    const auto views = root ? root->GetChannelViews_ptr() : nullptr;
    if (!views || !saver || typedElementWalk.typedElements.empty())
        return true;
    std::vector<std::pair<std::shared_ptr<AmoChannelView>, std::string>> selected;
    for (std::size_t position = 0; position < views->GetSize(); ++position) {
        auto view = std::dynamic_pointer_cast<AmoChannelView>(views->GetObjectAt_ptr(position, AmoType::ChannelView));
        if (!view)
            continue;
        const auto show = view->GetParameter("Visu", "ShowOnHomeScreen");
        if (show && boost::algorithm::iequals(*show, "true"))
            selected.emplace_back(view, views->GetSortIndexByID(view->GetObjectID()));
    }
    std::vector<IProjectSaver::AssociationData> records;
    for (const auto& object : typedElementWalk.typedElements) {
        auto profile = std::dynamic_pointer_cast<AmoTypedElement>(object);
        if (!profile)
            continue;
        for (const auto& [view, sortIndex] : selected)
            profile->AddSorted(view.get(), sortIndex);
        records.push_back({profile.get(), "prf2chv"});
    }
    // The load holds the project lock. Most loads find the associations
    // written already: a mark of writes made for them alone goes again.
    auto& mark = fileModificationAccess.Writes();
    const bool marked = !records.empty() && mark.Ensure();
    if (!saver->UpdateAssociations(records) && marked) // tells whether a file changed
        mark.Withdraw();
    return true;
}

} // namespace Lurn
