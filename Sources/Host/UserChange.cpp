/*
 * Checks the changes that concern a user: the password flag, group membership and the parameters
 * of the user's file. The checks run first and return steps that act on the user later; the
 * parameter check returns nothing and refuses by raising Failure.
 */
#include "UserChange.h"

#include "ChangeFields.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

#include <algorithm>
#include <map>
#include <set>

namespace Host {

namespace {

// The parameters that a user's file holds, by set.
const std::map<std::string, std::set<std::string>>& UserParameters()
{
    static const std::map<std::string, std::set<std::string>> sets{
        {"Alarm",
         {"AlarmPinCode", "UserId", "TimeRestrictedAccessActive", "WeekDaysAccess", "AccessTimeFrom", "AccessTimeTo",
          "SecondTimePeriodActive", "AccessTimeFrom2", "AccessTimeTo2"}},
        {"WEX", {"EmailAddress", "RemoteAccessEnabled", "LastSetWexPortalEmail"}},
    };
    // Built at the first call and shared from then on, so the reference stays valid until the
    // program ends.
    return sets;
}

} // namespace

bool IsUserChange(const std::string& action)
{
    return action == "passwordChange";
}

Step CheckUserChange(const ObjectEntry& change)
{
    const bool mustChange = change.entry.RequiredFlag("passwordChange");
    auto* user = dynamic_cast<AmoUser*>(&change.object);
    if (!user)
        throw Failure("object \"" + change.name + "\" has no password");
    return [user, mustChange, saveObject = change.saveObject] {
        user->SetPasswordNeedsChangeByUser(mustChange), saveObject();
    };
}

std::optional<Step> CheckUserAssociation(const ObjectEntry& change, const Association& a)
{
    auto* user = dynamic_cast<AmoUser*>(&change.object);
    // The kind alone is not enough: the object must be a user and the partner a group, else the
    // caller goes on looking and finally refuses the entry.
    if (a.kind != "usr2grp" || !user || a.target->GetType() != AmoType::Group)
        return std::nullopt;
    return [user, target = a.target, add = a.add, report = a.report] {
        const auto& groups = user->Groups();
        // Looked up before the change, because afterwards an added group would always seem to have
        // been there and the report could not tell a new membership from an old one.
        const bool had = std::find(groups.begin(), groups.end(), target->GetObjectID()) != groups.end();
        if (add)
            user->AddGroup(target->GetObjectID());
        else
            user->DelGroup(target->GetObjectID());
        report(had);
    };
}

void CheckUserParameter(const AmoObject& object, const std::string& name, const std::string& set,
                        const std::string& key)
{
    // Objects other than users pass unchecked; their parameters are no concern of this table.
    if (!dynamic_cast<const AmoUser*>(&object))
        return;
    const auto found = UserParameters().find(set);
    if (found == UserParameters().end() || !found->second.count(key))
        throw Failure("user \"" + name + "\" has no parameter \"" + key + "\" in the set \"" + set + "\"");
}

} // namespace Host
