/*
 * Reads typed fields out of one JSON object and turns whatever does not fit into a Failure. The
 * typed readers go through Get, which notes the key in a set before the type is checked; Done
 * later compares the object's keys with that set, so it belongs after the last read. The reader
 * keeps a reference to the JSON value, which must outlive it. ModelObject is separate and looks up
 * model objects by URN.
 */
#include "ChangeFields.h"

#include "AmoModel.h"
#include "BasePlatform.h"

using nlohmann::json;

namespace Host {

namespace {

// The parser stores 5 as unsigned, -5 as signed and 5.0 as float, so comparing type() alone would
// refuse valid numbers. As an integer field 5 and -5 pass and 5.0 does not; as a float field all
// three pass.
bool OfType(const json& value, json::value_t type)
{
    if (type == json::value_t::number_float)
        return value.is_number();
    if (type == json::value_t::number_integer)
        return value.is_number_integer();
    return value.type() == type;
}

const char* KindOf(json::value_t type)
{
    switch (type) {
    case json::value_t::string: return "a text";
    case json::value_t::boolean: return "true or false";
    case json::value_t::number_integer: return "a whole number";
    case json::value_t::number_float: return "a number";
    case json::value_t::array: return "a list";
    default: return "an object";
    }
}

} // namespace

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::shared_ptr<AmoObject> ModelObject(Lurn::BasePlatform& platform, const std::string& urn)
{
    if (urn.empty())
        return nullptr;
    // Only a URN listed in externalUrns takes the path below, which reads the ids and the object
    // map directly and so makes no reference.
    if (!platform.externalUrns.count(urn))
        return platform.GetObjectByUrn_ptr(urn);
    const auto& dom = *platform.GetDom();
    return dom.GetObjectMap().GetObject_ptr(dom.Urns().GetId(urn));
}

Fields::Fields(const json& value) : value(value) {}

Fields::Fields(const json& value, std::string what) : value(value), what(std::move(what))
{
    // The parameter was moved from, so the message has to use the member.
    if (!value.is_object())
        throw Failure(Quoted(this->what) + " must be an object");
}

const json* Fields::Get(const char* key)
{
    // Noted even when the field is absent, which is harmless: Done only walks keys that the object
    // has.
    taken.insert(key);
    const auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

const json* Fields::Get(const char* key, json::value_t type)
{
    const json* field = Get(key);
    // A field that is present as null is not absent: it fails the type check here.
    if (field && !OfType(*field, type))
        Wrong(key, type);
    return field;
}

const json& Fields::Required(const char* key, json::value_t type)
{
    const json* field = Get(key, type);
    if (!field)
        Missing(key);
    return *field;
}

std::optional<std::string> Fields::Text(const char* key)
{
    const json* field = Get(key, json::value_t::string);
    return field ? std::optional<std::string>(field->get<std::string>()) : std::nullopt;
}

std::string Fields::RequiredText(const char* key)
{
    return Required(key, json::value_t::string).get<std::string>();
}

std::string Fields::NonEmptyText(const char* key)
{
    std::string text = RequiredText(key);
    if (text.empty())
        throw Failure(Quoted(key) + " must not be empty");
    return text;
}

std::optional<bool> Fields::Flag(const char* key)
{
    const json* field = Get(key, json::value_t::boolean);
    return field ? std::optional<bool>(field->get<bool>()) : std::nullopt;
}

bool Fields::RequiredFlag(const char* key)
{
    return Required(key, json::value_t::boolean).get<bool>();
}

std::optional<std::int64_t> Fields::Integer(const char* key, std::int64_t low, std::int64_t high)
{
    const json* field = Get(key, json::value_t::number_integer);
    if (!field)
        return std::nullopt;
    // An unsigned value is compared as unsigned, since one above the int64 range would turn
    // negative if read as signed. A low of zero or less holds for every unsigned value and is not
    // cast: -10 would become a huge bound and refuse 5.
    const bool inRange = field->is_number_unsigned()
                             ? field->get<std::uint64_t>() <= static_cast<std::uint64_t>(high) &&
                                   (low <= 0 || field->get<std::uint64_t>() >= static_cast<std::uint64_t>(low))
                             : field->get<std::int64_t>() >= low && field->get<std::int64_t>() <= high;
    if (!inRange)
        throw Failure("field " + Quoted(key) + (what.empty() ? "" : " of " + Quoted(what)) + " is out of range (" +
                      std::to_string(low) + " to " + std::to_string(high) + ")");
    return field->get<std::int64_t>();
}

std::int64_t Fields::RequiredInteger(const char* key, std::int64_t low, std::int64_t high)
{
    auto number = Integer(key, low, high);
    if (!number)
        Missing(key);
    return *number;
}

// Checks against the given names alone and leaves the taken keys untouched, so it neither needs
// earlier reads nor replaces them for Done.
void Fields::Only(std::initializer_list<const char*> names, const std::string& where) const
{
    const std::set<std::string> known(names.begin(), names.end());
    for (const auto& [key, field] : value.items())
        if (!known.count(key))
            throw Failure("unknown field " + Quoted(key) + where);
}

// Has does not mark a key as taken, so a field that was only tested with it is still refused here.
void Fields::Done() const
{
    for (const auto& [key, field] : value.items())
        if (!taken.count(key))
            throw Failure("unknown field " + Quoted(key) + " in " + Quoted(what));
}

void Fields::Wrong(const char* key, json::value_t type) const
{
    if (what.empty())
        throw Failure("field " + Quoted(key) + " has a value of the wrong type");
    throw Failure("field " + Quoted(key) + " of " + Quoted(what) + " must be " + KindOf(type));
}

void Fields::Missing(const char* key) const
{
    if (what.empty())
        throw Failure("missing field " + Quoted(key));
    throw Failure(Quoted(what) + " needs the field " + Quoted(key));
}

} // namespace Host
