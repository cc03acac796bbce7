#pragma once
// The reader of the host's change list: the fields of one JSON object of
// an entry, taken one at a time with their types checked. Every refusal is
// a Failure whose text names what is wrong.

#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

class AmoObject;

namespace Lurn {
class BasePlatform;
}

namespace Host {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The fields of one JSON object. A reader made without a name speaks of
// the field alone (`missing field "x"`); one made with the object's name
// speaks of both (`"timer" needs the field "x"`) and refuses a value that
// is no object. A float field takes any number, an integer field any whole
// number.
class Fields {
public:
    explicit Fields(const nlohmann::json& value);
    Fields(const nlohmann::json& value, std::string what);

    bool Has(const char* key) const { return value.contains(key); }
    // The field as it stands, taken; none when absent.
    const nlohmann::json* Get(const char* key);
    // The field, which must be of the type; none when absent.
    const nlohmann::json* Get(const char* key, nlohmann::json::value_t type);
    const nlohmann::json& Required(const char* key, nlohmann::json::value_t type);

    std::optional<std::string> Text(const char* key);
    std::string RequiredText(const char* key);
    // A text that must not be empty.
    std::string NonEmptyText(const char* key);
    std::optional<bool> Flag(const char* key);
    bool RequiredFlag(const char* key);
    // A whole number from low to high.
    std::optional<std::int64_t> Integer(const char* key, std::int64_t low, std::int64_t high);
    std::int64_t RequiredInteger(const char* key, std::int64_t low, std::int64_t high);
    const nlohmann::json* List(const char* key) { return Get(key, nlohmann::json::value_t::array); }

    // The list's entries, each read by `read` in order; none when the
    // field is absent.
    template <class Read>
    auto ListOf(const char* key, Read read)
        -> std::optional<std::vector<std::invoke_result_t<Read, const nlohmann::json&>>>
    {
        const nlohmann::json* list = List(key);
        if (!list)
            return std::nullopt;
        std::vector<std::invoke_result_t<Read, const nlohmann::json&>> entries;
        for (const nlohmann::json& entry : *list)
            entries.push_back(read(entry));
        return entries;
    }

    // Refuses, before any field is read, a field that is none of the
    // names: `unknown field "x"` followed by `where`.
    void Only(std::initializer_list<const char*> names, const std::string& where) const;
    // Refuses a field that nothing took, so that a misspelt field is never
    // ignored.
    void Done() const;

private:
    [[noreturn]] void Wrong(const char* key, nlohmann::json::value_t type) const;
    [[noreturn]] void Missing(const char* key) const;

    const nlohmann::json& value;
    std::string what;
    std::set<std::string> taken;
};

// The text in double quotes, as messages name fields and objects.
std::string Quoted(const std::string& text);

// The object of the model with the URN; none when the model has none. The
// platform's lookup makes the reference of an object outside the device on
// first use, which must not happen before the whole list is checked: such
// a URN counts only once its reference exists.
std::shared_ptr<AmoObject> ModelObject(Lurn::BasePlatform& platform, const std::string& urn);

} // namespace Host
