#include "CreateChange.h"

#include "ChangeFields.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"

#include <limits>
#include <map>
#include <set>
#include <vector>

using nlohmann::json;

namespace Host {

namespace {

using Step = std::function<void()>;

// Refuses a field that the kind does not take.
void CheckFields(const json& create, std::initializer_list<const char*> known)
{
    const std::set<std::string> names(known.begin(), known.end());
    for (const auto& [key, value] : create.items())
        if (key != "kind" && !names.count(key))
            throw Failure("unknown field \"" + key + "\" for a " + create["kind"].get<std::string>());
}

std::string NonEmpty(const json& create, const char* name)
{
    std::string text = Text(create, name);
    if (text.empty())
        throw Failure(std::string("\"") + name + "\" must not be empty");
    return text;
}

bool OptionalFlag(const json& create, const char* name)
{
    return create.contains(name) && Field(create, name, json::value_t::boolean).get<bool>();
}

std::int32_t Icon(const json& create, std::int32_t none)
{
    if (!create.contains("icon"))
        return none;
    const json& value = Field(create, "icon", json::value_t::number_integer);
    if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                   : value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min())
        throw Failure("\"icon\" is out of range");
    return static_cast<std::int32_t>(value.get<std::int64_t>());
}

// The object that the field names, of class T.
template <class T>
std::shared_ptr<T> Named(const ObjectLookup& find, const json& create, const char* field, const char* what)
{
    const std::string name = Text(create, field);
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
Parameters ParametersOf(const json& create)
{
    Parameters parameters;
    if (!create.contains("parameters"))
        return parameters;
    for (const auto& [set, values] : Field(create, "parameters", json::value_t::object).items()) {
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

Step ChannelView(const json& create, const ObjectLookup& find, Lurn::BasePlatform& platform,
                 Lurn::IProjectSaver& saver)
{
    CheckFields(create, {"channel", "name", "entityName", "urn", "icon", "restricted", "parameters", "dataPointViews"});
    const auto channel = Named<AmoChannel>(find, create, "channel", "channel");
    // The view's file binds it by the channel's URN.
    if (platform.GetDom()->Urns().GetUrn(channel->GetObjectID()).empty())
        throw Failure("channel \"" + channel->GetName() + "\" has no URN to bind a view to");
    // A view file without a channel type fails the next load.
    if (channel->channelTypeUrn.empty())
        throw Failure("channel \"" + channel->GetName() + "\" has no channel type for a view");
    const std::string name = NonEmpty(create, "name");
    const std::string entityName = NonEmpty(create, "entityName");
    const std::string urn = NonEmpty(create, "urn");
    const std::int32_t icon = Icon(create, -1);
    const bool restricted = OptionalFlag(create, "restricted");
    const Parameters parameters = ParametersOf(create);

    struct DataPointView {
        std::shared_ptr<AmoObject> dataPoint;
        int index;
        std::string typeUrn;
        std::string entityName;
    };
    std::vector<DataPointView> dpViews;
    if (create.contains("dataPointViews"))
        for (const json& entry : Field(create, "dataPointViews", json::value_t::array)) {
            if (!entry.is_object())
                throw Failure("each data point view must be an object");
            for (const auto& [key, value] : entry.items())
                if (key != "dataPoint" && key != "entityName" && key != "dataPointType")
                    throw Failure("unknown field \"" + key + "\" of a data point view");
            const std::string dataPointName = NonEmpty(entry, "dataPoint");
            const auto& dataPoints = channel->DataPoints();
            std::size_t index = 0;
            while (index < dataPoints.GetCount() && (!dataPoints.GetObjectAt_ptr(index, 0) ||
                                                     dataPoints.GetObjectAt_ptr(index, 0)->GetName() != dataPointName))
                ++index;
            if (index == dataPoints.GetCount())
                throw Failure("channel \"" + channel->GetName() + "\" has no data point \"" + dataPointName + "\"");
            dpViews.push_back({dataPoints.GetObjectAt_ptr(index, 0), static_cast<int>(index),
                               NonEmpty(entry, "dataPointType"), NonEmpty(entry, "entityName")});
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

Step User(const json& create, Lurn::BasePlatform& platform, Lurn::IProjectSaver& saver)
{
    CheckFields(create, {"name", "displayName", "passwordHash", "passwordChange"});
    const std::string name = NonEmpty(create, "name");
    const std::string displayName = NonEmpty(create, "displayName");
    // Only the hash, as the platform's user store holds it, ever reaches
    // the model, the store and the project.
    const std::string hash = NonEmpty(create, "passwordHash");
    const bool mustChange = OptionalFlag(create, "passwordChange");
    auto users = platform.GetDomRoot()->GetUsers_ptr();
    auto& store = platform.GetUserManager();
    if (users->GetObjectByName_ptr(name, AmoType::User) || store.GetUserByName(name).IsValid())
        throw Failure("a user \"" + name + "\" exists already");
    return SavedAfter(
        [=, &store]() -> AmoObject* {
            // The user's store entries are written in one step (a kill
            // between them would leave an account without its marker), and
            // before the save hook reads the hash back.
            const Auth::UserManager::Batch batch(store);
            if (!store.AddUser(name, Auth::Project))
                return nullptr;
            auto account = store.GetUserByName(name);
            account.AddToGroup("/EBO", Auth::System);
            account.SetPasswordAsHash(hash, Auth::Password, true);
            account.SetPasswordAsHash(hash, Auth::PasswordHash, true);
            account.WritePasswordNeedsChangeByUser(mustChange);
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

Step Profile(const json& create, const ObjectLookup& find, Lurn::BasePlatform& platform,
             Lurn::IProjectSaver& saver)
{
    CheckFields(create, {"user", "entityName", "icon", "parent"});
    // A user profile is named after its user.
    const std::string userName = NonEmpty(create, "user");
    const auto user = std::dynamic_pointer_cast<AmoUser>(
        platform.GetDomRoot()->GetUsers_ptr()->GetObjectByName_ptr(userName, AmoType::User));
    if (!user)
        throw Failure("no user \"" + userName + "\" for the profile");
    const std::string entityName = NonEmpty(create, "entityName");
    const std::int32_t icon = Icon(create, 0);
    const auto parent = create.contains("parent") ? Named<AmoTypedElement>(find, create, "parent", "typed element")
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

Step ObjectRef(const json& create, Lurn::BasePlatform& platform, Lurn::IProjectSaver& saver)
{
    CheckFields(create, {"urn", "knx"});
    const std::string urn = NonEmpty(create, "urn");
    // The platform makes the reference of an object outside the device on first use.
    if (!platform.externalUrns.count(urn))
        throw Failure("\"" + urn + "\" names no object outside the device");
    if (const auto existing = ModelObject(platform, urn))
        CheckWithoutFile(*existing, urn, saver);
    std::optional<KNXADR> address;
    if (create.contains("knx"))
        address = KnxChange(Field(create, "knx", json::value_t::object), KNXADR{}, nullptr, platform);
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

Step KnxDataPoint(const json& create, const ObjectLookup& find, Lurn::BasePlatform& platform,
                  Lurn::IProjectSaver& saver)
{
    CheckFields(create, {"channel", "name", "valueType", "dataPointType", "knx", "operations"});
    const auto channel = Named<AmoChannel>(find, create, "channel", "channel");
    const std::string name = NonEmpty(create, "name");
    const auto dataPoint = std::dynamic_pointer_cast<AmoKnxDP>(channel->DataPoints().Get_ptr(name));
    if (!dataPoint)
        throw Failure("channel \"" + channel->GetName() + "\" has no KNX data point \"" + name + "\"");
    CheckWithoutFile(*dataPoint, name, saver);
    const std::string valueTypeName = NonEmpty(create, "valueType");
    const AmoValueType valueType = AMOVALUE::GetValueTypeFromName(valueTypeName);
    if (valueType == AmoValueType_Unset)
        throw Failure("unknown value type \"" + valueTypeName + "\"");
    const std::string typeUrn = NonEmpty(create, "dataPointType");
    // The datapoint type is checked against the new value type.
    AmoKnxDP probe(0, name);
    probe.SetValueType(valueType);
    const json& knx = Field(create, "knx", json::value_t::object);
    if (!knx.contains("dataType"))
        throw Failure("a KNX data point needs a \"dataType\" in \"knx\"");
    const KNXADR address = KnxChange(knx, KNXADR{}, &probe, platform);
    std::uint8_t operations = 0;
    if (create.contains("operations"))
        for (const auto& [key, value] : Field(create, "operations", json::value_t::object).items()) {
            const std::uint8_t bit = key == "read" ? 1 : key == "write" ? 2 : key == "event" ? 4 : 0;
            if (!bit)
                throw Failure("unknown operation \"" + key + "\"");
            if (Field(create["operations"], key.c_str(), json::value_t::boolean).get<bool>())
                operations = static_cast<std::uint8_t>(operations | bit);
        }
    return SavedAfter(
        [=]() -> AmoObject* {
            dataPoint->SetValueType(valueType);
            dataPoint->extendedTypeUrn = typeUrn;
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
    const json& create = Field(entry, "create", json::value_t::object);
    const std::string kind = Text(create, "kind");
    if (kind == "channelView")
        return ChannelView(create, find, platform, saver);
    if (kind == "user")
        return User(create, platform, saver);
    if (kind == "profile")
        return Profile(create, find, platform, saver);
    if (kind == "objectRef")
        return ObjectRef(create, platform, saver);
    if (kind == "knxDataPoint")
        return KnxDataPoint(create, find, platform, saver);
    throw Failure("unknown kind \"" + kind + "\" to create");
}

} // namespace Host
