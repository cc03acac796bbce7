#pragma once
// The host's registry of API commands: a plug-in registers named handlers
// with the access right a caller needs; the host checks the caller's right
// before it calls a handler with the call's parameters and an answer object.

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace JsonContainer {
using json_map = nlohmann::json;
}

namespace Lurn {

namespace VakApiCommand {

struct All_t {};
struct AdminOrSystem_t {};
struct System_t {};
struct Group_t {
    std::string group;
};
using AccessRights = std::variant<All_t, AdminOrSystem_t, System_t, Group_t>;

// What a handler gets: the call's parameters (read only) and the answer.
struct Parameters {
    const JsonContainer::json_map& params;
    JsonContainer::json_map& answer;
};

using Handler = std::function<bool(const std::string& name, Parameters& parameters)>;

// The registering object.
struct Owner {
    const void* object;
    bool flag;
};

// The authenticated caller of a command.
struct Caller {
    enum Role { User, Admin, System };
    Role role = User;
    std::vector<std::string> groups;
};

bool Permits(const AccessRights& rights, const Caller& caller);

} // namespace VakApiCommand

class VakApiCommandRegistry {
public:
    bool Register(VakApiCommand::Owner owner, VakApiCommand::AccessRights rights, std::string name,
                  VakApiCommand::Handler handler);

    // Calls the command as the host does: an unknown command answers error
    // 404, a caller without the right error 403 (the handler is not called),
    // a handler that raises error 500. Returns the handler's result.
    bool Invoke(const std::string& name, const JsonContainer::json_map& params, JsonContainer::json_map& answer,
                const VakApiCommand::Caller& caller);

    // The registered names, in registration order.
    std::vector<std::string> Names() const;
    // The right a command was registered with; empty when not registered.
    std::optional<VakApiCommand::AccessRights> RightsOf(std::string_view name) const;

private:
    struct Entry {
        VakApiCommand::Owner owner;
        VakApiCommand::AccessRights rights;
        std::string name;
        VakApiCommand::Handler handler;
    };
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

namespace ApiConfiguration {
// Writes answer["error"] = {"code": code, "message": message, "detail": detail}.
void SetError(JsonContainer::json_map& answer, int code, std::string_view message, std::string_view detail);
} // namespace ApiConfiguration

} // namespace Lurn
