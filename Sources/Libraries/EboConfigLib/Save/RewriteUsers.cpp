// The user file's rewriter: the display name, the password-change flag,
// the parameters of the sets "Alarm" and "WEX", the reset requests carried
// out and the modification time. No element text is logged: the file holds
// password and PIN hashes and the alarm PIN.

#include "Save/CommonHandlers.h"
#include "Core/ConfigurationNamespace.h"
#include "Save/RewriteKinds.h"

#include "Core/EboProjectSettings.h"

#include "AmoModel.h"

namespace Lurn::Ebo {

namespace {

using EntityIdOfUser = EntityIdOf<AmoUser>;

const AmoUser* UserOf(ArgumentStack& stack)
{
    return static_cast<const AmoUser*>(stack.Get<const AmoObject*>(1));
}

struct UserDisplayName : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        if (const AmoUser* user = UserOf(stack))
            tag.text = user->GetDisplayName();
    }
};

// conf:ResetPinCode, conf:ResetPassword: a request that the last load
// carried out on this device is cleared, so that the file no longer asks
// for it. Any other request stays: one for a peer device (whose association
// names another device), or one of a user the load did not read.
struct ResetRequest : Reads<1> {
    static void Enter(RewriterBase& rewriter, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        const AmoUser* user = UserOf(stack);
        if (!user)
            return;
        const auto& records = rewriter.Dom().users;
        const auto record = records.find(rewriter.FindGuidById(user->GetObjectID()));
        if (record == records.end())
            return;
        const bool carriedOut =
            tag.name == "conf:ResetPassword" ? record->second.resetPassword : record->second.resetPinCode;
        if (carriedOut)
            tag.text = "false";
    }
};

// conf:PasswordNeedsChangeByUser: empty once the flag is cleared. A flag
// set on the device must survive the next load, which reads any text but
// an empty one or one beginning with "false" as set: such a text becomes a
// fresh GUID, as a new user file has it; any other text is kept.
struct PasswordChange : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        const AmoUser* user = UserOf(stack);
        if (!user)
            return;
        if (!user->GetPasswordNeedsChangeByUser())
            tag.text.clear();
        else if (tag.text.empty() || tag.text.rfind("false", 0) == 0)
            tag.text = EboProjectSettings::NewGuid();
    }
};

// One parameter element of the root: filled from the user's parameter of
// the set under the element's name without "conf:" and marked with the
// set, or removed when the user has no such parameter.
void WriteUserParameter(XmlWriter::WritableTag& tag, const std::string& set, const AmoUser& user)
{
    if (set.empty())
        return;
    if (auto value = user.GetParameter(set, WithoutConfPrefix(tag.name))) {
        tag.attrs["ParameterSet"] = set;
        tag.text = std::move(*value);
    } else {
        tag.Remove();
    }
}

template <class Set>
struct UserParameter : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        if (const AmoUser* user = UserOf(stack))
            WriteUserParameter(tag, Set::name, *user);
    }
};

struct AlarmSet {
    static constexpr const char* name = "Alarm";
};
struct WexSet {
    static constexpr const char* name = "WEX";
};
using AlarmParameter = UserParameter<AlarmSet>;
using WexParameter = UserParameter<WexSet>;

RewriteDescription Build()
{
    RewriteDescription d;
    d.kind = "Users";
#include "Save/DescRows.h"
#include "EboDesc/Users.def"
#include "Save/DescRowsEnd.h"
    return d;
}

} // namespace

const RewriteDescription& UsersDescription()
{
    static const RewriteDescription description = Build();
    return description;
}

} // namespace Lurn::Ebo
