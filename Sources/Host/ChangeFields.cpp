#include "ChangeFields.h"

#include "AmoModel.h"
#include "BasePlatform.h"

using nlohmann::json;

namespace Host {

std::shared_ptr<AmoObject> ModelObject(Lurn::BasePlatform& platform, const std::string& urn)
{
    if (urn.empty())
        return nullptr;
    if (!platform.externalUrns.count(urn))
        return platform.GetObjectByUrn_ptr(urn);
    const auto& dom = *platform.GetDom();
    return dom.GetObjectMap().GetObject_ptr(dom.Urns().GetId(urn));
}

const json& Field(const json& entry, const char* name, json::value_t type)
{
    if (!entry.contains(name))
        throw Failure(std::string("missing field \"") + name + "\"");
    const json& value = entry[name];
    const bool number = type == json::value_t::number_float &&
                        (value.is_number_float() || value.is_number_integer() || value.is_number_unsigned());
    const bool integer = type == json::value_t::number_integer && (value.is_number_integer() || value.is_number_unsigned());
    if (!number && !integer && value.type() != type)
        throw Failure(std::string("field \"") + name + "\" has a value of the wrong type");
    return value;
}

std::string Text(const json& entry, const char* name)
{
    return Field(entry, name, json::value_t::string).get<std::string>();
}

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

} // namespace

KNXADR KnxChange(const json& knx, KNXADR address, const AmoDP* dataPoint, Lurn::BasePlatform& platform)
{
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
            const auto size = Field(knx, "sizeInBit", json::value_t::number_integer).get<std::int64_t>();
            if (size < 0 || size > 255)
                throw Failure("size in bits " + std::to_string(size) + " is out of range (0 to 255)");
            address.dpt.size = static_cast<std::uint8_t>(size);
        } else if (key == "dataType") {
            const std::string text = Text(knx, "dataType");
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
