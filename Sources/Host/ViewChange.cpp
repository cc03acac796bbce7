/*
 * Checks and prepares the changes of channel views and typed elements. CheckViewChange serves the
 * plain fields and CheckViewAssociation picks a helper by association kind, object type and
 * partner type. Both return steps that touch the model when called. Association steps note whether
 * the pair existed, change it and then call the report, which writes the association file from the
 * changed model.
 */
#include "ViewChange.h"

#include "ChangeFields.h"
#include "ChangeKeeping.h"
#include "CheckedSaver.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"
#include "XmlName.h"

#include <limits>
#include <utility>

using nlohmann::json;

namespace Host {

namespace {

// Returns the Failure instead of raising it, so that the throw stays visible where it ends the
// check.
Failure Lacks(const std::string& name, const std::string& what)
{
    return Failure("object \"" + name + "\" has no " + what);
}

// A location's views and a profile's go into association files of their own.
Step ElementViews(AmoTypedElement* element, const Association& a)
{
    return [element, target = a.target, add = a.add, sortIndex = a.sortIndex, report = a.report] {
        const bool had = element->Contains(target->GetObjectID());
        // Without an index in the entry, the next one is asked for when the step runs and not at
        // the check, so places taken by earlier steps count.
        if (add)
            element->AddSorted(target.get(), sortIndex.empty() ? element->GetNextSortIndex() : sortIndex);
        else
            element->Remove(target->GetObjectID());
        report(had);
    };
}

Step ViewUser(const ObjectEntry& change, AmoChannelView* view, const Association& a)
{
    AmoObject* o = &change.object;
    // A user pair restricts the view, which its file must hold too.
    if (a.add && !view->userRestricted)
        if (const std::string lack = UnkeptChange("restricted", true, o, change.saver.GetObjectPath(o), change.platform);
            !lack.empty())
            change.unkept = "the association \"chv2usr\" restricts \"" + change.name +
                            "\" to users, which is not kept in the project file " + change.saver.FileOf(o) + ": " +
                            lack;
    return [view, target = a.target, add = a.add, report = a.report, saveObject = change.saveObject,
            &platform = change.platform] {
        // The rights are keyed by the user's name behind two slashes: the user "carol" becomes
        // "//carol". The name is read when the step runs.
        const std::string principal = "//" + target->GetName();
        // An entry in the rights of an unrestricted view does not count as an association, so
        // adding that user is reported as new.
        const bool had = view->userRestricted && view->rights.entries.count(principal);
        // The exchange returns the old flag, so the view is saved only when this pair is what
        // restricts it; a second user added later finds the flag set and skips the save.
        if (add) {
            // The view's file holds its restriction.
            if (!std::exchange(view->userRestricted, true))
                saveObject();
            view->rights.SetRights(platform.GetUserManager(), principal, 7, 0);
        } else {
            // Only the entry goes. The view stays restricted even when its last user is removed.
            view->rights.entries.erase(principal);
        }
        report(had);
    };
}

Step ViewChannel(AmoChannelView* view, const Association& a)
{
    // The view's file binds it by the channel's URN, which the device
    // does not rewrite: the next start binds it as before.
    const auto& target = a.target;
    // An added channel must be the one the view already has: with channelId 12, adding channel 12
    // passes and adding 15 is refused.
    if (a.add ? view->channelId != target->GetObjectID() : view->channelId == target->GetObjectID())
        throw Failure("no project file keeps a new channel of a channel view");
    return [view, target, add = a.add, report = a.report] {
        view->channelId = add ? target->GetObjectID() : AMO_INVALID_ID;
        // Reported as an association the object had before, which keeps the report from warning
        // about a new one that no file took.
        report(true);
    };
}

} // namespace

bool IsViewChange(const std::string& action)
{
    return action == "entityName" || action == "icon" || action == "restricted" || action == "sortIndex";
}

// Serves two callers' needs: with a value in `none` the field may be missing, without one it is
// required. A null pointer can therefore only occur when `none` holds a value to return.
std::int32_t IconOf(Fields& fields, std::optional<std::int32_t> none)
{
    const json* value = none ? fields.Get("icon", json::value_t::number_integer)
                             : &fields.Required("icon", json::value_t::number_integer);
    if (!value)
        return *none;
    // The two sides are compared in the type the number is stored in, before any narrowing. A
    // parsed 2147483648 is unsigned and lies one above the maximum, so it is refused; -2147483649
    // is signed and fails the lower bound.
    if (value->is_number_unsigned() ? value->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                    : value->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min())
        throw Failure("\"icon\" is out of range");
    return static_cast<std::int32_t>(value->get<std::int64_t>());
}

// Tests for three actions by name and takes whatever remains as "sortIndex", so it may be called
// only for an action that IsViewChange accepts.
Step CheckViewChange(const ObjectEntry& change)
{
    AmoObject* o = &change.object;
    auto* view = dynamic_cast<AmoChannelView*>(o);
    auto* element = dynamic_cast<AmoTypedElement*>(o);
    const Step& saveObject = change.saveObject;
    if (change.action == "entityName") {
        auto* user = dynamic_cast<AmoUser*>(o);
        const std::string text = change.entry.NonEmptyText("entityName");
        if (!view && !element && !user)
            throw Lacks(change.name, "entity name");
        return [o, user, text, saveObject] {
            // A user's name goes through its display name setter; views and typed elements keep
            // theirs in the object's entityName field.
            if (user)
                user->SetDisplayName(text);
            else
                o->entityName = text;
            saveObject();
        };
    }
    if (change.action == "icon") {
        const std::int32_t icon = IconOf(change.entry, std::nullopt);
        if (!view && !element)
            throw Lacks(change.name, "icon");
        return [view, element, icon, saveObject] {
            (view ? view->iconId : element->iconId) = icon;
            saveObject();
        };
    }
    if (change.action == "restricted") {
        const bool restricted = change.entry.RequiredFlag("restricted");
        if (!view)
            throw Lacks(change.name, "user restriction");
        // The user pairs of the view follow its restriction: an
        // unrestricted view keeps none.
        return [view, restricted, saveObject, &saver = change.saver] {
            view->userRestricted = restricted;
            saveObject();
            saver.SaveObjectAssociations({{view, "chv2usr"}});
        };
    }
    // "sortIndex"
    const std::string index = change.entry.NonEmptyText("sortIndex");
    // An object that is no typed element gets a null parent here, so the test below refuses it
    // before the element pointer is used. A parent that does not list the element is refused as
    // well.
    const auto parent =
        element ? change.platform.GetDom()->GetObjectMap().GetObjectFromID_ptr<AmoTypedElement>(element->parentId)
                : nullptr;
    if (!parent || !parent->Contains(element->GetObjectID()))
        throw Lacks(change.name, "parent to be ordered in");
    return [parent, element, index, saveObject] {
        parent->UpdateSortIndices({{element->GetObjectID(), index}});
        saveObject();
    };
}

std::optional<Step> CheckViewAssociation(const ObjectEntry& change, const Association& a)
{
    auto* element = dynamic_cast<AmoTypedElement*>(&change.object);
    auto* view = dynamic_cast<AmoChannelView*>(&change.object);
    const auto targetType = a.target->GetType();
    // Any kind other than "loc2chv" yields "Profile" here, which does no harm because the kind
    // itself is tested in the condition below.
    const char* elementType = a.kind == "loc2chv" ? "Location" : "Profile";
    if ((a.kind == "loc2chv" || a.kind == "prf2chv") && element && element->type == elementType &&
        targetType == AmoType::ChannelView)
        return ElementViews(element, a);
    if (a.kind == "chv2usr" && view && targetType == AmoType::User)
        return ViewUser(change, view, a);
    if (a.kind == "chv2chn" && view && targetType == AmoType::Channel)
        return ViewChannel(view, a);
    // No match is not an error yet: Associate tries the user associations next.
    return std::nullopt;
}

void CheckViewParameter(const AmoObject& object, const std::string& name, const std::string& set,
                        const std::string& key)
{
    // Channel views pass through here unchecked, as does any other object that is no typed
    // element.
    if (!dynamic_cast<const AmoTypedElement*>(&object))
        return;
    if (set != "Visu")
        throw Failure("typed element \"" + name + "\" keeps only parameters of the set \"Visu\"");
    // The key becomes the name of an XML element. Such a name cannot contain a space, for example,
    // so "Show Timer" is refused.
    if (!Lurn::IsXmlName(key))
        throw Failure("parameter name \"" + key + "\" is no valid element name");
}

} // namespace Host
