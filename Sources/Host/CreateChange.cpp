#include "CreateChange.h"

#include "ChangeFields.h"
#include "DataPointChange.h"
#include "ViewChange.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"

#include <map>
#include <vector>

using nlohmann::json;

namespace Host {

namespace {

// The object that the field names, of class T.
template <class T>
std::shared_ptr<T> Named(const ObjectLookup& find, Fields& fields, const char* field, const char* what)
{
    const std::string name = fields.RequiredText(field);
    auto object = std::dynamic_pointer_cast<T>(find(name));
    if (!object)
        throw Failure(std::string("no ") + what + " with GUID or URN \"" + name + "\"");
    return object;
}

// A data point or reference that the device has already: it must not have
// a project file yet.
void CheckWithoutFile(const AmoObject& object, const std::string& name, Lurn::IProjectSaver& saver)
{
    if (!saver.GetObjectPath(&object).empty())
        throw Failure("\"" + name + "\" has a project file already");
}

// Saves the object made by the step as the server does: the second flag
// of the answer asks for the project file's save.
Step SavedAfter(std::function<AmoObject*()> make, Lurn::IProjectSaver& saver)
{
    return [make = std::move(make), &saver] {
        if (AmoObject* object = make(); object && saver.SaveObjectData(object).second)
            saver.SaveProjectData();
    };
}

using Parameters = std::map<std::string, std::map<std::string, std::string>>;

// {"set": {"key": "value", ...}, ...}
Parameters ParametersOf(Fields& fields)
{
    Parameters parameters;
    const json* given = fields.Get("parameters", json::value_t::object);
    if (!given)
        return parameters;
    for (const auto& [set, values] : given->items()) {
        if (set.empty() || !values.is_object())
            throw Failure("\"parameters\" must name each set and give it an object of texts");
        for (const auto& [key, value] : values.items()) {
            if (key.empty() || !value.is_string())
                throw Failure("parameter \"" + key + "\" of the set \"" + set + "\" must have a name and a text");
            parameters[set][key] = value.get<std::string>();
        }
    }
    return parameters;
}

Step ChannelView(Fields& fields, const ObjectLookup& find, Lurn::BasePlatform& platform,
                 Lurn::IProjectSaver& saver)
{
    const auto channel = Named<AmoChannel>(find, fields, "channel", "channel");
    // The view's file binds it by the channel's URN.
    if (platform.GetDom()->Urns().GetUrn(channel->GetObjectID()).empty())
        throw Failure("channel \"" + channel->GetName() + "\" has no URN to bind a view to");
    // A view file without a channel type fails the next load.
    if (channel->channelTypeUrn.empty())
        throw Failure("channel \"" + channel->GetName() + "\" has no channel type for a view");
    const std::string name = fields.NonEmptyText("name");
    const std::string entityName = fields.NonEmptyText("entityName");
    const std::string urn = fields.NonEmptyText("urn");
    const std::int32_t icon = IconOf(fields, -1);
    const bool restricted = fields.Flag("restricted").value_or(false);
    const Parameters parameters = ParametersOf(fields);

    struct DataPointView {
        std::shared_ptr<AmoObject> dataPoint;
        int index;
        std::string typeUrn;
        std::string entityName;
    };
    std::vector<DataPointView> dpViews;
    if (const json* list = fields.List("dataPointViews"))
        for (const json& entry : *list) {
            if (!entry.is_object())
                throw Failure("each data point view must be an object");
            Fields view(entry);
            view.Only({"dataPoint", "entityName", "dataPointType"}, " of a data point view");
            const std::string dataPointName = view.NonEmptyText("dataPoint");
            const auto& dataPoints = channel->DataPoints();
            std::size_t index = 0;
            while (index < dataPoints.GetCount() && (!dataPoints.GetObjectAt_ptr(index, 0) ||
                                                     dataPoints.GetObjectAt_ptr(index, 0)->GetName() != dataPointName))
                ++index;
            if (index == dataPoints.GetCount())
                throw Failure("channel \"" + channel->GetName() + "\" has no data point \"" + dataPointName + "\"");
            dpViews.push_back({dataPoints.GetObjectAt_ptr(index, 0), static_cast<int>(index),
                               view.NonEmptyText("dataPointType"), view.NonEmptyText("entityName")});
        }

    auto views = platform.GetDomRoot()->GetChannelViews_ptr();
    return SavedAfter(
        [=]() -> AmoObject* {
            auto view = views->AddChannelView_ptr(name, channel->GetObjectID(), channel->channelTypeUrn, urn, icon,
                                                  entityName, views->GetNextSortIndex(), AMO_INVALID_ID);
            if (!view)
                return nullptr;
            view->userRestricted = restricted;
            for (const auto& [set, values] : parameters)
                for (const auto& [key, value] : values)
                    view->SetParameter(set, key, value);
            for (const DataPointView& dpView : dpViews)
                view->DPViews().AddDPView_ptr(dpView.dataPoint->GetName(), dpView.dataPoint->GetObjectID(),
                                              dpView.index, dpView.typeUrn, 0, dpView.entityName, AMO_INVALID_ID);
            return view.get();
        },
        saver);
}

Step User(Fields& fields, Lurn::BasePlatform& platform, Lurn::IProjectSaver& saver)
{
    const std::string name = fields.NonEmptyText("name");
    const std::string displayName = fields.NonEmptyText("displayName");
    // Only the hash, as the platform's user store holds it, ever reaches
    // the model, the store and the project.
    const std::string hash = fields.NonEmptyText("passwordHash");
    const bool mustChange = fields.Flag("passwordChange").value_or(false);
    auto users = platform.GetDomRoot()->GetUsers_ptr();
    auto& store = platform.GetUserManager();
    if (users->GetObjectByName_ptr(name, AmoType::User) || store.GetUserByName(name).IsValid())
        throw Failure("a user \"" + name + "\" exists already");
    return SavedAfter(
        [=, &store]() -> AmoObject* {
            // The user's store entries are written in one step (a kill
            // between them would leave an account without its marker), and
            // before the save hook reads the hash back.
            Auth::UserManager::Batch batch(store);
            if (!store.AddUser(name, Auth::Project))
                return nullptr;
            auto account = store.GetUserByName(name);
            // No user object without its store entry on the disk: the entry
            // may stay in the store's memory, the next start does not show it.
            if (!account.AddToGroup("/EBO", Auth::System) || !account.SetPasswordAsHash(hash, Auth::Password, true) ||
                !account.SetPasswordAsHash(hash, Auth::PasswordHash, true) ||
                !account.WritePasswordNeedsChangeByUser(mustChange) || !batch.Close())
                throw Failure("the user store " + Quoted(Auth::UserManager::StoreFile().string()) +
                              " could not be written; user " + Quoted(name) + " was not created");
            auto user = users->AddUser_ptr(AMO_INVALID_ID, name);
            if (!user)
                return nullptr;
            user->SetDisplayName(displayName);
            user->removable = true;
            user->SetPasswordNeedsChangeByUser(mustChange);
            return user.get();
        },
        saver);
}

Step Profile(Fields& fields, const ObjectLookup& find, Lurn::BasePlatform& platform,
             Lurn::IProjectSaver& saver)
{
    // A user profile is named after its user.
    const std::string userName = fields.NonEmptyText("user");
    const auto user = std::dynamic_pointer_cast<AmoUser>(
        platform.GetDomRoot()->GetUsers_ptr()->GetObjectByName_ptr(userName, AmoType::User));
    if (!user)
        throw Failure("no user \"" + userName + "\" for the profile");
    const std::string entityName = fields.NonEmptyText("entityName");
    const std::int32_t icon = IconOf(fields, 0);
    const auto parent = fields.Has("parent") ? Named<AmoTypedElement>(find, fields, "parent", "typed element")
                                                  : platform.GetDomRoot()->GetTypedElementRoot_ptr();
    if (!parent)
        throw Failure("the project has no typed elements to hold a profile");
    return SavedAfter(
        [=]() -> AmoObject* {
            auto profile = parent->AddTypedElement_ptr(userName, "Profile", "User", icon, entityName,
                                                       parent->GetNextSortIndex(), AMO_INVALID_ID);
            if (!profile)
                return nullptr;
            user->SetProfileID(profile->GetObjectID());
            return profile.get();
        },
        saver);
}

Step ObjectRef(Fields& fields, Lurn::BasePlatform& platform, Lurn::IProjectSaver& saver)
{
    const std::string urn = fields.NonEmptyText("urn");
    // The platform makes the reference of an object outside the device on first use.
    if (!platform.externalUrns.count(urn))
        throw Failure("\"" + urn + "\" names no object outside the device");
    if (const auto existing = ModelObject(platform, urn))
        CheckWithoutFile(*existing, urn, saver);
    std::optional<KNXADR> address;
    if (const json* knx = fields.Get("knx", json::value_t::object))
        address = KnxChange(*knx, KNXADR{}, nullptr, platform);
    return SavedAfter(
        [=, &platform]() -> AmoObject* {
            auto reference = platform.GetObjectByUrn_ptr(urn);
            if (!reference)
                return nullptr;
            if (address) {
                auto& handler = platform.GetDom()->GetDataPointKnxAddressHandler();
                auto map = handler.Map();
                map[reference->GetObjectID()] = *address;
                handler.SetDataPointKnxAddressMap(std::move(map));
            }
            return reference.get();
        },
        saver);
}

Step KnxDataPoint(Fields& fields, const ObjectLookup& find, Lurn::BasePlatform& platform,
                  Lurn::IProjectSaver& saver)
{
    const auto channel = Named<AmoChannel>(find, fields, "channel", "channel");
    const std::string name = fields.NonEmptyText("name");
    const auto dataPoint = std::dynamic_pointer_cast<AmoKnxDP>(channel->DataPoints().Get_ptr(name));
    if (!dataPoint)
        throw Failure("channel \"" + channel->GetName() + "\" has no KNX data point \"" + name + "\"");
    CheckWithoutFile(*dataPoint, name, saver);
    const std::string valueTypeName = fields.NonEmptyText("valueType");
    const AmoValueType valueType = AMOVALUE::GetValueTypeFromName(valueTypeName);
    if (valueType == AmoValueType_Unset)
        throw Failure("unknown value type \"" + valueTypeName + "\"");
    const std::string typeUrn = fields.NonEmptyText("dataPointType");
    // The datapoint type is checked against the new value type.
    AmoKnxDP probe(0, name);
    probe.SetValueType(valueType);
    const json& knx = fields.Required("knx", json::value_t::object);
    if (!knx.contains("dataType"))
        throw Failure("a KNX data point needs a \"dataType\" in \"knx\"");
    const KNXADR address = KnxChange(knx, KNXADR{}, &probe, platform);
    const json* given = fields.Get("operations", json::value_t::object);
    const std::uint8_t operations = given ? OperationsChange(*given, 0) : 0;
    return SavedAfter(
        [=]() -> AmoObject* {
            dataPoint->SetValueType(valueType);
            dataPoint->EditExtras().extendedTypeUrn = typeUrn;
            dataPoint->address = address;
            dataPoint->SetOperations(operations);
            return dataPoint.get();
        },
        saver);
}

} // namespace

std::function<void()> CheckCreate(const json& entry, const ObjectLookup& find, Lurn::BasePlatform& platform,
                                  Lurn::IProjectSaver& saver)
{
    if (entry.size() != 1)
        throw Failure("a \"create\" entry holds nothing else");
    const json& create = Fields(entry).Required("create", json::value_t::object);
    Fields fields(create);
    const std::string kind = fields.RequiredText("kind");
    // Refuses a field that the kind does not take.
    const auto only = [&](std::initializer_list<const char*> names) { fields.Only(names, " for a " + kind); };
    if (kind == "channelView") {
        only({"kind", "channel", "name", "entityName", "urn", "icon", "restricted", "parameters", "dataPointViews"});
        return ChannelView(fields, find, platform, saver);
    }
    if (kind == "user") {
        only({"kind", "name", "displayName", "passwordHash", "passwordChange"});
        return User(fields, platform, saver);
    }
    if (kind == "profile") {
        only({"kind", "user", "entityName", "icon", "parent"});
        return Profile(fields, find, platform, saver);
    }
    if (kind == "objectRef") {
        only({"kind", "urn", "knx"});
        return ObjectRef(fields, platform, saver);
    }
    if (kind == "knxDataPoint") {
        only({"kind", "channel", "name", "valueType", "dataPointType", "knx", "operations"});
        return KnxDataPoint(fields, find, platform, saver);
    }
    throw Failure("unknown kind \"" + kind + "\" to create");
}

} // namespace Host
