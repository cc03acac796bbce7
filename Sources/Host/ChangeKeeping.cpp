#include "ChangeKeeping.h"

#include "ChangeFields.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"

#include <pugixml.hpp>
#include <set>
#include <string_view>

namespace fs = boost::filesystem;
using nlohmann::json;

namespace Host {

namespace {

// The changes that write a field into the object's file that not every
// file kind writes. The others go into association files, remove or make
// files, or are function-channel parts that the channel file keeps whole.
const std::set<std::string>& FileChanges()
{
    static const std::set<std::string> actions{"rename",     "enabled",        "visible",        "metadata",
                                               "parameter",  "entityName",     "icon",           "restricted",
                                               "sortIndex",  "passwordChange", "changeTracking", "operations",
                                               "value",      "saveValue",      "knx",            "device"};
    return actions;
}

// The element of a file kind (by its root element) that keeps a change,
// where the rewriter writes it only into an element that is there; "" where
// the kind keeps the change whole or the fields of the change name the
// elements (see Lacking).
struct Keeper {
    std::string_view root;
    std::string_view action;
    std::string_view element;
};
constexpr Keeper keepers[] = {
    {"conf:ChannelView", "entityName", "conf:EntityName"},
    {"conf:ChannelView", "icon", "conf:IconId"},
    {"conf:ChannelView", "restricted", "conf:UserRestricted"},
    {"conf:ChannelView", "parameter", ""},
    {"conf:TypedElement", "entityName", "conf:EntityName"},
    {"conf:TypedElement", "icon", "conf:IconId"},
    {"conf:TypedElement", "sortIndex", "conf:SmartIndex"},
    {"conf:TypedElement", "parameter", ""},
    {"conf:User", "entityName", "conf:EntityName"},
    {"conf:User", "passwordChange", "conf:PasswordNeedsChangeByUser"},
    {"conf:User", "parameter", ""},
    {"conf:ProjectPart", "metadata", ""},
    {"conf:Channel", "enabled", "conf:Enabled"},
    {"conf:Channel", "visible", "conf:Visible"},
    {"conf:Channel", "parameter", ""},
    {"conf:ChannelRef", "enabled", "conf:Enabled"},
    {"conf:ChannelRef", "visible", "conf:Visible"},
    {"conf:ChannelRef", "parameter", ""},
    {"conf:GenericComponent", "parameter", ""},
    {"conf:GenericComponent", "changeTracking", "conf:ConfigurationChangeTracking"},
    {"conf:GenericSubComponent", "parameter", ""},
    {"conf:DeviceDataPoint", "enabled", "conf:Enabled"},
    {"conf:DeviceDataPoint", "visible", "conf:Visible"},
    {"conf:DeviceDataPoint", "value", "conf:Value"},
    {"conf:DeviceDataPoint", "knx", "conf:KnxIntegration"},
    {"conf:InternalDataPoint", "value", "conf:Value"},
    {"conf:KnxDataPoint", "operations", ""},
    {"conf:KnxDataPoint", "value", "conf:Value"},
    {"conf:KnxDataPoint", "knx", ""},
    {"conf:Project", "device", ""},
};

// The set whose parameters a file kind keeps as elements of their own
// names inside one element, and that element; none where every set goes
// into the list of parameter sets, which the rewriter creates.
struct OwnSet {
    std::string_view root;
    std::string_view set;
    std::string_view element;
};
constexpr OwnSet ownSets[] = {
    {"conf:ChannelView", "Visu", "conf:FunctionParameters"},
    {"conf:Channel", "Channel", "conf:Parameters"},
    {"conf:ChannelRef", "Channel", "conf:Parameters"},
    {"conf:GenericComponent", "Component", "conf:Parameters"},
    {"conf:GenericSubComponent", "Component", "conf:Parameters"},
};

// The metadata that a project part's file keeps, each in the element of its name.
const std::set<std::string>& ProjectPartMetadata()
{
    static const std::set<std::string> keys{"UseKnx",           "GroupAddressStyle",   "VdsConformity",
                                            "SecurityGuard",    "IsWexActive",         "WexShortConnectorId",
                                            "WexAuthorizationKey", "WexAuthorizationKeyName", "WexAutoConnect",
                                            "WexDeviceName"};
    return keys;
}

// The elements that the fields of a change object write, by field.
struct FieldElement {
    std::string_view root;
    std::string_view action;
    std::string_view field;
    std::string_view element; // "" where the rewriter creates it
};
constexpr FieldElement fieldElements[] = {
    {"conf:KnxDataPoint", "operations", "read", "conf:ReadOperation"},
    {"conf:KnxDataPoint", "operations", "write", "conf:WriteOperation"},
    {"conf:KnxDataPoint", "operations", "event", "conf:EventOperation"},
    {"conf:KnxDataPoint", "knx", "readGroupAddress", "conf:ReadGroupAddress"},
    {"conf:KnxDataPoint", "knx", "writeGroupAddress", "conf:WriteGroupAddress"},
    {"conf:KnxDataPoint", "knx", "dataType", "conf:DataTypeKnx"},
    {"conf:KnxDataPoint", "knx", "sizeInBit", "conf:SizeInBit"},
    {"conf:KnxDataPoint", "knx", "listenerGroupAddresses", "conf:ListenerGroupAddresses"},
    {"conf:DeviceDataPoint", "knx", "readGroupAddress", "conf:ReadGroupAddress"},
    {"conf:DeviceDataPoint", "knx", "writeGroupAddress", "conf:WriteGroupAddress"},
    {"conf:DeviceDataPoint", "knx", "dataType", "conf:DataTypeKnx"},
    {"conf:DeviceDataPoint", "knx", "sizeInBit", "conf:SizeInBit"},
    {"conf:DeviceDataPoint", "knx", "listenerGroupAddresses", ""},
    {"conf:Project", "device", "latitude", "conf:Latitude"},
    {"conf:Project", "device", "longitude", "conf:Longitude"},
    {"conf:Project", "device", "timeZoneId", "conf:TimeZoneId"},
    {"conf:Project", "device", "ntpActive", "conf:NtpActive"},
    {"conf:Project", "device", "ntpServer", "conf:NtpServerAddress"},
};

std::string Missing(std::string_view element)
{
    return "it has no element " + std::string(element);
}

// An own-set parameter is kept in the element of its name, or in a list
// entry for that set that the file has already.
std::string LackingParameter(const pugi::xml_node& root, const json& value)
{
    Fields fields(value);
    const std::string set = fields.RequiredText("set"), key = fields.RequiredText("key");
    for (const OwnSet& own : ownSets) {
        if (own.root != root.name() || own.set != set)
            continue;
        const pugi::xml_node holder = root.child(std::string(own.element).c_str());
        if (holder.child(("conf:" + key).c_str()) || holder.child(key.c_str()))
            return {};
        for (const pugi::xml_node entry : root.child("conf:ParameterSets").children("conf:ParameterSet"))
            if (set == entry.attribute("Set").value())
                return {};
        return "it keeps the set \"" + set + "\" only in the elements of " + std::string(own.element) +
               ", which has no element \"" + key + "\"";
    }
    return {};
}

// A data point that the channel view of its channel binds is enabled and
// shown again by the next start, whatever its file holds.
bool BoundByView(const AmoObject& dataPoint, Lurn::BasePlatform& platform)
{
    for (const auto& object : platform.GetDom()->GetObjectMap().All())
        if (const auto* view = dynamic_cast<const AmoChannelView*>(object.get()))
            if (const auto channel = platform.GetDom()->GetObjectMap().GetObject_ptr(view->channelId))
                if (const auto* bound = dynamic_cast<const AmoChannel*>(channel.get()))
                    for (std::size_t i = 0; i < bound->DataPoints().GetCount(); ++i)
                        if (bound->DataPoints().GetObjectIDAt(i) == dataPoint.GetObjectID())
                            return true;
    return false;
}

// What the file (its root element) lacks to keep the change; empty when it keeps it.
std::string Lacking(const Keeper& keeper, const pugi::xml_node& root, const json& value, const AmoObject* object,
                    Lurn::BasePlatform& platform)
{
    // A data point that does not save its value keeps none, whatever its file holds.
    if (keeper.action == "value")
        if (const auto* dataPoint = dynamic_cast<const AmoDP*>(object);
            dataPoint && root.name() != std::string_view("conf:InternalDataPoint") && !dataPoint->SaveValue())
            return "the data point does not save its value";
    if (!keeper.element.empty() && !root.child(std::string(keeper.element).c_str()))
        return Missing(keeper.element);
    if (keeper.action == "parameter")
        return LackingParameter(root, value);
    if (keeper.action == "metadata") {
        const std::string key = Fields(value).RequiredText("key");
        if (!ProjectPartMetadata().count(key))
            throw Failure("no project file keeps the metadata \"" + key + "\" of a project part");
        return root.child(("conf:" + key).c_str()) ? std::string() : Missing("conf:" + key);
    }
    const bool flag = keeper.action == "enabled" || keeper.action == "visible";
    if (flag && root.name() == std::string_view("conf:DeviceDataPoint") && BoundByView(*object, platform))
        return "a channel view binds its channel, which enables and shows the data point at the next start";
    if (!value.is_object())
        return {};
    for (const auto& [field, ignored] : value.items())
        for (const FieldElement& row : fieldElements)
            if (row.root == root.name() && row.action == keeper.action && row.field == field && !row.element.empty() &&
                !root.child(std::string(row.element).c_str()))
                return Missing(row.element);
    return {};
}

} // namespace

std::string UnkeptChange(const std::string& action, const json& value, const AmoObject* object, const fs::path& file,
                         Lurn::BasePlatform& platform)
{
    if (!FileChanges().count(action))
        return {};
    if (action == "rename")
        throw Failure("no project file keeps an object's name");
    // An object without a file yet gets it from the save hook, whole.
    if (file.empty())
        return {};
    pugi::xml_document document;
    if (!document.load_file(file.c_str()))
        throw Failure("its file " + file.filename().string() + " cannot be read");
    const pugi::xml_node root = document.document_element();
    for (const Keeper& keeper : keepers)
        if (keeper.root == root.name() && keeper.action == action)
            return Lacking(keeper, root, value, object, platform);
    const std::string kind = object ? AmoObject::GetNameFromType(object->GetType()) : std::string("project");
    throw Failure("no project file keeps \"" + action + "\" of a " + kind);
}

} // namespace Host
