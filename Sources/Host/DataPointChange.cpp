#include "DataPointChange.h"

#include "ChangeFields.h"

#include "AmoModel.h"
#include "BasePlatform.h"

#include <memory>
#include <utility>

using nlohmann::json;

namespace Host {

namespace {

// A group address as a number of the KNX address space.
std::uint16_t GroupAddress(const json& value, const std::string& field)
{
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
        throw Failure("field \"" + field + "\" must be a group address from 0 to 65535");
    const auto number = value.get<std::uint64_t>();
    if (number > 0xFFFF)
        throw Failure("group address " + std::to_string(number) + " in field \"" + field + "\" is out of range (0 to 65535)");
    return static_cast<std::uint16_t>(number);
}

Step ChangeTracking(const ObjectEntry& change)
{
    auto* component = dynamic_cast<AmoComponent*>(&change.object);
    if (!component)
        throw Failure("object \"" + change.name + "\" is no component");
    const json& t = change.entry.Required("changeTracking", json::value_t::object);
    Fields fields(t);
    auto record = std::make_shared<AmoComponent::ConfigurationChangeTracking>();
    for (const auto& [key, value] : t.items()) {
        std::string* field = key == "changeId"                 ? &record->changeId
                             : key == "state"                  ? &record->state
                             : key == "timestamp"              ? &record->timestamp
                             : key == "successConfigurationId" ? &record->successConfigurationId
                                                               : nullptr;
        if (!field)
            throw Failure("unknown change-tracking field \"" + key + "\"");
        *field = fields.RequiredText(key.c_str());
    }
    // An empty object drops the record.
    if (t.empty())
        record.reset();
    return [component, record, saveObject = change.saveObject] { component->changeTracking = record, saveObject(); };
}

// "knx": a KNX data point's own addresses, or a device data point's KNX
// integration as the object model's address handler keeps it.
Step KnxAddresses(const ObjectEntry& change, AmoDP& dataPoint)
{
    const json& knx = change.entry.Required("knx", json::value_t::object);
    AmoObject* o = &change.object;
    const Step& saveObject = change.saveObject;
    if (auto* knxDataPoint = dynamic_cast<AmoKnxDP*>(o)) {
        const KNXADR address = KnxChange(knx, knxDataPoint->address, &dataPoint, change.platform);
        return [knxDataPoint, address, saveObject] { knxDataPoint->address = address, saveObject(); };
    }
    if (o->GetType() != AmoType::DeviceDP)
        throw Failure("object \"" + change.name + "\" has no KNX addresses");
    auto& handler = change.platform.GetDom()->GetDataPointKnxAddressHandler();
    const KNXADR address = KnxChange(knx, handler.GetKnxAddressInformation(o->GetObjectID()).value_or(KNXADR{}),
                                     &dataPoint, change.platform);
    return [&handler, o, address, saveObject] {
        auto map = handler.Map();
        map[o->GetObjectID()] = address;
        handler.SetDataPointKnxAddressMap(std::move(map));
        saveObject();
    };
}

} // namespace

bool IsDataPointChange(const std::string& action)
{
    return action == "changeTracking" || action == "operations" || action == "value" || action == "saveValue" ||
           action == "knx";
}

Step CheckDataPointChange(const ObjectEntry& change)
{
    const std::string& action = change.action;
    const Step& saveObject = change.saveObject;
    if (action == "changeTracking")
        return ChangeTracking(change);
    auto* dataPoint = dynamic_cast<AmoDP*>(&change.object);
    if (!dataPoint)
        throw Failure("object \"" + change.name + "\" is no data point");
    if (action == "operations") {
        const std::uint8_t operations =
            OperationsChange(change.entry.Required("operations", json::value_t::object), dataPoint->GetOperations());
        return [dataPoint, operations, saveObject] { dataPoint->SetOperations(operations), saveObject(); };
    }
    if (action == "value") {
        const std::string text = change.entry.RequiredText("value");
        AMOVALUE value(dataPoint->GetValueType());
        if (!value.Assign(AMOVALUE(text)))
            throw Failure("value \"" + text + "\" does not convert to the data point's type " +
                          AMOVALUE::GetNameFromValueType(dataPoint->GetValueType()));
        return [dataPoint, value, saveObject] { dataPoint->SetValue(value, true, true, "eboconfig-host"), saveObject(); };
    }
    if (action == "saveValue") {
        const bool save = change.entry.RequiredFlag("saveValue");
        return [dataPoint, save, saveObject] { dataPoint->SaveValue(save), saveObject(); };
    }
    return KnxAddresses(change, *dataPoint);
}

std::uint8_t OperationsChange(const json& operations, std::uint8_t flags)
{
    Fields fields(operations);
    for (const auto& [key, value] : operations.items()) {
        const std::uint8_t bit = key == "read" ? 1 : key == "write" ? 2 : key == "event" ? 4 : 0;
        if (!bit)
            throw Failure("unknown operation \"" + key + "\"");
        flags = static_cast<std::uint8_t>(fields.RequiredFlag(key.c_str()) ? flags | bit : flags & ~bit);
    }
    return flags;
}

KNXADR KnxChange(const json& knx, KNXADR address, const AmoDP* dataPoint, Lurn::BasePlatform& platform)
{
    Fields fields(knx);
    for (const auto& [key, value] : knx.items()) {
        if (key == "readGroupAddress") {
            address.read = GroupAddress(value, key);
        } else if (key == "writeGroupAddress") {
            address.write = GroupAddress(value, key);
        } else if (key == "listenerGroupAddresses") {
            if (!value.is_array())
                throw Failure("field \"listenerGroupAddresses\" must be a list of group addresses");
            address.listeners.clear();
            for (const auto& listener : value)
                address.listeners.push_back(GroupAddress(listener, key));
        } else if (key == "sizeInBit") {
            const auto size = fields.Required("sizeInBit", json::value_t::number_integer).get<std::int64_t>();
            if (size < 0 || size > 255)
                throw Failure("size in bits " + std::to_string(size) + " is out of range (0 to 255)");
            address.dpt.size = static_cast<std::uint8_t>(size);
        } else if (key == "dataType") {
            const std::string text = fields.RequiredText("dataType");
            const auto type = KNXDPT::parse(text);
            if (!type || type->main == 0)
                throw Failure("datapoint type \"" + text + "\" is not a KNX datapoint type with a main number");
            const auto entry = platform.GetKnxValueConverter().GetEntry(*type);
            if (dataPoint && dataPoint->GetType() == AmoType::KnxDP && entry.primary != dataPoint->GetValueType() &&
                entry.alternative != dataPoint->GetValueType())
                throw Failure("datapoint type \"" + text + "\" does not fit the data point's value type");
            address.dpt.main = type->main;
            address.dpt.sub = type->sub;
        } else {
            throw Failure("unknown KNX field \"" + key + "\"");
        }
    }
    return address;
}

} // namespace Host
